// Script lines and command arguments as pure functions over the zero-terminated script text.
// Positions are byte offsets into that text (kNoOffset = none), never pointers, so they stay valid
// while messages are processed (scriptlines.cpp, no window). TForm1's methods of the same names
// (script.cpp) call these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/expressions.h"

namespace vesk {

constexpr size_t kArgumentSize = 2048;  // the interpreter step's argument buffer
constexpr size_t kTextBlockSteps = 2047;

// ---- lines and labels --------------------------------------------------------------------------
// Start of the line after pos, or the terminating zero (never passed).
size_t NextLineStart(const char* text, size_t pos);
// pos itself when it stands on '#' or the end, else the next label line or the end.
size_t NextLabelLine(const char* text, size_t pos);
// Blanks/tabs, '[', keyword (exact, case-sensitive), ']': the offset just behind ']', else kNoOffset.
size_t MatchCommandTag(const char* text, size_t pos, const char* keyword);
// The first words of label and at p are equal (words end at zero, tab, LF, CR, blank, '/').
bool MatchLabelName(const char* label, const char* p);
// Offset of the first line whose first byte is '#' and whose first word is the label, or kNoOffset.
size_t FindLabel(const char* text, const char* label);

// ---- argument forms ----------------------------------------------------------------------------
// Blanks and tabs dropped, ends at zero, LF, CR or "//"; bounded by dstSize, cut at a character.
void CopyCompactArgument(const char* src, char* dst, size_t dstSize);
// Leading blanks and tabs skipped, then everything up to zero, LF or CR.
void CopyLineArgument(const char* src, char* dst, size_t dstSize);
// A text block from src: following lines joined until one begins with '#', '/' or '['; escapes
// "\n", "%s" (scene without its '#'), "%v" and "$name$" expanded. Stops after kTextBlockSteps
// steps or when dst is full.
void CollectScriptText(const char* src, char* dst, size_t dstSize, const char* scene, VariableContext& ctx);

// ---- values ------------------------------------------------------------------------------------
// n comma-separated expressions, left to right. When a comma is missing, that value takes the
// rest of the text and the later ones are 0.
void ParseValueList(const char* text, int32_t* out, int n, VariableContext& ctx);
// x and y as plain numbers; the offset (from text) behind the second comma, or kNoOffset.
size_t ParseTextPosition(const char* text, int32_t& x, int32_t& y);
// "r,g,b" expressions or "RRGGBB" hexadecimal: red + green * 256 + blue * 65536.
int32_t ParseColor(const char* text, VariableContext& ctx);

}  // namespace vesk
