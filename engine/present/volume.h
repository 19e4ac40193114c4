// The rules of the master volume in whole percent and of a music fade's steps, as plain functions.
#pragma once

#include <cstdint>

namespace vesk::present {

constexpr uint32_t kFadeTickMs = 50;

// A control value as a percentage, rounded to the nearest whole percent; 0 for an empty range.
uint32_t PercentOfControl(uint32_t value, uint32_t minimum, uint32_t maximum);
// The control value of a percentage (0..100), truncating.
uint32_t ControlOfPercent(uint32_t percent, uint32_t minimum, uint32_t maximum);
// The fade counter after one tick: it sinks by NormalVolume / (fade time / tick), at least 1 per
// tick, and stops at 0.
int NextFadeCounter(int counter, int normalVolume, int fadeTimeMs);

}  // namespace vesk::present
