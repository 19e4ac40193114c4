// The title window's fades and stay as pure arithmetic on a millisecond and a seconds clock.
#pragma once

#include <cstdint>

class TBitmap;

namespace vesk::title {

// How far a fade of duration ms has come after elapsed ms: the title's weight 0..65535, or
// done once the weight would pass 65535. Up to 65536 ms the weight is (65536 / duration) x
// elapsed with the step truncated, so a fade lasts a little longer than asked (3000 ms ends at
// 3121 ms). Above 65536 ms that step would be 0 and the fade would never end; the weight is
// then elapsed x 65536 / duration in 64 bits, and the fade ends after duration ms.
struct FadeProgress {
    bool done = false;
    uint32_t weight = 0;
};
FadeProgress ProgressOfFade(uint32_t elapsed, uint32_t duration);

// One frame: each byte := (captureWeight x capture + titleWeight x title) >> 16, the weights
// summing to 65535. All three bitmaps have the same size.
void BlendFrame(const TBitmap& capture, const TBitmap& title, uint32_t titleWeight, TBitmap& out);

// The stay is over once more than titleTime whole seconds have passed since it began.
inline bool StayIsOver(int64_t nowSecond, int64_t startSecond, int titleTime) {
    return nowSecond - startSecond > titleTime;
}

}  // namespace vesk::title
