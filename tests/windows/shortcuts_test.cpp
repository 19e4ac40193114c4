// The shortcut keys and the right-button menu on the real main window, with the windows they
// open answered from the test.
#include <QKeyEvent>

#include "engine/core/shortcuts.h"
#include "engine/windows/menubox.h"
#include "engine/windows/quitbox.h"
#include "engine/windows/versionbox.h"
#include "platform/ui/image.h"
#include "windows/saveload_fixture.h"

namespace vesk::test {
namespace {

using vesk::shortcuts::Action;

// The table pins several rules. Ctrl decides what L does: with ssCtrl, with or without Shift, it
// restarts the scenario; with Shift, Alt or nothing it opens the load window. F1 ignores Ctrl.
// ssAutoRepeat turns every key that has an action into Ignored, while a key with no action, such
// as Enter, stays None.
TEST(ShortcutKeys, KeyTable) {
    struct Case {
        uint16_t key;
        unsigned shift;
        Action action;
        const char* what;
    };
    const Case cases[] = {
        {'L', ssCtrl, Action::RestartScenario, "Ctrl+L"},
        {'L', ssCtrl | ssShift, Action::RestartScenario, "Ctrl+Shift+L"},
        {'L', 0, Action::LoadWindow, "L"},
        {'L', ssShift, Action::LoadWindow, "Shift+L"},
        {'L', ssAlt, Action::LoadWindow, "Alt+L"},
        {VK_F1, 0, Action::JumpToMenu, "F1"},
        {VK_F1, ssCtrl, Action::JumpToMenu, "Ctrl+F1"},
        {'S', 0, Action::SaveLoadWindow, "S"},
        {'S', ssCtrl, Action::SaveLoadWindow, "Ctrl+S"},
        {'Q', ssShift, Action::QuitBox, "Shift+Q"},
        {VK_ESCAPE, 0, Action::VersionBox, "Esc"},
        {VK_RETURN, 0, Action::None, "Enter"},
        {VK_SHIFT, ssShift, Action::None, "Shift"},
        {'A', ssCtrl, Action::None, "Ctrl+A"},
        {VK_F2, 0, Action::None, "F2"},
        {'S', ssAutoRepeat, Action::Ignored, "S held"},
        {'L', ssCtrl | ssAutoRepeat, Action::Ignored, "Ctrl+L held"},
        {VK_F1, ssAutoRepeat, Action::Ignored, "F1 held"},
        {VK_RETURN, ssAutoRepeat, Action::None, "Enter held"},
    };
    // The what text names the failing case in the message.
    for (const Case& c : cases) EXPECT_EQ(vesk::shortcuts::ActionOfKey(c.key, c.shift), c.action) << c.what;
}

// Key calls FormKeyDown directly with the engine's shift bits, skipping Qt. QtKey sends a real
// QKeyEvent, so the window itself must read the auto-repeat flag from the event.
class Shortcuts : public SaveLoadTest {
protected:
    void Key(uint16_t key, unsigned shift = 0) { form->FormKeyDown(key, shift); }
    // The key as Qt delivers it to the window, auto-repeat flag included.
    void QtKey(int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
        // The key's text is left empty; the fifth argument is Qt's auto-repeat flag.
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(vesk::testsupport::Widget(*form), &press);
    }
    // This answer presses no button, so the test only looks at which captions were shown.
    void ShowsNothing() {
        Answer([](TDialog&) {});
    }
};

TEST_F(Shortcuts, KeysLeaveRequestsOrOpenTheirWindow) {
    // A different pending jump is stored first, so the check below shows that F1 overwrites a
    // request and does not just fill an empty one.
    StoreText(form->JumpRequest, "#OTHER");
    Key(VK_F1);
    EXPECT_STREQ(form->JumpRequest, "#MENU") << "F1 replaces a pending jump";
    Key('L', ssShift);
    EXPECT_EQ(form->WindowRequest, WindowLoad);

    struct Case {
        uint16_t key;
        const char* caption;
    };
    const Case cases[] = {{VK_ESCAPE, "バージョン情報"}, {'Q', "ゲームをやめますか？"}, {'S', "SAVE/LOAD"}};
    for (const Case& c : cases) {
        ShowsNothing();
        Key(c.key);
        EXPECT_EQ(shownCaptions, (std::vector<std::string>{c.caption}));
    }
    // Q, then "考え直す": the game goes on.
    Answer([](TDialog& d) {
        // Only the quit window is answered with Cancel; any other dialog is left as it is.
        if (auto* quit = dynamic_cast<TForm6*>(&d)) quit->Button_CANCEL->Click();
    });
    Key('Q');
    EXPECT_FALSE(Application->Terminated());
}

// The same three keys are sent with the repeat flag set, and they must neither show a window nor
// leave a WindowRequest. The last S, sent without the flag, does open SAVE/LOAD, so the flag alone
// makes the difference.
TEST_F(Shortcuts, HeldKeysAreNotRepeated) {
    ShowsNothing();
    QtKey(Qt::Key_S, Qt::NoModifier, true);
    QtKey(Qt::Key_Escape, Qt::NoModifier, true);
    EXPECT_TRUE(shownCaptions.empty());
    QtKey(Qt::Key_L, Qt::NoModifier, true);
    EXPECT_EQ(form->WindowRequest, WindowNone);
    QtKey(Qt::Key_S, Qt::NoModifier, false);
    EXPECT_EQ(shownCaptions, (std::vector<std::string>{"SAVE/LOAD"}));
}

TEST_F(Shortcuts, CtrlLStartsTheScenarioAgain) {
    // Each [set] line is one step, so three steps put ScriptPos past the start.
    folder.Write("game.zns", "#START\n[set]a=1\n[set]b=2\n[set]c=3\n");
    StoreText(form->script, "game.zns");
    ASSERT_EQ(form->LoadScenario(form->script), 0);
    form->adv_mode = Ready;
    for (int i = 0; i < 3; ++i) form->ExecuteScriptStep();
    ASSERT_NE(form->ScriptPos, 0u);
    // The mode is moved off Ready on purpose, so the restart has to put it back.
    form->adv_mode = TextWait;
    // Shift is added to show that it does not change what Ctrl+L does.
    Key('L', ssCtrl | ssShift);
    EXPECT_EQ(form->ScriptPos, 0u);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(form->GetVariableNumber("a"), 0) << "the game state is reset";
    // After the restart, the centre pixel of Image2 reads white.
    EXPECT_EQ(form->Image2->Canvas()->GetPixel(320, 240), clWhite);

    // A scenario that cannot be opened any more: its error, and the old one stays where it was.
    for (int i = 0; i < 2; ++i) form->ExecuteScriptStep();
    const size_t position = form->ScriptPos;
    form->adv_mode = TextWait;
    std::filesystem::remove(folder / "game.zns");
    // With the file gone, the reload throws and the position and mode stay at their values from
    // before the key.
    EXPECT_THROW(Key('L', ssCtrl), EngineError);
    EXPECT_EQ(form->ScriptPos, position);
    EXPECT_EQ(form->adv_mode, TextWait);
}

TEST_F(Shortcuts, RightButtonMenuRequests) {
    struct Case {
        // A pointer to member lets each case choose which TForm7 button the answer clicks.
        TButton* TForm7::*button;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {&TForm7::Button_FILE, {"めにゅ～", "SAVE/LOAD"}},
        {&TForm7::Button_HELP, {"めにゅ～", "バージョン情報"}},
        {&TForm7::Button_EXIT, {"めにゅ～", "ゲームをやめますか？"}},
        {&TForm7::Button_CLOSE, {"めにゅ～"}},
    };
    // No scenario and Busy, as after a missing first scenario: the menu still works.
    form->ScriptBuffer.clear();
    // Busy with an empty script buffer: the menu and the windows it opens must still work and
    // leave the mode unchanged.
    form->adv_mode = Busy;
    for (const Case& c : cases) {
        bool timerStopped = false;
        Answer([&](TDialog& d) {
            // This is sampled in every answer, for the menu and for the window it opens, so the
            // last dialog answered decides the value.
            timerStopped = !form->Timer1->Enabled();
            if (auto* menu = dynamic_cast<TForm7*>(&d)) (menu->*c.button)->Click();
        });
        form->Image2->OnMouseDown(mbRight, 0, 100, 100);
        EXPECT_EQ(shownCaptions, c.shown);
        EXPECT_TRUE(timerStopped) << "the main loop stands still behind the menu and its windows";
        EXPECT_TRUE(form->Timer1->Enabled());
        EXPECT_EQ(form->adv_mode, Busy);
    }
}

TEST_F(Shortcuts, MenuScreenButtonSwitchesAfterTheMenuCloses) {
    form->SCREEN_FULL = 0;
    int fullWhileMenuOpen = -1;
    Answer([&](TDialog& d) {
        if (auto* menu = dynamic_cast<TForm7*>(&d)) {
            menu->Button_SCREEN->Click();
            // SCREEN_FULL already reads 1 here, while the menu is still open.
            fullWhileMenuOpen = form->SCREEN_FULL;
            menu->Button_CLOSE->Click();
        }
    });
    form->Image2->OnMouseDown(mbRight, 0, 10, 10);
    EXPECT_EQ(fullWhileMenuOpen, 1);
    EXPECT_EQ(form->SCREEN_FULL, 1);
    // Twice in one menu: no switch.
    Answer([&](TDialog& d) {
        if (auto* menu = dynamic_cast<TForm7*>(&d)) {
            menu->Button_SCREEN->Click();
            // A second click takes the choice back, so after the close SCREEN_FULL is still 1 from
            // the first test.
            menu->Button_SCREEN->Click();
            menu->Button_CLOSE->Click();
        }
    });
    form->Image2->OnMouseDown(mbRight, 0, 10, 10);
    EXPECT_EQ(form->SCREEN_FULL, 1);
}

}  // namespace
}  // namespace vesk::test
