#include "shared/scramble.h"

#include <cstring>

namespace vesk {

namespace {

bool IsLineBreakOrNul(uint8_t b) { return b == 0 || b == '\n' || b == '\r'; }

}  // namespace

void ScrambleBytes(char* text, size_t n, uint8_t key) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        if (IsLineBreakOrNul(b)) continue;
        uint8_t c = static_cast<uint8_t>(key - b - static_cast<uint8_t>(i));
        // A byte that would become a line break or NUL stays as it is; that keeps the lines
        // self-delimiting and the transform its own inverse.
        if (!IsLineBreakOrNul(c)) text[i] = static_cast<char>(c);
    }
}

std::string ScrambledLine(std::string line, uint8_t key) {
    ScrambleBytes(line.data(), line.size(), key);
    return line;
}

}  // namespace vesk

void ScrambleText(char* text) {
    if (text) vesk::ScrambleBytes(text, std::strlen(text), vesk::kScrambleKey);
}
