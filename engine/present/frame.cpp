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

void BurnShadow(TBitmap& work, const TBitmap& shadow) {
    const int w = std::min(work.Width(), shadow.Width());
    const int h = std::min(work.Height(), shadow.Height());
    for (int r = 0; r < h; ++r) {
        uint8_t* b = work.ScanLine(r);
        const uint8_t* s = shadow.ScanLine(r);
        for (int i = 0; i < w * 3; ++i) {
            const int v = b[i] + s[i] - 255;
            b[i] = static_cast<uint8_t>(v < 0 ? 0 : v);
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
    TBitmap work(w, h);
    work.SetPixelFormat(pf24bit);
    work.Canvas()->CopyRect(Rect(0, 0, w, h), *Image1->Canvas(), strip);
    vesk::present::BurnShadow(work, shadow);
    Image1->Canvas()->CopyRect(strip, *work.Canvas(), Rect(0, 0, w, h));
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
