// Symbolic links planted in a game folder, each naming a file outside it: every writer of the
// programs replaces the link with a plain file of its own and leaves the file it named alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/mainwindow.h"
#include "platform/base/inifile.h"
#include "platform/tempfolder.h"
#include "support/engine_form.h"
#include "tools/veskpack/archivewriter.h"

namespace vesk::test {
namespace {

// Mixes the test fixture with EngineForm, so the body reaches folder, form and messages as
// members.
class PlantedLinkTest : public ::testing::Test, public EngineForm {};

TEST_F(PlantedLinkTest, EveryWriterReplacesTheLinkNotWhatItNames) {
    // A second folder: the planted links point into it, away from the game folder.
    TempFolder outside;
    folder.Write("razezivi.ini", "[MAIN]\r\nSCENARIO=story.zns\r\n");
    folder.Write("story.zns", "#START\n[text]hello\n");
    folder.Write("a.bmp", "BM not really a picture");
    // With the timer off, nothing but the calls below drives the game.
    form->Timer1->SetEnabled(false);
    form->CreateWorkBitmaps();
    form->ReadSettings();
    form->ResetGameState();
    ASSERT_EQ(form->LoadScenario("story.zns"), 0);

    // Each entry pairs a file the writer produces in the game folder with the call that produces
    // it.
    struct Writer {
        const char* what;
        std::string file;
        std::function<void()> write;
    } const writers[] = {
        {"saved game", "DATA1.znd", [&] { form->SaveGame("DATA1", Ready); }},
        {"settings at exit", "razezivi.ini", [&] { EXPECT_TRUE(form->WriteSettings()); }},
        {"settings tool", "veskdata.ini",
         [&] {
             TIniFile ini(folder / "veskdata.ini");
             ini.WriteString("MAIN", "KEY", "value");
             EXPECT_TRUE(ini.UpdateFile());
         }},
        {"archive", "veskadv.dat",
         [&] { vesk::pack::WriteArchive({{".bmp", "a.bmp", folder / "a.bmp"}}, folder / "veskadv.dat"); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        // The text is unique to each writer, so a write that followed a link shows up as a change
        // to this file.
        const std::string kept = std::string("outside file for ") + w.what;
        outside.Write(w.file, kept);
        // create_symlink fails on a name that already exists, and razezivi.ini was written during
        // setup.
        std::filesystem::remove(folder / w.file);
        std::filesystem::create_symlink(outside / w.file, folder / w.file);
        w.write();
        // The link must be gone, replaced by a regular file whose content is new and non-empty.
        EXPECT_FALSE(std::filesystem::is_symlink(folder / w.file));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / w.file));
        EXPECT_NE(folder.Read(w.file), kept);
        EXPECT_FALSE(folder.Read(w.file).empty());
        // The file the link named keeps its text byte for byte.
        EXPECT_EQ(outside.Read(w.file), kept);
    }
    form->FreeWorkBitmaps();
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
}  // namespace vesk::test
