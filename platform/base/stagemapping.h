// Full screen without a display-mode change: the fixed-size stage is scaled by the largest whole
// factor that fits the screen and centred on black; pointer positions are mapped back.
#pragma once

#include "platform/base/stage.h"

namespace vesk {

struct StageMapping {
    int factor = 1;  // screen pixels per stage pixel, at least 1
    int left = 0;    // the scaled stage's top-left corner on the screen
    int top = 0;
    int stageWidth = kStageWidth;
    int stageHeight = kStageHeight;
};

// A screen smaller than the stage keeps factor 1 (negative offsets, centred).
inline StageMapping FitStage(int screenWidth, int screenHeight, int stageWidth = kStageWidth, int stageHeight = kStageHeight) {
    StageMapping m;
    m.stageWidth = stageWidth;
    m.stageHeight = stageHeight;
    if (stageWidth > 0 && stageHeight > 0) {
        const int across = screenWidth / stageWidth, down = screenHeight / stageHeight;
        m.factor = across < down ? across : down;
        if (m.factor < 1) m.factor = 1;
    }
    m.left = (screenWidth - stageWidth * m.factor) / 2;
    m.top = (screenHeight - stageHeight * m.factor) / 2;
    return m;
}

// The stage pixel under a screen position; false on the black bars around the stage.
inline bool StagePointOfScreen(const StageMapping& m, int screenX, int screenY, int& x, int& y) {
    const int dx = screenX - m.left, dy = screenY - m.top;
    if (dx < 0 || dy < 0 || dx >= m.stageWidth * m.factor || dy >= m.stageHeight * m.factor) return false;
    x = dx / m.factor;
    y = dy / m.factor;
    return true;
}

}  // namespace vesk
