#include "platform/ui/programstart.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <QTranslator>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/base/programfolder.h"
#include "platform/base/terminaltext.h"
#include "platform/picture/fonts.h"
#include "platform/picture/graphics.h"
#include "platform/ui/forms.h"
#include "platform/ui/host.h"
#include "platform/qt/modalrun.h"

namespace vesk::ui {
namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A stale DISPLAY (over ssh, say) names a server that does not answer.
bool XDisplayAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

int g_signalPipe[2] = {-1, -1};
QSocketNotifier* g_signalNotifier = nullptr;
QPointer<QWidget> g_closedOnSignal;

// The flag makes loops that process no messages stop at their next frame; the byte wakes the
// message loop, which then ends the modal runs and closes the main window.
void OnTerminateSignal(int) {
    TApplication::NoteQuitSignal();
    char c = 1;
    ssize_t ignored = write(g_signalPipe[1], &c, 1);
    (void)ignored;
}

void DeliverTerminateSignal() {
    char buf[16];
    ssize_t ignored = read(g_signalPipe[0], buf, sizeof buf);
    (void)ignored;
    // Open boxes end as their Cancel ends them before the window's own close handler runs, which
    // quits as a close box does; the application quits in any case, also before the window exists.
    CloseModalRuns();
    if (g_closedOnSignal) g_closedOnSignal->close();
    Application->Terminate();
}

}  // namespace

bool DisplayAvailable(const char* program) {
    // Only the X11 platform is installed; a session without an X display (Wayland alone, or none)
    // cannot show the windows.
    if (!Set("QT_QPA_PLATFORM")) {
        if (!Set("DISPLAY")) {
            std::fprintf(stderr, "%s: no display found (DISPLAY is not set); start it from a desktop session.\n",
                         program);
            return false;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    if (std::strcmp(std::getenv("QT_QPA_PLATFORM"), "xcb") != 0) return true;
    if (!Set("DISPLAY")) {
        std::fprintf(stderr, "%s: no display found (DISPLAY is not set); start it from a desktop session.\n", program);
        return false;
    }
    if (!XDisplayAnswers()) {
        vesk::PrintToStandardError(std::string(program) + ": cannot open the display \"" + std::getenv("DISPLAY") + "\".");
        return false;
    }
    return true;
}

bool LoadToolkitTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void InitProgram(int argc, char** argv) {
    Application->ExeName = argv[0];
    vesk::InitProgramFolder(argv[0]);
    for (int i = 1; i < argc; ++i) Application->Arguments.emplace_back(argv[i]);
    vesk::fonts::RegisterFontSubstitutions();
    LoadToolkitTranslations();
    // a quit does not wait for a huge picture to be decoded
    vesk::gfx::SetDecodeStop([] { return Application->Terminated(); });
}

struct ProgramStart::Impl {
    QApplication app;
    Impl(int& argc, char** argv) : app(argc, argv) {}
};

// No application display name: on X11 Qt appends it to every window caption.
ProgramStart::ProgramStart(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {
    InitProgram(argc, argv);
    WatchTerminateSignals();
}

ProgramStart::~ProgramStart() = default;

void CatchTerminateSignals() {
    if (g_signalPipe[0] >= 0 || pipe(g_signalPipe) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnTerminateSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void WatchTerminateSignals() {
    QCoreApplication* app = QCoreApplication::instance();
    if (g_signalPipe[0] < 0 || !app || g_signalNotifier) return;
    g_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(g_signalNotifier, &QSocketNotifier::activated, app, [] { DeliverTerminateSignal(); });
    QObject::connect(g_signalNotifier, &QObject::destroyed, [] { g_signalNotifier = nullptr; });
}

void CloseOnTerminateSignals(TForm& window) { g_closedOnSignal = WidgetOf(&window); }

int RunMainWindow(TForm& window, const std::function<void()>& create, const std::function<void()>& destroy) {
    CloseOnTerminateSignals(window);
    RunHandler(create);
    int code = 0;
    if (!Application->Terminated()) {
        window.Show();
        code = Application->Run();
    }
    RunHandler(destroy);
    return code;
}

}  // namespace vesk::ui
