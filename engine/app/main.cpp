// veskadv: the game engine's entry point.
#include "engine/core/mainwindow.h"
#include "engine/windows/titlewindow.h"
#include "platform/ui/programstart.h"

int main(int argc, char** argv) {
    // Ctrl+C or SIGTERM closes the window the ordinary way, so the settings are written.
    vesk::ui::CatchTerminateSignals();
    if (!vesk::ui::DisplayAvailable("veskadv")) return 1;
    vesk::ui::ProgramStart start(argc, argv);

    // The title comes and goes before the main window exists. A quit during the title still
    // reads and writes the settings as any other run does; the window is then never shown.
    RunHandler([] { vesk::title::ShowTitleWindow(); });
    auto* form = new TForm1();
    // Closing only ends the message loops; the shut-down runs once they have all returned, so a
    // step or tick still on the stack never sees its pictures or script freed under it.
    form->OnClose = [] { Application->Terminate(); };
    vesk::ui::RunMainWindow(*form, [form] { form->FormCreate(); }, [form] { form->FormDestroy(); });
    delete form;
    return 0;
}
