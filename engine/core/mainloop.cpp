#include "engine/core/mainwindow.h"

// The 50 ms tick of the main loop.
void TForm1::Timer1Timer() {}
