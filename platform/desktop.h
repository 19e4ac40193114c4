// The desktop: the screen's size in pixels (the primary screen) with a test hook, and the mouse
// pointer's place on it.
#pragma once

namespace vesk::ui {

struct DesktopSize {
    int width = 0;
    int height = 0;
};

// The primary screen's geometry; 640 x 480 when there is no screen at all.
DesktopSize GetDesktopSize();

// Tests pretend a desktop of this size; 0 x 0 goes back to the real screen.
void SetDesktopSizeForTests(int width, int height);

struct TPoint {
    int X = 0;
    int Y = 0;
};

// Where the mouse pointer is, in desktop coordinates.
TPoint MouseCursorPos();

}  // namespace vesk::ui
