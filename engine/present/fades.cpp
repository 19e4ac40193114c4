// Cross-fade of the screen into the back buffer and the fade-in of one glyph picture. Both are
// loops inside the calling handler: each frame is computed from the clock, the skip keys are
// polled live, and no other message is let in.
#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/core/mainwindow.h"
#include "engine/present/fadehooks.h"
#include "engine/present/pixelwork.h"
#include "platform/base/clock.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/ui/keys.h"

using vesk::kStageHeight;
using vesk::kStageWidth;

namespace vesk::present {

namespace {
FadeFrameObserver g_frameObserver;

// One row of the cross-fade, exact to (f x (65536 - a) + t x a) >> 16; see CrossFadeFrame.
inline uint8_t BlendByte(uint8_t f, uint8_t t, int16_t w, bool carry) {
    const int32_t d = t - f;
    const int32_t high = (d * w) >> 16;  // floor, as the arithmetic shift of a signed product
    return static_cast<uint8_t>(f + high + (carry ? d : 0));
}

// The row loops: with the carry the sum is f + d + floor(d x w / 65536), and f + d is t, so each
// byte is its base (t or f) plus one signed high multiply.
#if defined(__SSE2__)
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#define VESK_HAVE_AVX2_ROW 1
__attribute__((target("avx2"))) void BlendRowAvx2(const uint8_t* f, const uint8_t* t, uint8_t* o, size_t bytes,
                                                  int16_t w, bool carry) {
    // unpack and pack both work within each 128-bit half, so the byte order comes out unchanged
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weight = _mm256_set1_epi16(w);
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i fv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + i));
        const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        const __m256i f0 = _mm256_unpacklo_epi8(fv, zero), f1 = _mm256_unpackhi_epi8(fv, zero);
        const __m256i t0 = _mm256_unpacklo_epi8(tv, zero), t1 = _mm256_unpackhi_epi8(tv, zero);
        const __m256i r0 = _mm256_add_epi16(carry ? t0 : f0, _mm256_mulhi_epi16(_mm256_sub_epi16(t0, f0), weight));
        const __m256i r1 = _mm256_add_epi16(carry ? t1 : f1, _mm256_mulhi_epi16(_mm256_sub_epi16(t1, f1), weight));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i), _mm256_packus_epi16(r0, r1));
    }
    for (; i < bytes; ++i) o[i] = BlendByte(f[i], t[i], w, carry);
}

#define VESK_HAVE_AVX512_ROW 1
__attribute__((target("avx512f,avx512bw"))) void BlendRowAvx512(const uint8_t* f, const uint8_t* t, uint8_t* o,
                                                                size_t bytes, int16_t w, bool carry) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i weight = _mm512_set1_epi16(w);
    auto blend = [&](__m512i fv, __m512i tv) __attribute__((target("avx512f,avx512bw"))) {
        const __m512i f0 = _mm512_unpacklo_epi8(fv, zero), f1 = _mm512_unpackhi_epi8(fv, zero);
        const __m512i t0 = _mm512_unpacklo_epi8(tv, zero), t1 = _mm512_unpackhi_epi8(tv, zero);
        const __m512i r0 = _mm512_add_epi16(carry ? t0 : f0, _mm512_mulhi_epi16(_mm512_sub_epi16(t0, f0), weight));
        const __m512i r1 = _mm512_add_epi16(carry ? t1 : f1, _mm512_mulhi_epi16(_mm512_sub_epi16(t1, f1), weight));
        return _mm512_packus_epi16(r0, r1);
    };
    size_t i = 0;
    for (; i + 64 <= bytes; i += 64) _mm512_storeu_si512(o + i, blend(_mm512_loadu_si512(f + i), _mm512_loadu_si512(t + i)));
    if (i < bytes) {
        const __mmask64 tail = (__mmask64{1} << (bytes - i)) - 1;  // fewer than 64
        _mm512_mask_storeu_epi8(o + i, tail, blend(_mm512_maskz_loadu_epi8(tail, f + i), _mm512_maskz_loadu_epi8(tail, t + i)));
    }
}
#endif

void BlendRowSse2(const uint8_t* f, const uint8_t* t, uint8_t* o, size_t bytes, int16_t w, bool carry) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(w);
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i fv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
        const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i f0 = _mm_unpacklo_epi8(fv, zero), f1 = _mm_unpackhi_epi8(fv, zero);
        const __m128i t0 = _mm_unpacklo_epi8(tv, zero), t1 = _mm_unpackhi_epi8(tv, zero);
        const __m128i r0 = _mm_add_epi16(carry ? t0 : f0, _mm_mulhi_epi16(_mm_sub_epi16(t0, f0), weight));
        const __m128i r1 = _mm_add_epi16(carry ? t1 : f1, _mm_mulhi_epi16(_mm_sub_epi16(t1, f1), weight));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(r0, r1));
    }
    for (; i < bytes; ++i) o[i] = BlendByte(f[i], t[i], w, carry);
}

using RowBlend = void (*)(const uint8_t* f, const uint8_t* t, uint8_t* o, size_t bytes, int16_t w, bool carry);

RowBlend BlendRowFor(VectorUnits units) {
#if defined(VESK_HAVE_AVX512_ROW)
    if (units == VectorUnits::kMasks) return BlendRowAvx512;
#endif
#if defined(VESK_HAVE_AVX2_ROW)
    if (units != VectorUnits::kBase) return BlendRowAvx2;
#endif
    return BlendRowSse2;
}
#else
void BlendRowPlain(const uint8_t* f, const uint8_t* t, uint8_t* o, size_t bytes, int16_t w, bool carry) {
    for (size_t i = 0; i < bytes; ++i) o[i] = BlendByte(f[i], t[i], w, carry);
}
using RowBlend = decltype(&BlendRowPlain);
RowBlend BlendRowFor(VectorUnits) { return BlendRowPlain; }
#endif

// Frames come at most once a display refresh, and only when the ratio has moved far enough for a
// channel to show another value; between them the loop sleeps and reads the skip keys at least
// this often.
constexpr uint32_t kFramePeriodMs = 16;
constexpr uint32_t kKeyPollMs = 10;
constexpr uint32_t kVisibleRatioStep = 65536 / 255 + 1;

// Milliseconds into the fade at which its ratio first reaches target; for 65536 the last frame.
uint32_t ElapsedForRatio(uint32_t target, uint32_t step) {
    return (std::min<uint32_t>(target, 65536) + step - 1) / step;
}

// After the frame at ratio a: sleeps until the next frame worth drawing, never past the fade's
// last frame, and returns early when a skip key goes down. Tests watching the frames take the
// pause's place.
template <class SkipHeld>
void AfterFrame(uint32_t start, uint32_t step, uint32_t a, const SkipHeld& skipHeld) {
    if (g_frameObserver) {
        g_frameObserver(a);
        return;
    }
    const uint32_t now = timeGetTime() - start;
    const uint32_t next = std::min(std::max(now + kFramePeriodMs, ElapsedForRatio(a + kVisibleRatioStep, step)),
                                   ElapsedForRatio(65536, step));
    for (uint32_t e = now; e < next; e = timeGetTime() - start) {
        SleepUntil(start + std::min(next, e + kKeyPollMs));
        if (skipHeld()) return;
    }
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

uint32_t FadeLastFrameMs(uint32_t duration) { return ElapsedForRatio(65536, 65536 / MapFadeDuration(duration)); }

void FitToArea(const TBitmap& picture, TBitmap& out) {
    out.SetSize(kStageWidth, kStageHeight);
    out.SetPixelFormat(pf24bit);
    // out may hold an earlier picture: every byte is written, the copied part or white
    const int rows = std::min(picture.Height(), kStageHeight);
    const size_t copied = static_cast<size_t>(std::clamp(picture.Width(), 0, kStageWidth)) * 3;
    const size_t row = static_cast<size_t>(kStageWidth) * 3;
    for (int y = 0; y < kStageHeight; ++y) {
        uint8_t* o = out.ScanLine(y);
        const size_t kept = y < rows ? copied : 0;
        if (kept) std::memcpy(o, picture.ScanLine(y), kept);
        std::memset(o + kept, 0xFF, row - kept);
    }
}

void CrossFadeFrameWith(VectorUnits units, const TBitmap& from, const TBitmap& to, TBitmap& out, uint32_t a) {
    if (a > 65536) a = 65536;
    const int h = std::min({from.Height(), to.Height(), out.Height()});
    const size_t bytes = static_cast<size_t>(std::min({from.Width(), to.Width(), out.Width()})) * 3;
    if (a == 0 || a == 65536) {
        const TBitmap& whole = a == 0 ? from : to;
        for (int y = 0; y < h; ++y) std::memcpy(out.ScanLine(y), whole.ScanLine(y), bytes);
        return;
    }
    // (f x (65536 - a) + t x a) >> 16 equals f + floor((t - f) x a / 65536), since f x 65536 is a
    // whole multiple. With w the 16-bit pattern of a read as signed (a - 65536 when a >= 32768),
    // floor(d x a / 65536) = floor(d x w / 65536) (+ d when a >= 32768): a 16-bit high multiply,
    // which the compiler runs eight or more lanes wide.
    const int16_t w = static_cast<int16_t>(static_cast<uint16_t>(a));
    const bool carry = a >= 32768;
    const RowBlend blend = BlendRowFor(VectorUnitsAvailable(units) ? units : VectorUnits::kBase);
    for (int y = 0; y < h; ++y) blend(from.ScanLine(y), to.ScanLine(y), out.ScanLine(y), bytes, w, carry);
}

void CrossFadeFrame(const TBitmap& from, const TBitmap& to, TBitmap& out, uint32_t a) {
    CrossFadeFrameWith(BestVectorUnits(), from, to, out, a);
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

// A tap between two polls counts as well: a loop that lets messages through (a movie) is given it.
bool TForm1::SkipKeyHeld() {
    // A pending quit ends a typed line, a fade or a wait as a held skip key does.
    if (Application->Terminated()) return true;
    return AnyAsyncKeyDown({VK_SHIFT, VK_SPACE, VK_RETURN, VK_MBUTTON});
}

void TForm1::CrossFade(uint32_t duration) {
    const int saved = adv_mode;
    adv_mode = Busy;
    const uint32_t n = vesk::present::MapFadeDuration(duration);
    message_exist = 0;
    TBitmap* from = &CrossFadeFrom;
    TBitmap* to = &CrossFadeTo;
    vesk::present::FitToArea(*Image2->Picture(), *from);
    vesk::present::FitToArea(*Image1->Picture(), *to);
    // each frame is built straight in the screen's bitmap, so putting it on the screen copies nothing
    TBitmap& frame = *Image2->Picture();
    frame.SetSize(kStageWidth, kStageHeight);
    frame.SetPixelFormat(pf24bit);
    FadeBitmaps[0] = from;
    FadeBitmaps[1] = to;
    FadeBitmaps[2] = &frame;
    const uint32_t start = timeGetTime();
    const uint32_t step = 65536 / n;
    bool showsBackBuffer = false;
    for (;;) {
        const uint32_t a = vesk::present::FadeRatio(timeGetTime() - start, step);
        if (SkipKeyHeld()) break;
        vesk::present::CrossFadeFrame(*from, *to, frame, a);
        RepaintNow();
        if (a >= 65536) {
            showsBackBuffer = true;
            break;
        }
        vesk::present::AfterFrame(start, step, a, [] { return SkipKeyHeld(); });
    }
    Image2->Assign(*to);
    // The last frame is the back buffer already; painting it again would only lengthen the fade.
    if (!showsBackBuffer) RepaintNow();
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
    TBitmap* screen = &GlyphFadeCell;
    TBitmap* frame = &GlyphFadeBuilt;
    for (TBitmap* b : {screen, frame}) {
        b->Reshape(w, h);
        const size_t bytes = static_cast<size_t>(b->RowBytes()) * static_cast<size_t>(b->Height());
        if (bytes > 0) std::memset(b->Bits(), 0xFF, bytes);
        b->SetPixelFormat(pf24bit);
    }
    screen->Canvas()->CopyRect(Rect(0, 0, w, h), *Image2->Canvas(), target);
    FadeBitmaps[0] = screen;
    FadeBitmaps[2] = frame;
    const uint32_t start = timeGetTime();
    const uint32_t step = 65536 / n;
    for (;;) {
        uint32_t a = vesk::present::FadeRatio(timeGetTime() - start, step);
        if (SkipKeyHeld()) a = 65536;
        vesk::present::GlyphFadeFrame(*screen, glyph, *frame, a);
        Image2->Canvas()->CopyRect(target, *frame->Canvas(), Rect(0, 0, w, h));
        // only the glyph's cell changed: painting the whole screen would cost more than the frame
        Image2->RepaintArea(target);
        if (a >= 65536) break;
        vesk::present::AfterFrame(start, step, a, [] { return SkipKeyHeld(); });
    }
    FadeBitmaps[0] = FadeBitmaps[2] = nullptr;
    adv_mode = saved;
    return saved;
}
