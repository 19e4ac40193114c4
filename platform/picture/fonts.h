// The font faces the games name, mapped onto the Japanese fonts of a Linux desktop.
#pragma once

#include <string>

namespace vesk::fonts {

// Registers the substitutes of the games' font faces (the fixed-pitch and the proportional
// Gothic face) with Qt. Safe to call often; only the first call does the work. When the
// substitute fonts are not installed it says so once on standard error and Qt's fallback is used.
void RegisterFontSubstitutions();

// True when the face (Shift-JIS bytes) is the fixed-pitch Gothic face, whose glyphs the engine
// places on a fixed grid instead of the substitute's own advances.
bool IsFixedPitchFace(const std::string& sjisFace);

// x of a character of the fixed-pitch face from the start of its line: column is the bytes
// before it, singles the single-byte characters up to and including it, cell the double-byte
// advance. A single-byte character takes half a cell, and the half pixels are made up one per
// two single-byte characters, so at 21 pixels they stand 11 apart.
inline int FixedPitchX(int column, int singles, int cell) { return singles / 2 + (column * cell) / 2; }

}  // namespace vesk::fonts
