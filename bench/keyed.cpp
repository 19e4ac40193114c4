// Keyed drawing of a 300 x 400 character (key-coloured background around an oval figure, so
// edges run along every row) onto a 640 x 480 back buffer, opaque and translucent, against its
// floor: a read-modify-write of the same 400 rows of 900 bytes in the back buffer's 1920-byte
// stride, taking the character's bytes. One line for each vector unit the processor has; the
// best one is the unit the engine uses.
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "engine/present/pixelwork.h"
#include "platform/picture/graphics.h"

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

const char* UnitName(vesk::present::VectorUnits units) {
    switch (units) {
        case vesk::present::VectorUnits::kMasks: return "avx512";
        case vesk::present::VectorUnits::kWide: return "avx2";
        case vesk::present::VectorUnits::kBase: break;
    }
    return "sse2";
}

// The best unit is held within twice the floor; the narrower ones, which need more passes a
// row, keep to about a third above what they measured when these goals were set.
double Goal(vesk::present::VectorUnits units, bool best, bool translucent) {
    if (best) return 2.0;
    if (units == vesk::present::VectorUnits::kWide) return translucent ? 6.0 : 3.5;
    return translucent ? 16.0 : 11.0;
}

}  // namespace

int main() {
    using vesk::present::VectorUnits;
    const TBitmap character = Character();
    TBitmap scene = Scene();
    const VectorUnits best = vesk::present::BestVectorUnits();
    auto readModifyWrite = [&] {
        for (int y = 0; y < kH; ++y) {
            uint8_t* row = scene.ScanLine(80 + y) + 170 * 3;
            const uint8_t* from = character.ScanLine(y);
            for (int i = 0; i < kW * 3; ++i) row[i] = static_cast<uint8_t>(row[i] + from[i]);
        }
        benchmark::DoNotOptimize(scene.Bits());
        benchmark::ClobberMemory();
    };
    for (VectorUnits units : {VectorUnits::kMasks, VectorUnits::kWide, VectorUnits::kBase}) {
        if (!vesk::present::VectorUnitsAvailable(units)) continue;
        const std::string suffix = units == best ? "" : std::string("_") + UnitName(units);
        for (int t : {0, 50}) {
            const std::string name =
                std::string(t == 0 ? "keyed_opaque" : "keyed_translucent") + "_vs_strided_read_modify_write" + suffix;
            vesk::bench::CompareRatio(
                name, Goal(units, units == best, t > 0),
                [&] {
                    vesk::present::KeyedBlendAtWith(units, scene, 170, 80, character, t);
                    benchmark::DoNotOptimize(scene.Bits());
                    benchmark::ClobberMemory();
                },
                readModifyWrite);
        }
    }
    return 0;
}
