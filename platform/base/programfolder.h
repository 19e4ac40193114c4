// The program folder: where every data file of a game is looked for unless its name is absolute.
#pragma once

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

}  // namespace vesk
