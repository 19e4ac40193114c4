// The position-dependent transform of the data archive's name and size lines. It keeps the
// length, never produces NUL, LF or CR, and is its own inverse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/formatconstants.h"

namespace vesk {

// Transforms the n bytes at text in place with the constant key.
void ScrambleBytes(char* text, size_t n, uint8_t key = kScrambleKey);

// Returns the transform of line (a line of its own: positions count from its first byte).
std::string ScrambledLine(std::string line, uint8_t key = kScrambleKey);

}  // namespace vesk

// The engine's and the builder's routine: a zero-terminated text, in place, with our constant.
void ScrambleText(char* text);
