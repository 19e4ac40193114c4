// The message frame: a shadow strip burnt into the bottom of the back buffer, with a keyed
// frame picture over it, and the saved strip that takes it off again.
#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "shared/resolvepath.h"

using vesk::kStageHeight;
using vesk::present::RectAt;

namespace vesk::present {

void BurnShadowAt(TBitmap& target, int64_t left, int64_t top, const TBitmap& shadow) {
    const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(left + shadow.Width(), target.Width());
    const int64_t y1 = std::min<int64_t>(top + shadow.Height(), target.Height());
    if (x0 >= x1 || y0 >= y1) return;
    const size_t bytes = static_cast<size_t>(x1 - x0) * 3;
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* b = target.ScanLine(static_cast<int>(y)) + x0 * 3;
        const uint8_t* s = shadow.ScanLine(static_cast<int>(y - top)) + (x0 - left) * 3;
        // A subtraction of 255 - S that stops at 0: one saturating vector step a block.
        for (size_t i = 0; i < bytes; ++i) {
            const uint8_t light = static_cast<uint8_t>(255 - s[i]);
            b[i] = static_cast<uint8_t>(b[i] > light ? b[i] - light : 0);
        }
    }
}

}  // namespace vesk::present

void TForm1::DrawFrameShadow(int x, const char* name) {
    TBitmap& shadow = FreshPictureScratch();
    char path[512] = {};
    if (name && *name && ResolvePath(name, path)) ReadPictureFile(path, shadow);
    const int w = shadow.Width(), h = shadow.Height();
    const TRect strip = RectAt(x, kStageHeight - h, w, h);
    FrameBackground->SetSize(w, h);
    FrameBackground->Canvas()->CopyRect(Rect(0, 0, w, h), *Image1->Canvas(), strip);
    // Burnt straight into the back buffer: only the strip's pixels on it are touched.
    vesk::present::BurnShadowAt(*Image1->Picture(), x, kStageHeight - h, shadow);
    TrimPictureScratch();
    RepaintNow();
}

void TForm1::DrawFrame() {
    DrawFrameShadow(0, "frame\\frame2.bmp");
    DrawKeyedPicture(0, kStageHeight - FrameBackground->Height(), 0, "frame\\frame.bmp");
    FRAME = 1;
}

void TForm1::RemoveFrame() {
    Image1->Canvas()->Draw(0, kStageHeight - FrameBackground->Height(), *FrameBackground);
    RepaintNow();
    FRAME = 0;
}
