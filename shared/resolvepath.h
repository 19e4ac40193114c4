// The path rule for every data file: a name that is already absolute is taken as it stands, any
// other name is relative to the program folder. The result is the engine's own text of the path
// (Shift-JIS, backslashes kept); backslashes become '/' only where the file system is reached
// (platform/base/files.h), which also finds each component without regard to case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/programfolder.h"

namespace vesk {

// A drive-letter form "X:\..." (or "X:/...") or a name starting with '/'.
bool IsAbsoluteName(std::string_view name);

// ProgramFolder() + name, or name itself when it is absolute.
std::string ResolvePath(std::string_view name);

// The same into a fixed field: false, and out emptied, when the path does not fit in cap - 1
// bytes (a cut path would name a different file).
bool ResolvePath(const char* name, char* out, size_t cap);
template <size_t N>
bool ResolvePath(const char* name, char (&out)[N]) {
    return ResolvePath(name, out, N);
}

}  // namespace vesk

using vesk::ResolvePath;
