/*
 * Checks ProgramFolderFromArgv0, which turns argv[0] and the current folder into the program's
 * folder ending in a slash: an absolute path keeps its own folder, a relative one or a bare name
 * is joined to cwd, and doubled slashes and "." segments collapse while ".." stays.
 */
#include "platform/base/programfolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramFolder, FromArgv0) {
    struct Case {
        const char* argv0;
        const char* cwd;
        const char* want;
    };
    const Case cases[] = {
        {"/opt/game/veskadv", "/home/u", "/opt/game/"},
        {"./veskadv", "/home/u/game", "/home/u/game/"},
        {"bin/veskadv", "/home/u", "/home/u/bin/"},
        {"veskadv", "/home/u/game", "/home/u/game/"},              // found on PATH: the current folder
        {"../game/./veskadv", "/home/u/x", "/home/u/x/../game/"},  // ".." kept: symlinks are not resolved
        {"//opt//game//veskadv", "/", "/opt/game/"},
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::ProgramFolderFromArgv0(c.argv0, c.cwd), c.want) << c.argv0;
}

}  // namespace
