// The byte rules of scenario loading: file and download bodies, the encoded form, URLs (no window).
#include "engine/core/scenariotext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/base/asciicase.h"
#include "platform/base/sjis.h"
#include "shared/letterpair.h"

namespace vesk {

namespace {

// The first c in bytes[from, size), or size.
size_t Find(const char* bytes, size_t from, size_t size, char c) {
    if (from >= size) return size;
    const void* found = std::memchr(bytes + from, c, size - from);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - bytes) : size;
}

std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// Whether any byte of the eight in word is a CR.
inline bool HasCr(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const uint64_t x = word ^ (kOnes * '\r');
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// CR LF becomes LF in bytes[from, end), in place; a lone CR stays, and the place of the first
// one kept goes into loneCr unless it holds one already. The new end. Lines are short, so the
// bytes are moved eight at a time between the CRs rather than by a call per line.
size_t JoinCrLf(char* bytes, size_t from, size_t end, size_t& loneCr) {
    size_t w = from, r = from;
    while (r < end) {
        uint64_t word;
        if (r + 8 <= end) {
            std::memcpy(&word, bytes + r, 8);
            if (!HasCr(word)) {
                std::memcpy(bytes + w, &word, 8);
                w += 8;
                r += 8;
                continue;
            }
        }
        const char c = bytes[r++];
        if (c == '\r') {
            if (r < end && bytes[r] == '\n') continue;  // the LF is moved next
            loneCr = std::min(loneCr, w);
        }
        bytes[w++] = c;
    }
    return w;
}

// The plain form: the first byte, then pieces of at most 2047 bytes up to and including each LF,
// appended as texts: a NUL ends its piece, and a CR in one ends it with an LF. Only the pieces
// that hold a NUL or CR change, so the stretches between them are moved whole. bytes[1, clean)
// is known to hold neither.
size_t PlainScriptInPlace(char* bytes, size_t size, size_t clean) {
    constexpr size_t kPiece = 2047;
    if (size == 0) return 0;
    size_t w = bytes[0] == 0 ? 0 : 1;
    size_t r = 1;  // read position; everything before it is handled
    clean = std::max<size_t>(clean, 1);
    size_t cr = Find(bytes, clean, size, '\r'), nul = Find(bytes, clean, size, '\0');
    while (r < size) {
        if (cr < r) cr = Find(bytes, r, size, '\r');
        if (nul < r) nul = Find(bytes, r, size, '\0');
        const size_t special = std::min(cr, nul);
        if (special == size) {
            if (w != r) std::memmove(bytes + w, bytes + r, size - r);
            w += size - r;
            break;
        }
        // The piece that holds the special byte starts behind the last LF before it (or at r,
        // a piece boundary), in steps of the piece length.
        size_t lineStart = r;
        if (const void* lf = memrchr(bytes + r, '\n', special - r))
            lineStart = static_cast<size_t>(static_cast<const char*>(lf) - bytes) + 1;
        const size_t pieceStart = lineStart + (special - lineStart) / kPiece * kPiece;
        if (w != r) std::memmove(bytes + w, bytes + r, pieceStart - r);
        w += pieceStart - r;
        const size_t pieceLimit = std::min(pieceStart + kPiece, size);
        const size_t pieceEnd = std::min(Find(bytes, special, pieceLimit, '\n') + 1, pieceLimit);
        // The piece's text before the special byte stays where it is read from.
        if (w != pieceStart) std::memmove(bytes + w, bytes + pieceStart, special - pieceStart);
        w += special - pieceStart;
        if (special == cr) bytes[w++] = '\n';
        r = pieceEnd;
    }
    return w;
}

}  // namespace

std::string DecodeScenarioLetters(std::string_view letters) {
    return DecodeLetterPairs(letters, FindScenarioLetterBases(letters));
}

void TextModeReading::Arrived(char* bytes, size_t count) {
    if (ended) return;
    size_t end = Next() + count;
    const size_t eof = Find(bytes, Next(), end, '\x1a');
    ended = eof < end;
    end = eof;
    // A CR at the end waits for the next byte, which may be its LF.
    const bool holdLast = !ended && end > done && bytes[end - 1] == '\r';
    const size_t from = done;
    size_t loneCr = kNone;
    done = JoinCrLf(bytes, done, holdLast ? end - 1 : end, loneCr);
    // Looked for now, while the piece is in the cache.
    if (unusual == kNone) {
        const size_t nul = Find(bytes, from, done, '\0');
        unusual = std::min(loneCr, nul == done ? kNone : nul);
    }
    if (holdLast) bytes[done] = '\r';
    heldCr = holdLast;
}

void TextModeReading::Finish() {
    if (heldCr) unusual = std::min(unusual, done++);
    heldCr = false;
}

size_t ScenarioTextInPlace(char* bytes, size_t size, bool& encoded) {
    TextModeReading reading;
    reading.Arrived(bytes, size);
    reading.Finish();
    return ScriptTextInPlace(bytes, reading.done, encoded, reading.unusual);
}

size_t ScriptTextInPlace(char* bytes, size_t size, bool& encoded, size_t clean) {
    encoded = size > 0 && bytes[0] == 'X';
    if (!encoded) return PlainScriptInPlace(bytes, size, clean);
    // The letters of every line (to its first NUL or CR) joined; a pair never decodes to more
    // bytes than its letters, so the text fits where they were.
    size_t w = 0, pos = 1;
    while (pos < size) {
        const size_t end = Find(bytes, pos, size, '\n');
        const size_t cut = std::min(Find(bytes, pos, end, '\0'), Find(bytes, pos, end, '\r'));
        std::memmove(bytes + w, bytes + pos, cut - pos);
        w += cut - pos;
        pos = end + 1;
    }
    const std::string text = DecodeScenarioLetters(std::string_view(bytes, w));
    std::memcpy(bytes, text.data(), text.size());
    return text.size();
}

std::string ScenarioTextFromFile(std::string_view bytes, bool& encoded) {
    std::string text(bytes);
    text.resize(ScenarioTextInPlace(text.data(), text.size(), encoded));
    return text;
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
