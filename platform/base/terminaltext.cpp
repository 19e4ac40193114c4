/*
 * Walks the text one UTF-8 sequence at a time. Valid sequences that are not controls are copied as
 * they are; the rest are escaped byte by byte in lowercase hex.
 */
#include "platform/base/terminaltext.h"

#include <cstdint>
#include <cstdio>

namespace vesk {
namespace {

bool IsControl(std::string_view s, size_t i, size_t len) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    // Line feed and tab are the only C0 bytes allowed through; DEL (0x7F) is escaped.
    if (len == 1) return (b < 0x20 && b != '\n' && b != '\t') || b == 0x7F;
    // U+0080 to U+009F: C2 80 to C2 9F.
    return len == 2 && b == 0xC2 && static_cast<uint8_t>(s[i + 1]) < 0xA0;
}

void AppendEscaped(std::string& out, uint8_t b) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

}  // namespace

size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    // The lead byte picks the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4, and a
    // stray continuation byte or 0xF8 and above gives 0. Only the 10xxxxxx pattern of the
    // following bytes is checked.
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return 0;
    return len;
}

std::string ForTerminal(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t len = Utf8SequenceLength(utf8, i);
        if (len == 0 || IsControl(utf8, i, len)) {
            // An invalid byte is escaped alone and scanning resumes at the next byte, so C3 41
            // gives "\xc3A". A C1 control escapes both of its bytes: C2 85 gives "\xc2\x85".
            const size_t bad = len == 0 ? 1 : len;
            for (size_t k = 0; k < bad; ++k) AppendEscaped(out, static_cast<uint8_t>(utf8[i + k]));
            i += bad;
            continue;
        }
        out.append(utf8.substr(i, len));
        i += len;
    }
    return out;
}

void PrintToStandardError(std::string_view utf8) {
    const std::string safe = ForTerminal(utf8);
    std::fprintf(stderr, "%s\n", safe.c_str());
}

}  // namespace vesk
