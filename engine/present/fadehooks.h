// Tests watch the frames of a fade: while an observer is set it is called after each frame that
// is not the last, instead of the pause between frames, and may move the virtual clock.
#pragma once

#include <cstdint>
#include <functional>

namespace vesk::present {
using FadeFrameObserver = std::function<void(uint32_t ratio)>;
void SetFadeFrameObserver(FadeFrameObserver observer);
}  // namespace vesk::present
