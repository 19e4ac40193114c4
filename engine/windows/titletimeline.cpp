/*
 * Provides the arithmetic of a title fade. ProgressOfFade turns elapsed time into a 16-bit title
 * weight, and BlendFrame mixes a captured frame with the title by that weight.
 */
#include "engine/windows/titletimeline.h"

#include <algorithm>

#include "platform/picture/graphics.h"

namespace vesk::title {

FadeProgress ProgressOfFade(uint32_t elapsed, uint32_t duration) {
    // A zero duration counts as a fade that is already complete.
    if (duration == 0) return FadeProgress{true, 65535};
    const uint64_t weight =
        duration <= 65536 ? uint64_t{65536 / duration} * elapsed : uint64_t{elapsed} * 65536 / duration;
    if (weight > 65535) return FadeProgress{true, 65535};
    return FadeProgress{false, static_cast<uint32_t>(weight)};
}

void BlendFrame(const TBitmap& capture, const TBitmap& title, uint32_t titleWeight, TBitmap& out) {
    const uint32_t b = std::min<uint32_t>(titleWeight, 65535);
    // a and b always sum to 65535, and >> 16 divides by 65536, so a white title byte at full
    // weight becomes 255 * 65535 >> 16 = 254.
    const uint32_t a = 65535 - b;
    const int rows = std::min({capture.Height(), title.Height(), out.Height()});
    // Three bytes per pixel over the smallest common width and height, so bitmaps of different
    // sizes blend only their overlap.
    const int bytes = 3 * std::min({capture.Width(), title.Width(), out.Width()});
    for (int y = 0; y < rows; ++y) {
        const uint8_t* c = capture.ScanLine(y);
        const uint8_t* t = title.ScanLine(y);
        uint8_t* o = out.ScanLine(y);
        for (int i = 0; i < bytes; ++i) o[i] = static_cast<uint8_t>((a * c[i] + b * t[i]) >> 16);
    }
}

}  // namespace vesk::title
