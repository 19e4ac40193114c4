// What the three programs do first: make sure a display can be opened (the toolkit aborts
// otherwise), make the application object, and take the program folder, the arguments and the
// fonts. Ctrl+C and SIGTERM end every loop and close the main window the ordinary way.
#pragma once

#include <functional>
#include <memory>

class TForm;

namespace vesk::ui {

// True when a display can be used. Otherwise prints one line naming the program on standard error
// and returns false. With an X display and no platform chosen, the xcb platform is asked for.
bool DisplayAvailable(const char* program);

// The application object of one run, made in main() once the display is known to work and gone
// when main() returns; then the program folder from argv[0], the arguments, the font
// substitutions, the toolkit's translations. argc must outlive it.
class ProgramStart {
public:
    ProgramStart(int& argc, char** argv);
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Program folder, arguments, font substitutions and the toolkit's translations, for an
// application object made elsewhere.
void InitProgram(int argc, char** argv);

// The toolkit's own Japanese texts (file dialogs, standard buttons), so its dialogs speak the
// language of the games whatever the desktop's; true when they were found and installed. Without
// them the dialogs stay English.
bool LoadToolkitTranslations();

// Catches SIGINT and SIGTERM from the very start of main(). A caught signal makes
// Application->Terminated() true at once; once the message loop runs (a nested one too) it ends
// every modal run, closes the window named below and quits the application.
void CatchTerminateSignals();
// Lets the message loop see the caught signals; ProgramStart does it for its application object.
void WatchTerminateSignals();
// The caught signals close this window, so its close handler runs as for the close box.
void CloseOnTerminateSignals(TForm& window);

// A program's main window from start to end: the caught signals close it; create runs, then,
// unless a quit came first, the window is shown and the message loop runs until the window
// closes or the application quits; destroy runs in every case. The loop's result, or 0.
int RunMainWindow(TForm& window, const std::function<void()>& create, const std::function<void()>& destroy);

}  // namespace vesk::ui
