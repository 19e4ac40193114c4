// A game on a read-only file system (a CD, a write-protected share): it plays through, a save and
// the settings at exit fail without a message, and nothing in the folder changes. The folder is
// a tmpfs remounted read-only (reliability/private_mount.h), which holds even for root.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/mainwindow.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/tempfolder.h"
#include "reliability/game_play.h"
#include "reliability/private_mount.h"
#include "support/engine_form.h"

namespace vesk::test {
namespace {

const TColor kRoom = RGBColor(40, 90, 160);

std::map<std::string, std::string> Contents(const TempFolder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        files[e.path().filename()] = folder.Read(e.path().filename());
    return files;
}

int PlayFromAReadOnlyFolder(int reasonFd) {
    EngineForm engine;
    const TempFolder& game = engine.folder;
    std::string reason = MountPrivateTmpfs(game.Path(), "4m");
    if (!reason.empty()) return SkipBecause(reasonFd, reason);
    const TmpfsUnmounter unmount(game.Path());
    game.Write("razezivi.ini", "[MAIN]\r\nSCENARIO=story.zns\r\n[TEXT]\r\nTELOWAIT=0\r\n");
    game.Write("story.zns",
               "#START\n[pic]room.bmp\n[chara]girl.bmp\n[fade]100\n[text]hello\n[sel]left\\nright\n"
               "[if]SELECT=1[go]#ONE\n[set]chosen=2\n[go]#END\n#ONE\n[set]chosen=1\n#END\n[text]the end\n");
    game.Write("room.bmp", BmpFile(640, 480, kRoom));
    game.Write("girl.bmp", BmpFile(100, 200, RGBColor(0, 255, 0)));
    reason = RemountReadOnly(game.Path());
    if (!reason.empty()) return SkipBecause(reasonFd, reason);
    const auto before = Contents(game);

    TForm1& form = *engine.form;
    form.Timer1->SetEnabled(false);
    form.CreateWorkBitmaps();
    form.ReadSettings();
    form.ResetGameState();
    EXPECT_EQ(form.LoadScenario("story.zns"), 0);
    form.adv_mode = Ready;
    EXPECT_TRUE(PlayThrough(form)) << "the game did not reach its end";
    EXPECT_EQ(engine.Var("chosen"), "1");
    EXPECT_EQ(form.Image2->Picture()->Canvas()->GetPixel(600, 20), kRoom);
    form.SaveGame("slot", Ready);
    EXPECT_FALSE(form.WriteSettings());
    form.FreeWorkBitmaps();
    EXPECT_TRUE(engine.messages.empty()) << engine.messages.front();
    EXPECT_EQ(Contents(game), before);
    return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST(ReadOnlyGame, PlaysThroughAndWritesNothing) { RunInForkedProcess(PlayFromAReadOnlyFolder); }

}  // namespace
}  // namespace vesk::test
