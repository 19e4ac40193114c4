// veskconf: the settings tool's entry point.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/base/sjis.h"
#include "platform/fonts.h"
#include "shared/resolvepath.h"
#include "tools/veskconf/settingsdialog.h"

namespace {

bool HasDisplay() {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const char* n : names) {
        const char* v = std::getenv(n);
        if (v && *v) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "veskconf: no display found (DISPLAY is not set); start it from a desktop session.\n");
        return 1;
    }
    QApplication app(argc, argv);
    Application->ExeName = argv[0];
    vesk::InitProgramFolder(argv[0]);
    // The application's title names its message boxes; as the application name (not the display
    // name) Qt does not append it to the window's own caption.
    QApplication::setApplicationName(QString::fromStdString(vesk::SjisToUtf8(veskconf::ApplicationTitle())));
    vesk::fonts::RegisterFontSubstitutions();

    auto* form = new veskconf::TForm1();
    RunHandler([form] { form->FormCreate(); });
    form->show();
    int code = app.exec();
    delete form;
    return code;
}
