// Keyed drawing of a 300 x 400 character (key-coloured background around an oval figure, so
// edges run along every row) onto a 640 x 480 back buffer, opaque and translucent, against a
// memcpy of the character's bytes.
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "engine/present/pixelwork.h"
#include "platform/graphics.h"

namespace {

constexpr int kW = 300, kH = 400;

TBitmap Character() {
    TBitmap b(kW, kH);
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < kW; ++x) {
            const double dx = (x - kW / 2.0) / (kW / 2.0 - 4), dy = (y - kH / 2.0) / (kH / 2.0 - 4);
            const bool figure = dx * dx + dy * dy < 1.0;
            row[x * 3 + 0] = figure ? static_cast<uint8_t>(x * 5 + y) : 0;
            row[x * 3 + 1] = figure ? static_cast<uint8_t>(y * 3) : 255;
            row[x * 3 + 2] = figure ? static_cast<uint8_t>(x + y * 7) : 0;
        }
    }
    return b;
}

TBitmap Scene() {
    TBitmap b(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int i = 0; i < 640 * 3; ++i) b.ScanLine(y)[i] = static_cast<uint8_t>(i * 3 + y);
    return b;
}

}  // namespace

int main() {
    const TBitmap character = Character();
    TBitmap scene = Scene();
    const std::vector<uint8_t> source(static_cast<size_t>(kW) * kH * 3, 7);
    std::vector<uint8_t> copy(source.size());
    auto memcpyOfTheCharacter = [&] {
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    };
    for (int t : {0, 50}) {
        vesk::bench::CompareRatio(
            t == 0 ? "keyed_opaque_vs_memcpy" : "keyed_translucent_vs_memcpy", 3.0,
            [&] {
                vesk::present::KeyedBlendAt(scene, 170, 80, character, t);
                benchmark::DoNotOptimize(scene.Bits());
                benchmark::ClobberMemory();
            },
            memcpyOfTheCharacter);
    }
    return 0;
}
