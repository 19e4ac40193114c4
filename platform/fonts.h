// The font faces the games name, mapped onto the Japanese fonts of a Linux desktop.
#pragma once

#include <string>

namespace vesk::fonts {

// Registers the substitutes of the games' font faces (the fixed-pitch and the proportional
// Gothic face) with Qt. Safe to call often; only the first call does the work. When the
// substitute fonts are not installed it says so once on standard error and Qt's fallback is used.
void RegisterFontSubstitutions();

// True when the face (Shift-JIS bytes) is the fixed-pitch Gothic face, whose glyphs the engine
// places on a fixed grid: a double-byte character one cell (the pixel height) wide, a single-byte
// character half a cell rounded up.
bool IsFixedPitchFace(const std::string& sjisFace);

// Advance of one character of the fixed-pitch face at the given pixel height.
inline int FixedPitchAdvance(bool doubleByte, int pixelHeight) {
    return doubleByte ? pixelHeight : (pixelHeight + 1) / 2;
}

}  // namespace vesk::fonts
