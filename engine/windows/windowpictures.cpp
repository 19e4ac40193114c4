/*
 * Paints the engine windows' fixed pictures straight onto a canvas with rectangles, lines and an
 * ellipse, with no image files. Each function stands alone.
 */
#include "engine/windows/windowpictures.h"

#include <cstdint>

namespace vesk::windows {

void DrawSaveLoadPicture(TImage& image) {
    TCanvas* canvas = image.Canvas();
    canvas->Brush.Color = static_cast<TColor>(0xF0E8E0);
    canvas->Pen.Color = clBlack;
    canvas->Rectangle(0, 0, 150, 150);
    canvas->Brush.Color = static_cast<TColor>(0x804020);
    canvas->Rectangle(30, 30, 120, 120);
    canvas->Brush.Color = static_cast<TColor>(0xE0E0E0);
    canvas->Rectangle(48, 30, 102, 62);
    canvas->Brush.Color = clWhite;
    canvas->Rectangle(44, 80, 106, 120);
}

void DrawTitleArt(TBitmap& picture) {
    picture.SetSize(205, 203);
    picture.SetPixelFormat(pf24bit);
    TCanvas* canvas = picture.Canvas();
    // Row y gets shade 255 - y/2, so it runs from 255 at row 0 down to 154 at row 202. Red is half
    // the shade and green three quarters of it, so row 0 is (127, 191, 255).
    for (int y = 0; y < 203; ++y) {
        const auto shade = static_cast<uint8_t>(255 - y / 2);
        canvas->Pen.Color = RGBColor(static_cast<uint8_t>(shade / 2), static_cast<uint8_t>(shade * 3 / 4), shade);
        canvas->MoveTo(0, y);
        canvas->LineTo(205, y);
    }
    canvas->Pen.Color = static_cast<TColor>(0x206020);
    canvas->Brush.Color = static_cast<TColor>(0x30A040);
    canvas->Ellipse(-60, 140, 265, 330);
}

}  // namespace vesk::windows
