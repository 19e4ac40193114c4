// The builder's own files: its settings veskdata.ini and the list file veskadv.lst.
#pragma once

#include <string>
#include <vector>

namespace veskpack {

// The settings file: the program's folder followed by "veskdata.ini" (not through ResolvePath).
std::string SettingsPath();

// The list file's bytes for the rows' path cells: each cell and CR LF.
std::string ListFileBytes(const std::vector<std::string>& paths);
// The lines of a list file: split at LF, each cut at its first CR (and at a NUL); a last line
// without a line end counts.
std::vector<std::string> ListFileLines(const std::string& bytes);

// Half of a difference, rounded down also when it is negative or odd.
inline int HalfDown(int d) { return d >= 0 ? d / 2 : -((-d + 1) / 2); }

// The window's sizes the settings may ask for.
constexpr int kMaxClientSide = 16384;

}  // namespace veskpack
