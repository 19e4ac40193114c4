// Keyed drawing: every vector unit the processor has gives the base loops' pixels, for any
// picture, any place on (or off) the target and any translucency, and touches no byte outside
// the two bitmaps.
#include <cstddef>
#include <cstdint>

#include "engine/present/pixelwork.h"
#include "platform/picture/graphics.h"

namespace {

// Reads the input a byte at a time; past its end every byte is 0.
struct Input {
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

// Mostly green or colours one step from it, so that key runs, lone key pixels and edges all
// occur; the rest is taken from the input.
TBitmap Picture(Input& in) {
    const int w = 1 + in.Next() % 160, h = 1 + in.Next() % 24;
    TBitmap picture(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uint8_t pick = in.Next();
            const uint8_t near[4][3] = {{0, 255, 0}, {0, 255, 0}, {1, 255, 0}, {0, 254, 0}};
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = pick < 192 ? near[pick & 3][c] : static_cast<uint8_t>(pick * (c + 3));
        }
    }
    return picture;  // pixel (0, 0) gives the key: as a rule one of the colours above
}

TBitmap Target(int w, int h) {
    TBitmap target(w, h);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * 3; ++i) target.ScanLine(y)[i] = static_cast<uint8_t>(i * 7 + y * 13);
    return target;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int i = 0; i < a.Width() * 3; ++i)
            if (a.ScanLine(y)[i] != b.ScanLine(y)[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vesk::present::VectorUnits;
    Input in{data, size};
    const int targetW = 1 + in.Next() % 200, targetH = 1 + in.Next() % 30;
    const int left = static_cast<int8_t>(in.Next()) * 2, top = static_cast<int8_t>(in.Next()) / 4;
    const int t = in.Next() % 110 - 4;  // out-of-range values draw opaque
    const TBitmap picture = Picture(in);
    TBitmap base = Target(targetW, targetH);
    vesk::present::KeyedBlendAtWith(VectorUnits::kBase, base, left, top, picture, t);
    for (VectorUnits units : {VectorUnits::kWide, VectorUnits::kMasks}) {
        if (!vesk::present::VectorUnitsAvailable(units)) continue;
        TBitmap drawn = Target(targetW, targetH);
        vesk::present::KeyedBlendAtWith(units, drawn, left, top, picture, t);
        if (!SamePixels(drawn, base)) __builtin_trap();
    }
    return 0;
}
