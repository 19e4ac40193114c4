// The pictures of the engine windows, drawn when the window is made: the SAVE/LOAD/URL window's
// mark and the title picture.
#pragma once

#include "platform/picture/graphics.h"
#include "platform/ui/image.h"

namespace vesk::windows {

// A pale square with an outline, a diskette-like shape in it (150 x 150).
void DrawSaveLoadPicture(TImage& image);

// The title art (205 x 203) without its texts: a sky gradient with a low hill.
void DrawTitleArt(TBitmap& picture);

}  // namespace vesk::windows
