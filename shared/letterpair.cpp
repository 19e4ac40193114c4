#include "shared/letterpair.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/asciicase.h"
#include "platform/base/sjis.h"

namespace vesk {

namespace {

void AppendPair(std::string& out, uint8_t b, LetterBases bases, bool repeated) {
    char high = static_cast<char>(bases.high + (b >> 4));
    char low = static_cast<char>(bases.low + (b & 15));
    if (repeated) {
        high = AsciiUpper(high);
        low = AsciiUpper(low);
    }
    out.push_back(high);
    out.push_back(low);
}

// True when every letter is one the bases can produce, so no pair decodes by wrap-around.
bool LettersFitBases(std::string_view letters, LetterBases bases) {
    for (size_t i = 0; i + 1 < letters.size(); i += 2) {
        char h = AsciiLower(letters[i]);
        char l = AsciiLower(letters[i + 1]);
        if (h < bases.high || h > bases.high + 15 || l < bases.low || l > bases.low + 15) return false;
    }
    return true;
}

// Shift-JIS script text: no control bytes but tab, CR and LF, double-byte characters whole.
bool IsScriptText(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x20) {
            if (b != '\t' && b != '\r' && b != '\n') return false;
        } else if (b == 0x7F || b == 0x80 || b == 0xA0 || b >= 0xFD) {
            return false;
        } else if (IsCodePageLeadByte(b)) {
            if (CodePageCharLength(text, i) != 2) return false;
            ++i;
        }
    }
    return true;
}

// Clearly a script: script text of several lines, one of them a command or a label. A shifted
// decode of other letters can pass the byte check by chance, hardly all of this.
bool IsClearlyAScript(std::string_view text) {
    if (!IsScriptText(text)) return false;
    size_t lineFeeds = 0;
    bool commandOrLabel = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool lineStart = i == 0 || text[i - 1] == '\n';
        if (lineStart && (text[i] == '[' || text[i] == '#')) commandOrLabel = true;
        if (text[i] == '\n') ++lineFeeds;
    }
    return lineFeeds >= 2 && commandOrLabel;
}

constexpr char kFirstBase = 'a';
constexpr char kLastBase = 'z' - 15;

}  // namespace

std::string EncodeLetterPairs(std::string_view text, LetterBases bases) {
    std::string out;
    out.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size() && text[i] != 0) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        bool repeated = i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) == b;
        AppendPair(out, b, bases, repeated);
        i += repeated ? 2 : 1;
    }
    return out;
}

size_t DecodeLetterPairAt(std::string_view letters, size_t pos, std::string& out, LetterBases bases) {
    out.clear();
    if (pos >= letters.size()) return letters.size();
    if (pos + 1 >= letters.size()) return letters.size();
    char first = letters[pos];
    uint8_t high = static_cast<uint8_t>(AsciiLower(first));
    uint8_t low = static_cast<uint8_t>(AsciiLower(letters[pos + 1]));
    uint8_t b =
        static_cast<uint8_t>((high - static_cast<uint8_t>(bases.high)) * 16 + (low - static_cast<uint8_t>(bases.low)));
    if (b != 0) {
        out.push_back(static_cast<char>(b));
        // Only the first letter's case marks a repeated byte; anything below 'a' counts.
        if (static_cast<uint8_t>(first) < 'a') out.push_back(static_cast<char>(b));
    }
    return pos + 2;
}

std::string DecodeLetterPairs(std::string_view letters, LetterBases bases) {
    std::string out;
    out.reserve(letters.size());
    std::string piece;
    size_t pos = 0;
    while (pos < letters.size()) {
        pos = DecodeLetterPairAt(letters, pos, piece, bases);
        out += piece;
    }
    return out;
}

LetterBases FindScenarioLetterBases(std::string_view letters) {
    // Ours always, unless their decode cannot be a script and another pair's clearly is one:
    // a scenario of ours must never decode differently from what our letters say.
    if (letters.empty() ||
        (LettersFitBases(letters, kOurLetterBases) && IsScriptText(DecodeLetterPairs(letters, kOurLetterBases))))
        return kOurLetterBases;
    // An LF is the smallest byte of a script (high half 0), so its first letter is the high base
    // itself: the smallest first letter of all pairs.
    char high = 'z';
    for (size_t i = 0; i + 1 < letters.size(); i += 2) high = std::min(high, AsciiLower(letters[i]));
    if (high < kFirstBase || high > kLastBase) return kOurLetterBases;
    for (char low = kFirstBase; low <= kLastBase; ++low) {
        LetterBases bases{high, low};
        if (bases == kOurLetterBases) continue;
        if (LettersFitBases(letters, bases) && IsClearlyAScript(DecodeLetterPairs(letters, bases))) return bases;
    }
    return kOurLetterBases;
}

LetterBases FindSavedGameLetterBases(std::string_view firstLineLetters) {
    static constexpr std::string_view kStart = "script:";
    auto fits = [&](LetterBases bases) {
        return DecodeLetterPairs(firstLineLetters.substr(0, 2 * kStart.size()), bases) == kStart;
    };
    if (fits(kOurLetterBases) || firstLineLetters.size() < 2) return kOurLetterBases;
    // The first byte 's' (0x73) gives both bases directly.
    LetterBases bases{static_cast<char>(AsciiLower(firstLineLetters[0]) - 7),
                      static_cast<char>(AsciiLower(firstLineLetters[1]) - 3)};
    if (bases.high >= kFirstBase && bases.high <= kLastBase && bases.low >= kFirstBase && bases.low <= kLastBase &&
        fits(bases))
        return bases;
    return kOurLetterBases;
}

}  // namespace vesk
