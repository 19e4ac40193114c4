// Letter case of names and keywords: ASCII letters only, never by the locale, so bytes >= 0x80
// (Shift-JIS and UTF-8 alike) always stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

inline std::string AsciiLowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

inline std::string AsciiUppered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

inline bool BeginsIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Whether the part of name from its last '.' is wanted (".cue"), any case. A dot in a folder
// never counts: what follows it holds a separator, which no wanted extension does.
inline bool HasExtension(std::string_view name, std::string_view wanted) {
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && SameIgnoringAsciiCase(name.substr(dot), wanted);
}

}  // namespace vesk
