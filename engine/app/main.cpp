// veskadv: the game engine's entry point.
#include <QApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "engine/core/mainwindow.h"
#include "platform/fonts.h"
#include "shared/resolvepath.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminateSignal(int) {
    char c = 1;
    ssize_t ignored = write(g_signalPipe[1], &c, 1);
    (void)ignored;
}

bool HasDisplay() {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (v && *v) return true;
    }
    return false;
}

// Qt aborts when the X server that DISPLAY names does not answer (a stale DISPLAY over ssh, say).
bool XDisplayAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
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
    if (!HasDisplay()) {
        std::fprintf(stderr, "veskadv: no display found (DISPLAY is not set); start it from a desktop session.\n");
        return 1;
    }
    if (std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 0);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    bool onX = !platform || !*platform || std::strcmp(platform, "xcb") == 0;
    if (onX && display && *display && !XDisplayAnswers()) {
        std::fprintf(stderr, "veskadv: cannot open the display \"%s\".\n", display);
        return 1;
    }
    QApplication app(argc, argv);
    Application->ExeName = argv[0];
    vesk::InitProgramFolder(argv[0]);
    for (int i = 1; i < argc; ++i) Application->Arguments.emplace_back(argv[i]);
    // No application display name: on X11 Qt appends it to every window caption ("セーブ — ...").
    vesk::fonts::RegisterFontSubstitutions();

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
