// The desktop's size in pixels (the primary screen), with a test hook.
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

// The screen as the engine sees it: while the stage is shown full screen, the stage's size (as a
// display switched to that mode would be), else the desktop's.
DesktopSize EngineScreenSize();
void SetStageFullScreen(bool on, int stageWidth, int stageHeight);

// The mouse pointer in screen coordinates.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};
ScreenPoint GetCursorPosition();

// What the screen shows in the rectangle left, top, width x height, as 24-bit pixels of that
// size; black where it cannot be captured (no screen, a platform that refuses, off the screen).
void CaptureScreenArea(int left, int top, int width, int height, TBitmap& out);

}  // namespace vesk::ui
