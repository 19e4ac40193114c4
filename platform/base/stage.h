// The fixed size of the stage: every picture is drawn on it, the window shows it, full screen
// scales it.
#pragma once

namespace vesk {

constexpr int kStageWidth = 640;
constexpr int kStageHeight = 480;

}  // namespace vesk
