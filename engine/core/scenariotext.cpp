// The byte rules of scenario loading: file and download bodies, the encoded form, URLs (no window).
#include "engine/core/scenariotext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// The text-mode translation of bytes[from, end), in place, in one pass: CR LF becomes LF, a lone
// CR stays, and a Ctrl-Z ends the file (ended). The first NUL or lone CR kept goes into unusual
// unless it holds an earlier one. The new end. The stretches between the bytes that matter are
// found and moved sixteen bytes at a time where the processor allows.
size_t TranslateTextMode(char* bytes, size_t from, size_t end, size_t& unusual, bool& ended) {
    size_t w = from, r = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128(), eof = _mm_set1_epi8('\x1a');
#endif
    while (r < end) {
#if defined(__SSE2__)
        if (r + 16 <= end) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + r));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, nul)),
                                              _mm_cmpeq_epi8(v, eof));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
            const size_t plain = mask == 0 ? 16 : static_cast<size_t>(__builtin_ctz(mask));
            // Sixteen bytes stored whole land on bytes already read only when w lags by as many.
            if (r - w >= 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + w), v);
            else if (w != r) std::memmove(bytes + w, bytes + r, plain);
            w += plain;
            r += plain;
            if (mask == 0) continue;
        }
#endif
        const char c = bytes[r++];
        if (c == '\x1a') {
            ended = true;
            break;
        }
        if (c == '\r' && r < end && bytes[r] == '\n') continue;  // the LF is moved next
        if (c == '\r' || c == 0) unusual = std::min(unusual, w);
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
    if (ended || count == 0) return;
    const size_t end = Next() + count;
    // A CR at the end waits for the next byte, which may be its LF.
    const bool lastIsCr = bytes[end - 1] == '\r';
    done = TranslateTextMode(bytes, done, lastIsCr ? end - 1 : end, unusual, ended);
    heldCr = lastIsCr && !ended;
    if (heldCr) bytes[done] = '\r';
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
