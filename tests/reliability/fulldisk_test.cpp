// Writes into a file system that is full: a saved game, the settings at exit and an archive.
// Each must fail cleanly: the old file byte-identical, only the message that writer shows on a
// failed write, and no temporary file left behind.
//
// The full file system is a small tmpfs of the test's own (reliability/private_mount.h).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/mainwindow.h"
#include "platform/base/atomicfile.h"
#include "platform/base/sjis.h"
#include "platform/tempfolder.h"
#include "reliability/private_mount.h"
#include "support/engine_form.h"
#include "tools/veskpack/archivewriter.h"

namespace vesk::test {
namespace {

// Fills the file system holding folder to the last byte.
void FillUp(const std::string& folder) {
    const int fd = open((folder + "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {}
    while (write(fd, block.data(), 1) > 0) {}
    close(fd);
}

std::vector<std::string> TemporariesIn(const std::string& folder, const char* leaf) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (vesk::IsTemporaryFileOf(leaf, e.path().filename().string())) found.push_back(e.path().filename());
    return found;
}

// Everything runs in the forked process, whose exit status reports the result.
int WriteIntoAFullFileSystem(int reasonFd) {
    EngineForm engine;
    const TempFolder& game = engine.folder;
    const std::string reason = MountPrivateTmpfs(game.Path(), "2m");
    if (!reason.empty()) return SkipBecause(reasonFd, reason);
    const TmpfsUnmounter unmount(game.Path());
    TempFolder sources;  // on the ordinary file system
    sources.Write("story.zns", std::string(600 * 1024, 's'));

    struct OldFile {
        const char* leaf;
        std::string bytes;
    } const oldFiles[] = {
        {"slot.znd", "Xold saved game"},
        {"razezivi.ini", "[SCREEN]\r\nFULL=0\r\n[TEXT]\r\nTELOWAIT=77\r\n"},
        {"veskadv.dat", "old archive"},
    };
    for (const OldFile& f : oldFiles) game.Write(f.leaf, f.bytes);
    FillUp(game.Path());

    TForm1& form = *engine.form;
    form.Timer1->SetEnabled(false);
    form.CreateWorkBitmaps();
    form.ResetGameState();
    form.SaveGame("slot", Ready);
    EXPECT_TRUE(engine.messages.empty()) << "a failed save shows no message";
    form.TELOWAIT = 5;
    EXPECT_FALSE(form.WriteSettings());
    EXPECT_TRUE(engine.messages.empty()) << "a failed settings write shows no message";
    form.FreeWorkBitmaps();

    vesk::pack::WriteArchive({{"zns", "story.zns", sources / "story.zns"}}, game / "veskadv.dat");
    const std::vector<std::string> expected = {vesk::Utf8ToSjis("ファイルの書き出しに失敗しました")};
    EXPECT_EQ(engine.messages, expected);

    for (const OldFile& f : oldFiles) {
        EXPECT_EQ(game.Read(f.leaf), f.bytes) << f.leaf;
        EXPECT_TRUE(TemporariesIn(game.Path(), f.leaf).empty()) << f.leaf;
    }
    return ::testing::Test::HasFailure() ? 1 : 0;
}

TEST(FullDisk, SaveSettingsAndArchiveLeaveTheOldFilesWhole) { RunInForkedProcess(WriteIntoAFullFileSystem); }

}  // namespace
}  // namespace vesk::test
