// veskconf: the settings tool's entry point.
#include "platform/programstart.h"
#include "tools/veskconf/settingsdialog.h"

int main(int argc, char** argv) {
    if (!vesk::ui::DisplayAvailable("veskconf")) return 1;
    vesk::ui::ProgramStart start(argc, argv);
    // The application's title names its message boxes; as the application's name (not its
    // display name) it is not appended to the window's own caption.
    Application->SetTitle(veskconf::ApplicationTitle());

    auto* form = new veskconf::TForm1();
    RunHandler([form] { form->FormCreate(); });
    form->Show();
    int code = Application->Run();
    delete form;
    return code;
}
