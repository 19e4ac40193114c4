// veskconf: the settings tool's entry point.
#include "platform/ui/programstart.h"
#include "tools/veskconf/settingsdialog.h"

int main(int argc, char** argv) {
    // Ctrl+C or SIGTERM closes the dialog as its close box does: nothing is written.
    vesk::ui::CatchTerminateSignals();
    if (!vesk::ui::DisplayAvailable("veskconf")) return 1;
    vesk::ui::ProgramStart start(argc, argv);
    // The application's title names its message boxes; as the application's name (not its
    // display name) it is not appended to the window's own caption.
    Application->SetTitle(veskconf::ApplicationTitle());

    auto* form = new veskconf::TForm1();
    const int code = vesk::ui::RunMainWindow(
        *form, [form] { form->FormCreate(); }, [] {});
    delete form;
    return code;
}
