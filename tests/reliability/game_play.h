// Playing a scenario on an offscreen main window by hand: the timer's ticks while it runs, Enter
// (and a highlighted first item) at every wait, as a player would. Errors are reported as the
// application reports them (through the message hook in tests).
#pragma once

#include <string>
#include <vector>

#include "engine/core/mainwindow.h"
#include "platform/base/clock.h"
#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "platform/ui/keys.h"

namespace vesk::test {

inline std::string BmpFile(int w, int h, TColor colour) {
    TBitmap b(w, h);
    b.Canvas()->Brush.Color = colour;
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    const std::vector<uint8_t> bytes = b.SaveToBytes();
    return std::string(bytes.begin(), bytes.end());
}

inline bool AtTheEnd(const TForm1& form) { return form.ScriptBuffer.empty() || form.ScriptBuffer[form.ScriptPos] == 0; }

// False when the scenario has not ended after the given number of ticks and keys. A step that
// raised an error leaves the run state Busy: the game stops there, and so does the play.
inline bool PlayThrough(TForm1& form, int steps = 2000) {
    for (int step = 0; step < steps; ++step) {
        if (AtTheEnd(form)) return true;
        if (form.adv_mode == Busy) return false;
        uint16_t enter = VK_RETURN, down = VK_DOWN;
        switch (form.adv_mode) {
            case SelectWait: RunHandler([&] { form.FormKeyDown(down, 0); }); [[fallthrough]];
            case PageWait:
            case TextWait: RunHandler([&] { form.FormKeyDown(enter, 0); }); break;
            default:
                // as the window's timer runs it: an error becomes the error box
                RunHandler([&] { form.Timer1Timer(); });
                Application->ProcessMessages();
                vesk::clock::Advance(50);
                break;
        }
    }
    return false;
}

}  // namespace vesk::test
