// Keys and clicks of the main window: turning a page, closing a text, choosing, answering a
// mouse wait, cutting typing short and leaving skip mode.
#include <cstdio>

#include "engine/core/mainwindow.h"
#include "platform/image.h"

namespace {
// Restarts the timer however the mouse handler is left, an error inside it included, so that a
// failed click never stops the game.
class TimerStoppedWhile {
public:
    explicit TimerStoppedWhile(TTimer* timer) : timer_(timer) { timer_->SetEnabled(false); }
    ~TimerStoppedWhile() { timer_->SetEnabled(true); }
    TimerStoppedWhile(const TimerStoppedWhile&) = delete;
    TimerStoppedWhile& operator=(const TimerStoppedWhile&) = delete;

private:
    TTimer* timer_;
};
}  // namespace

void TForm1::FormKeyDown(uint16_t& Key, unsigned Shift) {
    // Ctrl+L (restart) and F1 ("#MENU") are tested first; they come with the shortcut keys.
    if (Key == VK_SHIFT) {
        if (TypingSkip == TypingRunning) TypingSkip = TypingSkipAsked;
        return;
    }
    // Esc, L, S and Q come here, with the shortcut keys.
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
    (void)Shift;
}

void TForm1::Image2MouseDown(int button, unsigned Shift, int X, int Y) {
    TimerStoppedWhile stopped(Timer1);
    (void)Shift;
    if (button == mbRight) {
        // The pop-up menu (which notes SCREEN_FULL first) comes with the shortcut keys.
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
