// The settings dialog ended by SIGTERM, with real boxes: it closes as its close box closes it, so
// the edits are discarded and razezivi.ini stays byte for byte as it was, also when the signal
// comes while the box of a failed write is open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/ui/desktop.h"
#include "platform/tempfolder.h"
#include "shared/resolvepath.h"
#include "support/qt_app.h"
#include "support/signalled_run.h"
#include "tools/veskconf/settingsdialog.h"

namespace {

const char kIni[] = "[SCREEN]\r\nFULL=1\r\n[MAIN]\r\nSCENARIO=first.zns\r\n[POS]\r\nMESSAGEX=40\r\n";

struct DialogState {
    const char* name;
    std::function<void(veskconf::TForm1& form, const std::string& iniPath)> enter;
};

const DialogState kStates[] = {
    {"edited, idle",
     [](veskconf::TForm1& form, const std::string&) {
         form.Edit_SCRIPT->SetText("other.zns");
         form.Check_DEBUG->SetChecked(true);
     }},
    // A settings file that cannot be replaced: OK's write fails and its error box stays open.
    {"error box of a failed write",
     [](veskconf::TForm1& form, const std::string& iniPath) {
         chmod(iniPath.c_str(), 0444);
         form.Edit_SCRIPT->SetText("other.zns");
         form.Button_OK->Click();
     }},
};

TEST(SettingsDialogQuit, ASignalDiscardsTheEditsAsTheCloseBoxDoes) {
    TestApplication();
    vesk::ui::SetDesktopSizeForTests(1024, 768);
    for (const DialogState& state : kStates) {
        SCOPED_TRACE(state.name);
        vesk::test::TempFolder game;
        vesk::SetProgramFolder(game.Path());
        game.Write("razezivi.ini", kIni);

        veskconf::TForm1 form;
        const vesk::test::SignalledRun run = vesk::test::RunUntilSignal(
            form, [&] { form.FormCreate(); }, [] {}, [&] { state.enter(form, game / "razezivi.ini"); });

        EXPECT_TRUE(run.ended) << "the signal did not end the run";
        EXPECT_TRUE(run.entered) << "the state's box stayed open";
        EXPECT_FALSE(form.Visible());
        EXPECT_EQ(game.Read("razezivi.ini"), kIni);
    }
    vesk::ui::SetDesktopSizeForTests(0, 0);
}

}  // namespace
