// What the three programs do first: make sure a display can be opened (Qt aborts otherwise) and,
// once the application object exists, take the program folder, the arguments and the fonts.
#pragma once

namespace vesk::ui {

// True when a display can be used. Otherwise prints one line naming the program on standard error
// and returns false. With an X display and no platform chosen, the xcb platform is asked for.
bool DisplayAvailable(const char* program);

// After the QApplication is constructed: program folder from argv[0], arguments, font substitutions.
void InitProgram(int argc, char** argv);

}  // namespace vesk::ui
