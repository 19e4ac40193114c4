// The byte rules of scenario loading: file and download bodies, the encoded form, URLs (no window).
#include "engine/core/scenariotext.h"

#include "platform/base/asciicase.h"
#include "platform/base/sjis.h"
#include "shared/letterpair.h"

namespace vesk {

namespace {

// The text-mode translation of the platform's C library: CR LF becomes LF, a lone CR stays,
// and a Ctrl-Z ends the file (old editors wrote one behind the last line).
std::string TextModeBytes(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out.push_back(bytes[i]);
    }
    return out;
}

std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// The plain form: pieces of at most 2047 bytes up to and including each LF, appended as texts.
std::string PlainScriptText(std::string_view text) {
    constexpr size_t kPiece = 2047;
    std::string out;
    out.reserve(text.size());
    if (text.empty()) return out;
    out += UpToNul(text.substr(0, 1));
    size_t pos = 1;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        end = std::min(end, pos + kPiece);
        std::string_view piece = UpToNul(text.substr(pos, end - pos));
        size_t cr = piece.find('\r');
        if (cr != std::string_view::npos) {
            out += piece.substr(0, cr);
            out.push_back('\n');
        } else {
            out += piece;
        }
        pos = end;
    }
    return out;
}

}  // namespace

std::string DecodeScenarioLetters(std::string_view letters) {
    return DecodeLetterPairs(letters, FindScenarioLetterBases(letters));
}

std::string ScenarioTextFromFile(std::string_view bytes, bool& encoded) {
    const std::string text = TextModeBytes(bytes);
    encoded = !text.empty() && text[0] == 'X';
    if (!encoded) return PlainScriptText(text);
    std::string letters;
    letters.reserve(text.size());
    size_t pos = 1;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t end = lf == std::string::npos ? text.size() : lf;
        std::string_view line = UpToNul(std::string_view(text).substr(pos, end - pos));
        letters += line.substr(0, line.find('\r'));
        pos = end + 1;
    }
    return DecodeScenarioLetters(letters);
}

std::string ScenarioTextFromBody(std::string_view body, bool& encoded) {
    body = UpToNul(body);
    encoded = !body.empty() && body[0] == 'X';
    std::string kept;
    kept.reserve(body.size());
    for (size_t i = encoded ? 1 : 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\r' || (encoded && c == '\n')) continue;
        kept.push_back(c);
    }
    return encoded ? DecodeScenarioLetters(kept) : kept;
}

bool IsScenarioUrl(std::string_view name) {
    return BeginsIgnoringAsciiCase(name, "http:");
}

bool IsSameScenario(std::string_view current, std::string_view saved) {
    // "http://host/story.zns" and a local "story.zns" share a file name part, not a scenario.
    if (IsScenarioUrl(current) || IsScenarioUrl(saved)) return current == saved;
    return BareFileName(current) == BareFileName(saved);
}

}  // namespace vesk
