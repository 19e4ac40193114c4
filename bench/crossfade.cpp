// One cross-fade frame (640 x 480, three channels, 16.16 ratio) against a plain memcpy of the
// same 640 x 480 x 3 bytes. The fade loop builds each frame straight in the screen's bitmap, so
// this is the whole cost of a frame short of the repaint.
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "engine/present/pixelwork.h"
#include "platform/picture/graphics.h"

namespace {

TBitmap Pattern(int seed) {
    TBitmap b(640, 480);
    for (int y = 0; y < 480; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int i = 0; i < 640 * 3; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 3 + seed);
    }
    return b;
}

}  // namespace

int main() {
    const TBitmap from = Pattern(1), to = Pattern(99);
    TBitmap screen(640, 480);
    uint32_t a = 0;
    const std::vector<uint8_t> source(640 * 480 * 3, 7);
    std::vector<uint8_t> copy(source.size());
    vesk::bench::CompareRatio(
        "crossfade_frame_vs_memcpy", 2.5,
        [&] {
            a = (a + 65) & 0xFFFF;
            vesk::present::CrossFadeFrame(from, to, screen, a);
            benchmark::DoNotOptimize(screen.Bits());
            benchmark::ClobberMemory();
        },
        [&] {
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        });
    return 0;
}
