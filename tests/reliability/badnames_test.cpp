// A game folder where the files a game names are something else: names on disk with no Shift-JIS
// form, names in the script that are no valid Shift-JIS, and folders, FIFOs and symbolic-link
// loops where files are expected. Playing through such a game never crashes and never hangs
// (a FIFO opened for reading would block until a writer came).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/mainwindow.h"
#include "platform/tempfolder.h"
#include "reliability/game_play.h"
#include "support/engine_form.h"

namespace vesk::test {
namespace {

// Long enough for the whole play on a loaded machine; a hang ends the process.
constexpr unsigned kHangSeconds = 120;

// Each line is played on its own: a line that cannot be carried out reports its error and the
// game stops there (the run state stays Busy), any other plays on to the end.
const char* const kLines[] = {
    "[pic]folder.bmp",
    "[pic]fifo.bmp",
    "[picture]fifo.jpg",
    "[chara]loop.bmp",
    "[pic]ring.jpg",
    "[bpic]10,10,fifo.bmp:50",
    "[pic]\x81",              // a lone lead byte
    "[pic]\x82\xA0\xFF.bmp",  // a lead byte before a byte that cannot follow it
    "[chara]\x80\xFF.bmp",    // bytes that begin no character
    "[pic]\xFF\xFE.bmp",      // the name a file on disk has, which Shift-JIS cannot spell
    "[load]fifo.zns",
    "[load]folder.zns",
    "[load]loop.zns",
    "[text]\x81",
};

struct Entry {
    const char* name;
    char kind;  // d folder, p FIFO, l symbolic link to target, f file of a picture
    const char* target;
};

const Entry kEntries[] = {
    {"folder.bmp", 'd', nullptr},   {"folder.zns", 'd', nullptr},      {"fifo.bmp", 'p', nullptr},
    {"fifo.jpg", 'p', nullptr},     {"fifo.zns", 'p', nullptr},        {"fifo.znd", 'p', nullptr},
    {"loop.bmp", 'l', "loop.bmp"},  {"loop.zns", 'l', "loop.zns"},     {"ring.jpg", 'l', "ring2.jpg"},
    {"ring2.jpg", 'l', "ring.jpg"}, {"\xFF\xFE.bmp", 'f', nullptr},    {"wait_next.bmp", 'd', nullptr},
    {"wait_ent.bmp", 'p', nullptr}, {"wait_q.bmp", 'l', "wait_q.bmp"}, {"razezivi.ini", 'p', nullptr},
    {"veskadv.dat", 'p', nullptr},
};

void MakeEntries(const TempFolder& game) {
    for (const Entry& e : kEntries) {
        const std::string path = game / e.name;
        switch (e.kind) {
            case 'd': game.MakeFolder(e.name); break;
            case 'p': ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << e.name; break;
            case 'l': std::filesystem::create_symlink(e.target, path); break;
            case 'f': game.Write(e.name, BmpFile(32, 32, RGBColor(200, 0, 0))); break;
        }
    }
}

TEST(BadGameFolder, FoldersFifosLinkLoopsAndBadNamesNeitherCrashNorHang) {
    alarm(kHangSeconds);
    EngineForm engine;
    const TempFolder& game = engine.folder;
    ASSERT_NO_FATAL_FAILURE(MakeEntries(game));
    TForm1& form = *engine.form;
    form.Timer1->SetEnabled(false);
    form.ReadSettings();
    std::snprintf(form.FILE_DATA, sizeof form.FILE_DATA, "veskadv.dat");
    form.CreateWorkBitmaps();
    form.LoadWaitIcons();
    for (const char* line : kLines) {
        form.ResetGameState();
        engine.Load(std::string(line) + "\n[set]after=1\n");
        form.adv_mode = Ready;
        engine.messages.clear();
        if (PlayThrough(form)) {
            EXPECT_EQ(engine.Var("after"), "1") << line;
        } else {
            EXPECT_EQ(form.adv_mode, Busy) << line;
            EXPECT_FALSE(engine.messages.empty()) << line << ": stopped without a word";
        }
    }
    EXPECT_FALSE(form.LoadGame("fifo.znd", 0));
    EXPECT_FALSE(form.LoadGame("folder.bmp", 0));
    EXPECT_FALSE(form.LoadGame("loop.bmp", 0));
    form.SaveGame("fifo", Ready);
    EXPECT_FALSE(form.WriteSettings());
    form.FreeWorkBitmaps();
    alarm(0);
    // Nothing was replaced: every entry is still of its kind.
    for (const Entry& e : kEntries) {
        const auto status = std::filesystem::symlink_status(game / e.name);
        const auto expected = e.kind == 'd'   ? std::filesystem::file_type::directory
                              : e.kind == 'p' ? std::filesystem::file_type::fifo
                              : e.kind == 'l' ? std::filesystem::file_type::symlink
                                              : std::filesystem::file_type::regular;
        EXPECT_EQ(status.type(), expected) << e.name;
    }
}

}  // namespace
}  // namespace vesk::test
