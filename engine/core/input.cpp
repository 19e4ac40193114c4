#include "engine/core/mainwindow.h"

// Keys and clicks of the main window.
void TForm1::FormKeyDown(uint16_t& Key, unsigned Shift) {}
void TForm1::Image2MouseDown(int button, unsigned Shift, int X, int Y) {}
void TForm1::Image2MouseMove(unsigned Shift, int X, int Y) {}
