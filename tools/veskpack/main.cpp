// veskpack: the archive builder's entry point.
#include "platform/programstart.h"
#include "tools/veskpack/builderwindow.h"

int main(int argc, char** argv) {
    if (!vesk::ui::DisplayAvailable("veskpack")) return 1;
    vesk::ui::ProgramStart start(argc, argv);

    auto* form = new veskpack::TForm1();
    RunHandler([form] { form->FormCreate(); });
    form->Show();
    Application->Run();
    // The settings are written whichever way the window was closed.
    RunHandler([form] { form->FormDestroy(); });
    delete form;
    return 0;
}
