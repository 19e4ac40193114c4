// veskpack: the archive builder's entry point.
#include <QApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fonts.h"
#include "shared/resolvepath.h"
#include "tools/veskpack/builderwindow.h"

namespace {

bool HasDisplay() {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (v && *v) return true;
    }
    return false;
}

// Qt aborts when the X server that DISPLAY names does not answer.
bool XDisplayAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "veskpack: no display found (DISPLAY is not set); start it from a desktop session.\n");
        return 1;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    bool onX = !platform || !*platform || std::strcmp(platform, "xcb") == 0;
    if (onX && display && *display && !XDisplayAnswers()) {
        std::fprintf(stderr, "veskpack: cannot open the display \"%s\".\n", display);
        return 1;
    }
    QApplication app(argc, argv);
    Application->ExeName = argv[0];
    vesk::InitProgramFolder(argv[0]);
    for (int i = 1; i < argc; ++i) Application->Arguments.emplace_back(argv[i]);
    vesk::fonts::RegisterFontSubstitutions();

    auto* form = new veskpack::TForm1();
    RunHandler([form] { form->FormCreate(); });
    form->show();
    app.exec();
    // The settings are written whichever way the window was closed.
    RunHandler([form] { form->FormDestroy(); });
    delete form;
    return 0;
}
