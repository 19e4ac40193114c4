// The engine form with its work pictures and a white screen, with helpers that write picture
// files and read pixels of the back buffer and the screen.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/present/pixelwork.h"
#include "platform/base/sjis.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/picture/jpeg.h"
#include "support/engine_form.h"

namespace vesk::test {

using PixelFn = std::function<TColor(int x, int y)>;

inline TBitmap MakeBitmap(int w, int h, const PixelFn& colour) {
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Canvas()->SetPixel(x, y, colour(x, y));
    b.SetPixelFormat(pf24bit);
    return b;
}

inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline std::string BmpFile(int w, int h, const PixelFn& colour) {
    return Bytes(MakeBitmap(w, h, colour).SaveToBytes());
}
inline std::string SolidBmp(int w, int h, TColor c) {
    return BmpFile(w, h, [c](int, int) { return c; });
}
inline std::string JpegFile(int w, int h, const PixelFn& colour) {
    return Bytes(vesk::jpeg::Encode(MakeBitmap(w, h, colour), 90));
}

// The vector units this processor has: each must give the plain loops' result.
inline std::vector<vesk::present::VectorUnits> AvailableUnits() {
    using vesk::present::VectorUnits;
    std::vector<VectorUnits> units;
    for (VectorUnits u : {VectorUnits::kBase, VectorUnits::kWide, VectorUnits::kMasks})
        if (vesk::present::VectorUnitsAvailable(u)) units.push_back(u);
    return units;
}

// Byte-exact equality of the pixels of two bitmaps of the same size.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(a.Width()) * 3) != 0) return false;
    return true;
}

// Counts (and swallows) the key and mouse events that reach a widget.
class InputCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) {
            ++count;
            return true;
        }
        return false;
    }
};

class PicturesTest : public ::testing::Test, public EngineForm {
protected:
    using EngineForm::Run;  // not the test's own Run

    void SetUp() override {
        form->CreateWorkBitmaps();
        form->ResetGameState();
        form->adv_mode = Ready;
        form->FillBackBuffer(clWhite);
        form->FlipBackBuffer();
    }
    void TearDown() override { form->FreeWorkBitmaps(); }

    // The back buffer filled with a pattern that differs at every place.
    void PatternBack() {
        TBitmap scene = MakeBitmap(640, 480, [](int x, int y) {
            return RGBColor(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y));
        });
        form->Image1->Assign(scene);
    }
};

}  // namespace vesk::test
