// Text bound for standard error, which is often a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// The length of the valid UTF-8 sequence that starts at s[i], or 0 when none starts there.
size_t Utf8SequenceLength(std::string_view s, size_t i);

// utf8 with every control character but line feed and tab (C0, DEL and C1) and every byte that
// is no part of valid UTF-8 written as "\xNN", so a name from a game folder or the command line
// cannot move the cursor, clear the screen or retitle the terminal it is printed to.
std::string ForTerminal(std::string_view utf8);

// Prints text (UTF-8) and a line feed to standard error, as ForTerminal gives it.
void PrintToStandardError(std::string_view utf8);

}  // namespace vesk
