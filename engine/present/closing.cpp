// The closing sequence. Its picture and sound come with the presentation; until then it ends the
// program the way the sequence does at its end.
#include "engine/core/mainwindow.h"

void TForm1::RunEnding() {
    WAVLOOP = 0;
    // Only asks the window to close: the caller may be inside a nested loop, and the window is
    // destroyed by the normal shut-down once control is back in the message loop.
    close();
}
