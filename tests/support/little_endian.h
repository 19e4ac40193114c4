// Little-endian numbers appended to a byte string, for building file headers in tests.
#pragma once

#include <cstdint>
#include <string>

namespace vesk::test {

inline void Le16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Le32(std::string& s, uint32_t v) {
    Le16(s, v & 0xFFFF);
    Le16(s, v >> 16);
}

}  // namespace vesk::test
