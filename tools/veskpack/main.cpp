// veskpack: the archive builder's entry point.
#include "platform/ui/programstart.h"
#include "tools/veskpack/builderwindow.h"

int main(int argc, char** argv) {
    // Ctrl+C or SIGTERM closes the window as its close box does, so the settings are written.
    vesk::ui::CatchTerminateSignals();
    if (!vesk::ui::DisplayAvailable("veskpack")) return 1;
    vesk::ui::ProgramStart start(argc, argv);

    auto* form = new veskpack::TForm1();
    // The settings are written whichever way the window was closed.
    vesk::ui::RunMainWindow(
        *form, [form] { form->FormCreate(); }, [form] { form->FormDestroy(); });
    delete form;
    return 0;
}
