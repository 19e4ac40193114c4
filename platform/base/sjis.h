// Shift-JIS (code page 932) texts: the lead-byte rule and conversion to and from UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk {

inline bool IsLeadByteSjis(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// Conversions never fail: a byte that cannot be converted becomes '?' (to UTF-8) or '?' (to CP932).
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);

// Strict form: false when any byte sequence is not valid in the source encoding.
bool TrySjisToUtf8(std::string_view sjis, std::string& out);
bool TryUtf8ToSjis(std::string_view utf8, std::string& out);

}  // namespace vesk
