// veskconf: the settings tool's entry point.
#include <QApplication>

#include "platform/base/sjis.h"
#include "platform/programstart.h"
#include "tools/veskconf/settingsdialog.h"

int main(int argc, char** argv) {
    if (!vesk::ui::DisplayAvailable("veskconf")) return 1;
    QApplication app(argc, argv);
    // The application's title names its message boxes; as the application name (not the display
    // name) Qt does not append it to the window's own caption.
    QApplication::setApplicationName(QString::fromStdString(vesk::SjisToUtf8(veskconf::ApplicationTitle())));
    vesk::ui::InitProgram(argc, argv);

    auto* form = new veskconf::TForm1();
    RunHandler([form] { form->FormCreate(); });
    form->show();
    int code = app.exec();
    delete form;
    return code;
}
