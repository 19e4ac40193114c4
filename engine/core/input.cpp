// Keys and clicks of the main window: turning a page, closing a text, choosing, answering a
// mouse wait, cutting typing short and leaving skip mode; the shortcut keys and the right-button
// menu that open windows, restart or end the game.
#include <cstdio>

#include "engine/core/mainwindow.h"
#include "engine/core/shortcuts.h"
#include "engine/core/timerguard.h"
#include "platform/ui/image.h"

using vesk::TimerStoppedWhile;
using vesk::shortcuts::Action;

void TForm1::FormKeyDown(uint16_t& Key, unsigned Shift) {
    // The shortcut keys and Shift are different keys, so testing the shortcuts first keeps the
    // order Ctrl+L, F1, Shift, Esc, L, S, Q.
    const Action action = vesk::shortcuts::ActionOfKey(Key, Shift);
    if (action != Action::None) {
        RunShortcut(static_cast<int>(action));
        return;
    }
    if (Key == VK_SHIFT) {
        if (TypingSkip == TypingRunning) TypingSkip = TypingSkipAsked;
        return;
    }
    if (Key == VK_RETURN || Key == VK_SPACE) {
        if (skip_mode != 0) {
            AdvanceInSkipMode();
            return;
        }
        if (adv_mode == PageWait) {
            TurnMessagePage();
            return;
        }
        if (adv_mode == TextWait) {
            HideWaitIcon();
            adv_mode = Ready;
            DrawMessageText("", 0);
            return;
        }
    }
    if (adv_mode != SelectWait) return;
    if (Key == VK_RETURN || Key == VK_SPACE) {
        if (select_now != 0) ChooseSelection(select_now);
    } else if (Key == VK_UP) {
        if (select_now > 1) HighlightSelection(select_now - 1);
    } else if (Key == VK_DOWN) {
        if (select_now < select_number) HighlightSelection(select_now + 1);
    }
}

void TForm1::RunShortcut(int action) {
    switch (static_cast<Action>(action)) {
        case Action::RestartScenario: RestartScenario(); break;
        case Action::JumpToMenu: StoreText(JumpRequest, "#MENU"); break;
        case Action::VersionBox: ShowAboutBox(); break;
        case Action::LoadWindow: WindowRequest = WindowLoad; break;
        case Action::SaveLoadWindow: RunSaveLoadWindow(); break;
        case Action::QuitBox: ConfirmQuit(); break;
        case Action::None:
        case Action::Ignored: break;
    }
}

// Ctrl+L: the scenario named by `script` from its start. A load that fails leaves the old
// scenario where it was, on the white screen.
void TForm1::RestartScenario() {
    StopMusic();
    FillBackBuffer(clWhite);
    CrossFade(kWhiteFadeDuration);
    if (LoadScenario(script) != 0) return;
    ResetGameState();
    adv_mode = Ready;
}

// The right button's menu with the main loop stopped; what the menu asked for is carried out
// after it has closed, the screen switch last.
void TForm1::RunRightButtonMenu(int screenModeBefore) {
    DialogRequest = DialogNothing;
    RunMenuBox();
    switch (DialogRequest) {
        case DialogSaveOrFile: RunSaveLoadWindow(); break;
        case DialogLoadOrHelp: ShowAboutBox(); break;
        case DialogExitBox: ConfirmQuit(); break;
        default: break;
    }
    if (SCREEN_FULL == screenModeBefore) return;
    if (SCREEN_FULL != 0) {
        EnterFullScreen();
    } else {
        LeaveFullScreen();
    }
}

void TForm1::Image2MouseDown(int button, unsigned Shift, int X, int Y) {
    TimerStoppedWhile stopped(Timer1, TimerStoppedWhile::RestartAlways);
    const int screenModeBefore = SCREEN_FULL;
    (void)Shift;
    if (button == mbRight) {
        RunRightButtonMenu(screenModeBefore);
        return;
    }
    if (button != mbLeft) return;
    if (skip_mode != 0) {
        AdvanceInSkipMode();
    } else if (adv_mode == PageWait) {
        TurnMessagePage();
    } else if (adv_mode == TextWait) {
        HideWaitIcon();
        adv_mode = Ready;
        RestoreMessageBackground();
    } else {
        // The item under the pointer is chosen, highlighted or not: a touch pad or touch screen
        // clicks without moving first. A click beside the list chooses nothing.
        if (adv_mode == SelectWait) {
            const int item = SelectionItemAt(X, Y);
            if (item != 0) ChooseSelection(item);
        }
        if (adv_mode == MouseWait) {
            StoreMouseClick(X, Y);
            HideWaitIcon();
            RestoreMessageBackground();
            adv_mode = Ready;
        } else if (TypingSkip == TypingRunning) {
            TypingSkip = TypingSkipAsked;
        }
    }
}

void TForm1::Image2MouseMove(unsigned Shift, int X, int Y) {
    (void)Shift;
    if (adv_mode != SelectWait) return;
    const int item = SelectionItemAt(X, Y);
    if (item != 0) HighlightSelection(item);
}

void TForm1::AdvanceInSkipMode() {
    SkipToNextLabel();
    adv_mode = Ready;
}

void TForm1::TurnMessagePage() {
    HideWaitIcon();
    MessageRest = LayoutMessagePage(MessageRest);
    ShowPageWaitIcon();
}

void TForm1::ChooseSelection(int item) {
    SetVariableNumber("SELECT", item);
    select_now = item;
    HighlightSelection(0);
}

// The coordinates go only into variables that are still bound to a live slot.
void TForm1::StoreMouseClick(int X, int Y) {
    if (!MouseVariableBound(MouseVarX, MouseVarNameX) || !MouseVariableBound(MouseVarY, MouseVarNameY)) return;
    std::snprintf(VariableTable[MouseVarX].value, sizeof VariableTable[MouseVarX].value, "%d", X);
    std::snprintf(VariableTable[MouseVarY].value, sizeof VariableTable[MouseVarY].value, "%d", Y);
}
