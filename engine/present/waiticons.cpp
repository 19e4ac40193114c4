// The four wait icons: loading, showing over saved screen pixels, hiding, and the blink step.
#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/base/clock.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/ui/keys.h"

namespace vesk::present {

// The key is laid out blue, green, red to match the byte order of a 24-bit scanline. Target
// coordinates are computed in 64 bits, so y + r and x + c cannot overflow. Rows and columns
// outside the target are skipped one by one, so x = -2 simply drops the picture's first two
// columns.
void DrawTransparent(TBitmap& target, int x, int y, const TBitmap& picture, TColor transparent) {
    const uint8_t key[3] = {BlueOf(transparent), GreenOf(transparent), RedOf(transparent)};
    for (int r = 0; r < picture.Height(); ++r) {
        const int64_t ty = static_cast<int64_t>(y) + r;
        if (ty < 0 || ty >= target.Height()) continue;
        const uint8_t* src = picture.ScanLine(r);
        uint8_t* dst = target.ScanLine(static_cast<int>(ty));
        for (int c = 0; c < picture.Width(); ++c) {
            const int64_t tx = static_cast<int64_t>(x) + c;
            const uint8_t* p = src + c * 3;
            // A pixel is left out when it falls outside the target or when all three bytes equal
            // the key.
            if (tx < 0 || tx >= target.Width() || (p[0] == key[0] && p[1] == key[1] && p[2] == key[2])) continue;
            uint8_t* d = dst + tx * 3;
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
        }
    }
}

}  // namespace vesk::present

// Each icon loads from its file when that file can be read; otherwise it uses its built-in image,
// and an icon with no bitmap is skipped. The source rectangle and the background buffer then take
// the size of the next-page icon.
void TForm1::LoadWaitIcons() {
    struct Icon {
        const char* file;
        TBitmap* bitmap;
        TImage* builtIn;
    };
    const Icon icons[] = {{WaitIconNextFile, WaitIconNext, Image_WAIT_NEXT},
                          {WaitIconEndFile, WaitIconEnd, Image_WAIT_END},
                          {WaitIconMouseFile, WaitIconMouse, Image_WAIT_MOUSE},
                          {WaitIconSelectFile, WaitIconSelect, Image_WAIT_SELECT}};
    for (const Icon& icon : icons) {
        if (!icon.bitmap) continue;
        std::string bytes;
        if (ReadResourceBytes(icon.file, bytes)) {
            icon.bitmap->LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        } else if (icon.builtIn) {
            icon.bitmap->Assign(icon.builtIn->Picture());
        }
    }
    if (WaitIconNext) {
        WaitIconSourceRect = Rect(0, 0, WaitIconNext->Width(), WaitIconNext->Height());
        if (WaitIconBackground) WaitIconBackground->SetSize(WaitIconNext->Width(), WaitIconNext->Height());
    }
}

// A visible icon is hidden first, so its saved pixels go back before new ones are saved. Queued
// input is then dropped. The screen pixels under the icon are saved into WaitIconBackground before
// the icon is drawn with white as the transparent colour.
void TForm1::ShowWaitIcon() {
    WaitIconX = MESSAGEPX;
    WaitIconY = MESSAGEPY;
    if (wait_mode != WaitIconOff) HideWaitIcon();
    PurgeQueuedInput(this);
    const int w = wait_bmp ? wait_bmp->Width() : 0, h = wait_bmp ? wait_bmp->Height() : 0;
    const TRect rect = vesk::present::RectAt(WaitIconX, WaitIconY, w, h);
    WaitIconRect = rect;
    WaitIconSourceRect = Rect(0, 0, w, h);
    WaitIconBackground->SetSize(w, h);
    WaitIconBackground->Canvas()->CopyRect(Rect(0, 0, w, h), *Image2->Canvas(), rect);
    if (wait_bmp) vesk::present::DrawTransparent(*Image2->Picture(), WaitIconX, WaitIconY, *wait_bmp, clWhite);
    Image2->Invalidate();
    // wait_mode names the phase the next blink acts in. The first blink in the visible phase draws
    // the icon again and moves to DueToHide.
    wait_mode = WaitIconDueToShow;
    WaitIconShownAt = timeGetTime();
    WaitIconInterval = MESSAGE_INTERVAL;
}

// The icon is hidden by drawing the saved pixels back; this does nothing when no icon is on.
void TForm1::HideWaitIcon() {
    if (wait_mode == WaitIconOff) return;
    Image2->Canvas()->Draw(WaitIconX, WaitIconY, *WaitIconBackground);
    Image2->Invalidate();
    wait_mode = WaitIconOff;
}

void TForm1::BlinkWaitIcon() {
    if (wait_mode == WaitIconOff) return;
    // An interval of 0 would divide by zero: the icon then simply stays as it is.
    const uint32_t interval = static_cast<uint32_t>(WaitIconInterval);
    if (interval == 0) return;
    // Even intervals since the icon was shown are its visible phase, odd ones its hidden phase.
    const bool visiblePhase = (((timeGetTime() - WaitIconShownAt) / interval) & 1u) == 0;
    // The icon is redrawn only when the phase changed since the last action. Repeated calls within
    // one phase return here.
    if (wait_mode != (visiblePhase ? WaitIconDueToShow : WaitIconDueToHide)) return;
    if (visiblePhase) {
        if (wait_bmp) vesk::present::DrawTransparent(*Image2->Picture(), WaitIconX, WaitIconY, *wait_bmp, clWhite);
    } else {
        Image2->Canvas()->Draw(WaitIconX, WaitIconY, *WaitIconBackground);
    }
    Image2->Invalidate();
    wait_mode = visiblePhase ? WaitIconDueToHide : WaitIconDueToShow;
}
