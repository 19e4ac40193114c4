// The path rule for every data file: a name that is already absolute is taken as it stands, any
// other name is relative to the program folder. The result is the engine's own text of the path
// (Shift-JIS, backslashes kept); backslashes become '/' only where the file system is reached
// (platform/base/files.h), which also finds each component without regard to case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// The folder of the running program, always ending in '/'.
const std::string& ProgramFolder();
// Tests (and main) set it; a folder without the closing '/' gets one.
void SetProgramFolder(std::string folder);

// The folder of argv[0] made absolute against cwd, symlinks not resolved (a symlink or copy of
// the program inside a game folder serves that folder); a bare name found on PATH gives cwd.
std::string ProgramFolderFromArgv0(std::string_view argv0, std::string_view cwd);
// Sets the program folder from argv[0] and the current folder.
void InitProgramFolder(const char* argv0);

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
