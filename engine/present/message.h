// Text layout of the message window and the choice list, as pure functions over Shift-JIS bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/picture/fonts.h"

namespace vesk::text {

constexpr size_t kNoOffset = static_cast<size_t>(-1);
// Pages, drawn texts and choice lists hold at most this many bytes (a 1024-byte buffer).
constexpr size_t kPageBytes = 1023;
// Pixel height of the engine's drawn texts and the pitch of their lines.
constexpr int kTextHeight = 21;

struct PageLayout {
    std::string page;           // the lines, each ended by a line break except an unfinished last one
    bool ended = false;         // the end of the text was reached
    size_t second = kNoOffset;  // offset of the page's second line in the text, or none
};

// Lays out at most maxLines lines of at most bytesPerLine bytes from text + start. A double-byte
// character is never split, so a line may hold bytesPerLine + 1 bytes; a line break right after
// a full line is absorbed; a lead byte before a line break or the end stands alone. The page
// never grows beyond kPageBytes: a page that would is cut before the line that does not fit.
PageLayout LayoutPage(const char* text, size_t start, int maxLines, int bytesPerLine);

// The lines of a text split at line breaks; a break at the very end adds no line.
std::vector<std::string> SplitLines(const std::string& text);

// Screen x offset of a typed glyph: column is the bytes before it on its line, singles the
// single-byte characters up to and including it, cell the double-byte advance.
inline int GlyphOffsetX(int column, int singles, int cell) { return vesk::fonts::FixedPitchX(column, singles, cell); }

// At most kPageBytes of text, cut at a character boundary.
std::string FirstPageBytes(const char* text);

}  // namespace vesk::text
