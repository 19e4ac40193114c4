/*
 * Keeps the program folder in one function-local static string. InitProgramFolder fills it from
 * argv[0] and SetProgramFolder fills it directly. ProgramFolder reads it and, on a first read with
 * nothing set, falls back to the current folder. Every stored value passes through
 * WithClosingSlash, so a file name can be appended to it directly.
 */
#include "platform/base/programfolder.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vesk {
namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    // The buffer doubles on ERANGE for up to 8 tries, the last at 524288 bytes; any other error,
    // or running out of tries, gives "/".
    for (int tries = 0; tries < 8; ++tries) {
        if (getcwd(buf.data(), buf.size())) return buf.data();
        if (errno != ERANGE) break;
        buf.resize(buf.size() * 2);
    }
    return "/";
}

std::string WithClosingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

// Drops "." components and doubled slashes; ".." is kept, since folding it would be wrong
// where a symlinked folder stands before it.
std::string TidyAbsolute(const std::string& path) {
    std::string out = "/";
    size_t start = 0;
    // Runs to start == path.size() so the part after the last slash is handled. Example:
    // "/a//./b/../c" gives "/a/b/../c/".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (!part.empty() && part != ".") {
            out += part;
            out.push_back('/');
        }
        start = slash + 1;
    }
    return out;
}

}  // namespace

const std::string& ProgramFolder() {
    std::string& folder = Folder();
    // An empty folder passed to SetProgramFolder is stored as "/", so only a folder that was never
    // set is empty here.
    if (folder.empty()) folder = WithClosingSlash(CurrentFolder());
    return folder;
}

void SetProgramFolder(std::string folder) { Folder() = WithClosingSlash(std::move(folder)); }

std::string ProgramFolderFromArgv0(std::string_view argv0, std::string_view cwd) {
    size_t slash = argv0.rfind('/');
    if (slash == std::string_view::npos) return WithClosingSlash(std::string(cwd));
    std::string dir(argv0.substr(0, slash + 1));
    // Example: "./game" with cwd "/home/x" becomes "/home/x/./", which is tidied to "/home/x/".
    if (dir[0] != '/') dir = WithClosingSlash(std::string(cwd)) + dir;
    return TidyAbsolute(dir);
}

void InitProgramFolder(const char* argv0) {
    // A null argv0 becomes an empty name, which has no slash and so yields the current folder.
    SetProgramFolder(ProgramFolderFromArgv0(argv0 ? argv0 : "", CurrentFolder()));
}

}  // namespace vesk
