// Cross-fade of the screen into the back buffer and the fade-in of one glyph picture. Both are
// loops inside the calling handler: each frame is computed from the clock, the skip keys are
// polled live, and no other message is let in.
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/mainwindow.h"
#include "engine/present/fadehooks.h"
#include "engine/present/pixelwork.h"
#include "platform/base/clock.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/keys.h"

using vesk::present::kAreaHeight;
using vesk::present::kAreaWidth;

namespace vesk::present {

namespace {
FadeFrameObserver g_frameObserver;

// Between frames the loop gives the processor away for a moment; the clock alone decides the
// picture. The virtual clock moves on by a coarser step, so fades in tests stay quick.
void YieldBetweenFrames() { Sleep(vesk::clock::IsVirtual() ? 20 : 1); }

void AfterFrame(uint32_t a) {
    if (g_frameObserver) g_frameObserver(a);
    else YieldBetweenFrames();
}
}  // namespace

void SetFadeFrameObserver(FadeFrameObserver observer) { g_frameObserver = std::move(observer); }

uint32_t MapFadeDuration(uint32_t duration) {
    if (duration == 0) return 1000;
    if (duration > 65535) return 65535;
    return duration;
}

uint32_t FadeRatio(uint32_t elapsed, uint32_t step) {
    // in 64 bits: a clock that jumped far ahead must not wrap into a negative ratio
    const uint64_t a = static_cast<uint64_t>(elapsed) * step;
    return a > 65536 ? 65536u : static_cast<uint32_t>(a);
}

TBitmap ToAreaSize(const TBitmap& picture) {
    TBitmap out(kAreaWidth, kAreaHeight);  // new pixels are white
    out.Canvas()->CopyRect(Rect(0, 0, kAreaWidth, kAreaHeight), *picture.Canvas(),
                           Rect(0, 0, kAreaWidth, kAreaHeight));
    out.SetPixelFormat(pf24bit);
    return out;
}

void CrossFadeFrame(const TBitmap& from, const TBitmap& to, TBitmap& out, uint32_t a) {
    const uint32_t b = 65536 - a;
    const int h = std::min({from.Height(), to.Height(), out.Height()});
    const int bytes = std::min({from.Width(), to.Width(), out.Width()}) * 3;
    for (int y = 0; y < h; ++y) {
        const uint8_t* f = from.ScanLine(y);
        const uint8_t* t = to.ScanLine(y);
        uint8_t* o = out.ScanLine(y);
        for (int i = 0; i < bytes; ++i) o[i] = static_cast<uint8_t>((f[i] * b + t[i] * a) >> 16);
    }
}

void GlyphFadeFrame(const TBitmap& screen, const TBitmap& picture, TBitmap& out, uint32_t a) {
    const int w = std::min({screen.Width(), picture.Width(), out.Width()});
    const int h = std::min({screen.Height(), picture.Height(), out.Height()});
    if (w <= 0 || h <= 0) return;
    const uint32_t b = 65536 - a;
    const uint8_t* origin = picture.ScanLine(0);
    const uint8_t key[3] = {origin[0], origin[1], origin[2]};
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = screen.ScanLine(y);
        const uint8_t* p = picture.ScanLine(y);
        uint8_t* o = out.ScanLine(y);
        for (int x = 0; x < w; ++x, s += 3, p += 3, o += 3) {
            if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) {
                o[0] = s[0];
                o[1] = s[1];
                o[2] = s[2];
                continue;
            }
            for (int ch = 0; ch < 3; ++ch) o[ch] = static_cast<uint8_t>((p[ch] * a + s[ch] * b) >> 16);
        }
    }
}

}  // namespace vesk::present

bool TForm1::SkipKeyHeld() {
    for (int vk : {VK_SHIFT, VK_SPACE, VK_RETURN, VK_MBUTTON})
        if (GetAsyncKeyState(vk) & 0x8000) return true;
    return false;
}

void TForm1::CrossFade(uint32_t duration) {
    const int saved = adv_mode;
    adv_mode = Busy;
    const uint32_t n = vesk::present::MapFadeDuration(duration);
    message_exist = 0;
    auto from = std::make_unique<TBitmap>(vesk::present::ToAreaSize(*Image2->Picture()));
    auto to = std::make_unique<TBitmap>(vesk::present::ToAreaSize(*Image1->Picture()));
    auto frame = std::make_unique<TBitmap>(kAreaWidth, kAreaHeight);
    frame->SetPixelFormat(pf24bit);
    FadeBitmaps[0] = from.get();
    FadeBitmaps[1] = to.get();
    FadeBitmaps[2] = frame.get();
    const uint32_t start = timeGetTime();
    const uint32_t step = 65536 / n;
    for (;;) {
        const uint32_t a = vesk::present::FadeRatio(timeGetTime() - start, step);
        if (SkipKeyHeld()) break;
        vesk::present::CrossFadeFrame(*from, *to, *frame, a);
        Image2->Assign(*frame);
        RepaintNow();
        if (a >= 65536) break;
        vesk::present::AfterFrame(a);
    }
    Image2->Assign(*to);
    RepaintNow();
    FadeBitmaps[0] = FadeBitmaps[1] = FadeBitmaps[2] = nullptr;
    adv_mode = saved;
}

int TForm1::FadeInBitmap(int x, int y, TBitmap* picture, uint32_t duration) {
    const int saved = adv_mode;
    adv_mode = Busy;
    const uint32_t n = vesk::present::MapFadeDuration(duration);
    TBitmap empty;
    TBitmap& glyph = picture ? *picture : empty;
    glyph.SetPixelFormat(pf24bit);
    const int w = glyph.Width(), h = glyph.Height();
    const TRect target = vesk::present::RectAt(x, y, w, h);
    auto screen = std::make_unique<TBitmap>(w, h);
    screen->SetPixelFormat(pf24bit);
    screen->Canvas()->CopyRect(Rect(0, 0, w, h), *Image2->Canvas(), target);
    auto frame = std::make_unique<TBitmap>(w, h);
    frame->SetPixelFormat(pf24bit);
    FadeBitmaps[0] = screen.get();
    FadeBitmaps[2] = frame.get();
    const uint32_t start = timeGetTime();
    const uint32_t step = 65536 / n;
    for (;;) {
        uint32_t a = vesk::present::FadeRatio(timeGetTime() - start, step);
        if (SkipKeyHeld()) a = 65536;
        vesk::present::GlyphFadeFrame(*screen, glyph, *frame, a);
        Image2->Canvas()->CopyRect(target, *frame->Canvas(), Rect(0, 0, w, h));
        RepaintNow();
        if (a >= 65536) break;
        vesk::present::AfterFrame(a);
    }
    RepaintNow();
    FadeBitmaps[0] = FadeBitmaps[2] = nullptr;
    adv_mode = saved;
    return saved;
}
