// The small pictures the version box and the quit box show, drawn when the box is made.
#pragma once

#include "platform/picture/graphics.h"
#include "platform/ui/image.h"

namespace vesk::boxes {

// A pale panel with a dark outline and a disc: the program's mark (98 x 85) or the quit
// box's picture (60 x 52), each at its control's own size.
inline void DrawBoxPicture(TImage& image, TColor disc) {
    TCanvas* canvas = image.Canvas();
    const int w = image.Width(), h = image.Height();
    canvas->Brush.Color = static_cast<TColor>(0xF0E8E0);
    canvas->Pen.Color = clBlack;
    canvas->Rectangle(0, 0, w, h);
    canvas->Brush.Color = disc;
    canvas->Ellipse(w / 4, h / 4, w - w / 4, h - h / 4);
}

inline void DrawProgramIcon(TImage& image) { DrawBoxPicture(image, static_cast<TColor>(0xA06030)); }
inline void DrawQuitPicture(TImage& image) { DrawBoxPicture(image, static_cast<TColor>(0x3030C0)); }

}  // namespace vesk::boxes
