// The pixel arithmetic of pictures, characters, the frame and the fades, as pure functions on
// 24-bit bitmaps (testable without a window).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/stage.h"
#include "platform/picture/graphics.h"

namespace vesk::present {

// The rectangle of w x h at (left, top), its far edges kept inside the int range.
TRect RectAt(int64_t left, int64_t top, int w, int h);

// Keyed drawing of picture over work (both w x h): the colour of the picture's pixel (0, 0) is
// transparent, edge pixels are burnt in, t (0..100) is the translucency.
void KeyedBlend(TBitmap& work, const TBitmap& picture, int t);
// The same with the picture's top-left corner at (left, top) of target; what falls outside the
// target is left out (its key pixels still decide which pixels inside are edges).
void KeyedBlendAt(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t);
// The vector units the pixel loops can run on: base (SSE2 or plain), wide (AVX2) and masks
// (AVX-512 F, BW and VBMI2). The processor's best is used; tests try each one the processor has
// (one it lacks falls back to the base units).
enum class VectorUnits { kBase, kWide, kMasks };
bool VectorUnitsAvailable(VectorUnits units);
VectorUnits BestVectorUnits();
void KeyedBlendAtWith(VectorUnits units, TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t);

// Darkens target under the shadow picture placed with its top-left corner at (left, top):
// B := max(0, B + S - 255) per channel; what falls outside target is left out.
void BurnShadowAt(TBitmap& target, int64_t left, int64_t top, const TBitmap& shadow);

// Fade durations: 0 means 1000, above 65535 (a negative value included) means 65535.
uint32_t MapFadeDuration(uint32_t duration);
// The 16.16 ratio reached e ms into a fade of step s = 65536 / N; never above 65536.
uint32_t FadeRatio(uint32_t elapsed, uint32_t step);
// Milliseconds from a fade's start to its last frame, the first with the whole ratio.
uint32_t FadeLastFrameMs(uint32_t duration);

// out := a 24-bit copy of the picture at the stage size, cut at the right and bottom or extended
// with white; out's memory is reused when it has that size already.
void FitToArea(const TBitmap& picture, TBitmap& out);

// out := (from x (65536 - a) + to x a) >> 16 per channel; all three of the stage size.
void CrossFadeFrame(const TBitmap& from, const TBitmap& to, TBitmap& out, uint32_t a);
void CrossFadeFrameWith(VectorUnits units, const TBitmap& from, const TBitmap& to, TBitmap& out, uint32_t a);

// One frame of the glyph fade: key-coloured picture pixels keep the screen pixel, others blend
// from the screen to the picture. All three have the picture's size.
void GlyphFadeFrame(const TBitmap& screen, const TBitmap& picture, TBitmap& out, uint32_t a);

// Draws picture on target at (x, y), leaving out its pixels of the transparent colour.
void DrawTransparent(TBitmap& target, int x, int y, const TBitmap& picture, TColor transparent);

// The one to three character names of a "chara" argument.
std::vector<std::string> SplitCharacterNames(const std::string& argument);

// The centre lines of the slots for n names (n = 1..3); unused slots are 0.
void CharacterCentres(int n, int centres[3]);

// Splits 'file:n' of a keyed picture: the number is taken only when everything behind the last
// ':' is decimal digits, so a drive letter in the path stays part of the name.
void SplitTranslucency(std::string& file, int& t);

}  // namespace vesk::present
