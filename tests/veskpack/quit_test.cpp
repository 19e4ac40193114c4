// The builder ended by SIGTERM in each of its states, with real boxes: the window closes as its
// close box closes it, an open box first ends as its Cancel would, the settings are written, and
// an archive being written is either whole or not there at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/atomicfile.h"
#include "platform/tempfolder.h"
#include "shared/archive.h"
#include "shared/resolvepath.h"
#include "support/qt_app.h"
#include "support/signalled_run.h"
#include "tools/veskpack/builderwindow.h"

namespace {

struct BuilderState {
    const char* name;
    // Runs from inside the message loop; may stay in a modal box until the signal ends it.
    std::function<void(veskpack::TForm1& form, const vesk::test::TempFolder& folder)> enter;
    bool writesList;
};

const BuilderState kStates[] = {
    {"window idle", [](veskpack::TForm1&, const vesk::test::TempFolder&) {}, false},
    {"open dialog", [](veskpack::TForm1& form, const vesk::test::TempFolder&) { form.f2Click(); }, false},
    // A source gone since it was listed stops the writer at its message box half-way through.
    {"message box while the archive is written",
     [](veskpack::TForm1& form, const vesk::test::TempFolder& folder) {
         std::filesystem::remove(folder / "b.bmp");
         form.Close1Click();
     },
     true},
};

std::vector<std::string> TemporariesOf(const vesk::test::TempFolder& folder, const std::string& target) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        if (vesk::IsTemporaryFileOf(target, e.path().filename().string())) found.push_back(e.path().filename());
    return found;
}

TEST(BuilderQuit, ASignalClosesTheWindowTheOrdinaryWay) {
    TestApplication();
    for (const BuilderState& state : kStates) {
        SCOPED_TRACE(state.name);
        vesk::test::TempFolder folder;
        vesk::SetProgramFolder(folder.Path());
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) folder.Write(name, std::string("data of ") + name);
        const std::string oldList = "a.bmp\r\nb.bmp\r\nc.bmp\r\n";
        folder.Write("veskadv.lst", oldList);
        folder.Write("veskadv.dat", "old archive");

        veskpack::TForm1 form;
        const vesk::test::SignalledRun run = vesk::test::RunUntilSignal(
            form, [&] { form.FormCreate(); }, [&] { form.FormDestroy(); }, [&] { state.enter(form, folder); });

        EXPECT_TRUE(run.ended) << "the signal did not end the run";
        EXPECT_TRUE(run.entered) << "the state's box stayed open";
        EXPECT_FALSE(form.Visible());
        EXPECT_EQ(form.Caption(), veskpack::Caption()) << "the open dialog chose something";
        const std::string settings = folder.Read("veskdata.ini");
        for (const char* line : {"DATAFILE=veskadv.dat\r\n", "WIDTH=640\r\n", "HEIGHT=480\r\n", "TOP=", "LEFT="})
            EXPECT_NE(settings.find(line), std::string::npos) << "settings without " << line << ":\n" << settings;
        const std::string list = folder.Read("veskadv.lst");
        if (state.writesList) {
            EXPECT_EQ(list, folder / "a.bmp\r\n" + folder / "b.bmp\r\n" + folder / "c.bmp\r\n");
        } else {
            EXPECT_EQ(list, oldList);
        }
        EXPECT_EQ(folder.Read("veskadv.dat"), "old archive");
        EXPECT_EQ(TemporariesOf(folder, "veskadv.dat"), std::vector<std::string>{});
    }
}

}  // namespace
