// The desktop: the screen's size in pixels (the primary screen) with a test hook, and the mouse
// pointer's place on it.
#pragma once

class TBitmap;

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

// The screen as the engine sees it: while the stage is shown full screen, the stage's size (as a
// display switched to that mode would be), else the desktop's.
DesktopSize EngineScreenSize();
void SetStageFullScreen(bool on, int stageWidth, int stageHeight);

// What the screen shows in the rectangle left, top, width x height, as 24-bit pixels of that
// size; black where it cannot be captured (no screen, a platform that refuses, off the screen).
void CaptureScreenArea(int left, int top, int width, int height, TBitmap& out);

}  // namespace vesk::ui
