// Keeps the main loop's timer stopped for a scope and starts it again however the scope is left,
// an error included, so that a failed handler or window never stops the game.
#pragma once

#include "platform/ui/forms.h"

namespace vesk {

class TimerStoppedWhile {
public:
    // The mouse handler starts the timer again whatever it found; the window runners give back
    // the state they found.
    enum Restart { RestartAlways, RestartAsFound };

    TimerStoppedWhile(TTimer* timer, Restart restart)
        : timer_(timer), restartOn_(restart == RestartAlways || timer->Enabled()) {
        timer_->SetEnabled(false);
    }
    ~TimerStoppedWhile() { timer_->SetEnabled(restartOn_); }
    TimerStoppedWhile(const TimerStoppedWhile&) = delete;
    TimerStoppedWhile& operator=(const TimerStoppedWhile&) = delete;

private:
    TTimer* timer_;
    bool restartOn_;
};

}  // namespace vesk
