// veskpack: the archive builder's entry point.
#include <QApplication>

#include "platform/programstart.h"
#include "tools/veskpack/builderwindow.h"

int main(int argc, char** argv) {
    if (!vesk::ui::DisplayAvailable("veskpack")) return 1;
    QApplication app(argc, argv);
    vesk::ui::InitProgram(argc, argv);

    auto* form = new veskpack::TForm1();
    RunHandler([form] { form->FormCreate(); });
    form->show();
    app.exec();
    // The settings are written whichever way the window was closed.
    RunHandler([form] { form->FormDestroy(); });
    delete form;
    return 0;
}
