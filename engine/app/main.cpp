// veskadv: the game engine's entry point.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "engine/core/mainwindow.h"
#include "engine/windows/titlewindow.h"
#include "platform/programstart.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminateSignal(int) {
    char c = 1;
    ssize_t ignored = write(g_signalPipe[1], &c, 1);
    (void)ignored;
}



// Ctrl+C or SIGTERM closes the window the ordinary way, so the settings are written. The signals
// are caught from the very start; one that comes before the window exists closes it as soon as the
// message loop runs.
void CatchTerminateSignals() {
    if (pipe(g_signalPipe) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnTerminateSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void CloseOnTerminateSignals(QWidget* window) {
    if (g_signalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char buf[16];
        ssize_t ignored = read(g_signalPipe[0], buf, sizeof buf);
        (void)ignored;
        window->close();
    });
}

}  // namespace

int main(int argc, char** argv) {
    CatchTerminateSignals();
    if (!vesk::ui::DisplayAvailable("veskadv")) return 1;
    QApplication app(argc, argv);
    // No application display name: on X11 Qt appends it to every window caption ("セーブ — ...").
    vesk::ui::InitProgram(argc, argv);

    // The title comes and goes before the main window exists.
    RunHandler([] { vesk::title::ShowTitleWindow(); });
    if (Application->Terminated()) return 0;
    auto* form = new TForm1();
    // Closing only ends the message loops; the shut-down runs once they have all returned, so a
    // step or tick still on the stack never sees its pictures or script freed under it.
    form->OnClose = [] { Application->Terminate(); };
    CloseOnTerminateSignals(form);
    RunHandler([form] { form->FormCreate(); });
    if (!Application->Terminated()) {
        form->show();
        app.exec();
    }
    RunHandler([form] { form->FormDestroy(); });
    delete form;
    return 0;
}
