// Shift-JIS (code page 932) texts: which bytes pair up, where a name's folder part ends, and
// conversion to and from UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk {

// Script text (lines, arguments, expressions, messages, fixed fields): 0x81-0x9F and 0xE0-0xEF
// start a double-byte character. Games are laid out with this rule, so a byte 0xF0-0xFC stands
// alone in them and the character after it keeps its own place.
inline bool IsScriptLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// Names (files, archive entries, paths): the code page's own lead bytes, which reach 0xFC (the
// extension rows), because names are split the way the file system's code page splits them.
inline bool IsCodePageLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A byte that can be the second byte of a code-page character; '/' and ':' never are.
inline bool IsCodePageTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Bytes of the code-page character at s[i]: 2 only when a lead byte is followed by a real second byte.
// A UTF-8 folder name (whose bytes look like lead bytes) therefore never swallows the '/' behind it.
inline size_t CodePageCharLength(std::string_view s, size_t i) {
    if (IsCodePageLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size() &&
        IsCodePageTrailByte(static_cast<uint8_t>(s[i + 1])))
        return 2;
    return 1;
}

// Offset just past the last byte of `separators` in path that is not the second byte of a character.
inline size_t NameStartAfterSeparator(std::string_view path, std::string_view separators) {
    size_t start = 0;
    for (size_t i = 0; i < path.size();) {
        const size_t len = CodePageCharLength(path, i);
        if (len == 1 && separators.find(path[i]) != std::string_view::npos) start = i + 1;
        i += len;
    }
    return start;
}

// The separators of a name written on the game's system ("\\", drive ":") or found on this disk ("/").
constexpr std::string_view kNameSeparators = "\\/:";

// The part of path behind its last separator.
inline std::string_view BareFileName(std::string_view path, std::string_view separators = kNameSeparators) {
    return path.substr(NameStartAfterSeparator(path, separators));
}

// Conversions never fail: a byte that cannot be converted becomes '?' (to UTF-8) or '?' (to CP932).
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);

// Strict form: false when any byte sequence is not valid in the source encoding.
bool TrySjisToUtf8(std::string_view sjis, std::string& out);
bool TryUtf8ToSjis(std::string_view utf8, std::string& out);

}  // namespace vesk
