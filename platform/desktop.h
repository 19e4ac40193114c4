// The desktop's size in pixels (the primary screen), with a test hook.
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

}  // namespace vesk::ui
