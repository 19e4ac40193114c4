// A program's main window run as main() runs it, ended by a real terminate signal raised while
// the window is in a chosen state (idle, or inside a modal box that the state opened).
#pragma once

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <functional>

#include "platform/ui/forms.h"
#include "platform/ui/programstart.h"

namespace vesk::test {

struct SignalledRun {
    bool ended = false;    // the signal ended the run; a run it left open is ended after 5 s
    bool entered = false;  // the state's own call returned (its boxes were closed)
};

// Runs the window through RunMainWindow with the terminate signals caught. Once the message
// loop runs, enter() brings the window into its state; SIGTERM follows 100 ms later, from
// whatever loop then runs.
inline SignalledRun RunUntilSignal(TForm& window, const std::function<void()>& create,
                                   const std::function<void()>& destroy, const std::function<void()>& enter) {
    vesk::ui::CatchTerminateSignals();
    vesk::ui::WatchTerminateSignals();
    Application->ResetTerminated();
    SignalledRun result;
    bool stoppedByWatchdog = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stoppedByWatchdog = true;
        Application->Terminate();
    });
    auto createThenEnter = [&] {
        create();
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(100, [] { std::raise(SIGTERM); });
            enter();
            result.entered = true;
        });
        watchdog.start(5000);
    };
    vesk::ui::RunMainWindow(window, createThenEnter, destroy);
    watchdog.stop();
    result.ended = !stoppedByWatchdog;
    // The signal's byte is taken now, not in the next test.
    QApplication::processEvents();
    Application->ResetTerminated();
    return result;
}

}  // namespace vesk::test
