// The picture components of the main window, its work bitmaps, and the built-in pictures (the
// four wait icons and the closing picture), drawn here at start.
#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"

namespace {

// Each wait icon is a square bitmap of this side, and its picture component is made the same size.
constexpr int kIconSize = 32;
constexpr int kClosingWidth = 322;
constexpr int kClosingHeight = 229;

// Places a new picture component on parent at the given bounds, shown or hidden.
TImage* NewImage(TControl* parent, int left, int top, int width, int height, bool visible) {
    auto* image = new TImage(parent);
    image->SetBounds(left, top, width, height);
    image->SetVisible(visible);
    return image;
}

// Sets a solid one-pixel pen and a solid brush, so the next filled shape gets a pen-coloured
// outline and a brush-coloured fill; the icon drawers call it before each such shape.
void Outline(TCanvas& c, TColor pen, TColor brush) {
    c.Pen.Color = pen;
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    c.Brush.Color = brush;
    c.Brush.Style = bsSolid;
}

// A downward triangle: more text follows.
void DrawNextIcon(TBitmap& b) {
    TCanvas& c = *b.Canvas();
    // Twelve rows, each 2 pixels shorter than the one before: row 0 spans x 4 to 28 at y 10, and
    // row 11 spans x 15 to 17 at y 21. Row 0 takes the darker colour as a top rim.
    for (int r = 0; r < 12; ++r) {
        c.Pen.Color = r == 0 ? RGBColor(16, 32, 96) : RGBColor(64, 128, 255);
        c.MoveTo(4 + r, 10 + r);
        c.LineTo(28 - r, 10 + r);
    }
}

// A filled disc: the text ends here.
void DrawEndIcon(TBitmap& b) {
    TCanvas& c = *b.Canvas();
    Outline(c, RGBColor(96, 16, 16), RGBColor(255, 96, 64));
    c.Ellipse(6, 6, 26, 26);
    // A small light disc on the upper left of the big one; it is drawn after it so that it lies on
    // top.
    Outline(c, RGBColor(255, 224, 208), RGBColor(255, 224, 208));
    c.Ellipse(11, 10, 16, 15);
}

// A mouse body with its two buttons: waiting for a click.
void DrawMouseIcon(TBitmap& b) {
    TCanvas& c = *b.Canvas();
    Outline(c, RGBColor(32, 32, 32), RGBColor(200, 200, 208));
    c.Ellipse(8, 3, 24, 29);
    // A horizontal line at y 13 across the body and a vertical one from y 4 to 13 split the top
    // into two buttons; the green rectangle then marks the left one.
    c.Pen.Color = RGBColor(32, 32, 32);
    c.MoveTo(8, 13);
    c.LineTo(24, 13);
    c.MoveTo(16, 4);
    c.LineTo(16, 13);
    Outline(c, RGBColor(32, 32, 32), RGBColor(64, 160, 64));
    c.Rectangle(10, 7, 15, 12);
}

// A diamond: a choice is open.
void DrawSelectIcon(TBitmap& b) {
    TCanvas& c = *b.Canvas();
    for (int r = 0; r < 24; ++r) {
        // half rises from 0 to 11 and falls back to 0, so row r spans x 16 - half - 1 to 16 + half
        // + 1: r 0 gives x 15 to 17, and r 11 gives x 4 to 28.
        const int half = r < 12 ? r : 23 - r;
        c.Pen.Color = RGBColor(255, 176, 0);
        c.MoveTo(16 - half - 1, 4 + r);
        c.LineTo(16 + half + 1, 4 + r);
    }
}

// The closing picture: a night-blue gradient with rings and a horizon.
void DrawClosingPicture(TBitmap& b) {
    TCanvas& c = *b.Canvas();
    for (int y = 0; y < b.Height(); ++y) {
        // Each channel rises with y and stays within a byte: at the last row, y 228, the colour is
        // (36, 57, 184).
        c.Pen.Color = RGBColor(static_cast<uint8_t>(8 + y / 8), static_cast<uint8_t>(12 + y / 5),
                               static_cast<uint8_t>(48 + y * 3 / 5));
        c.MoveTo(0, y);
        c.LineTo(b.Width(), y);
    }
    // A clear brush draws the rings as outlines over the gradient; the brush is set back to solid
    // at the end.
    c.Brush.Style = bsClear;
    c.Pen.Style = psSolid;
    for (int i = 0; i < 4; ++i) {
        c.Pen.Color = RGBColor(static_cast<uint8_t>(120 + 40 * i), static_cast<uint8_t>(140 + 30 * i), 255);
        // Four rings around (161, 100): ring 0 spans x 111 to 211 and y 50 to 150, and each next
        // ring is 18 wider and 10 taller on every side.
        c.Ellipse(111 - 18 * i, 50 - 10 * i, 211 + 18 * i, 150 + 10 * i);
    }
    c.Pen.Color = RGBColor(255, 240, 200);
    c.MoveTo(20, 190);
    c.LineTo(302, 190);
    c.Brush.Style = bsSolid;
}

TImage* NewIconImage(TControl* parent, void (*draw)(TBitmap&)) {
    TImage* image = NewImage(parent, 0, 0, kIconSize, kIconSize, false);
    TBitmap picture(kIconSize, kIconSize);  // white, the transparent colour of icons
    picture.SetPixelFormat(pf24bit);
    // draw paints the white bitmap before it is assigned, so each icon is built once here at
    // start.
    draw(picture);
    image->Assign(picture);
    return image;
}

}  // namespace

void TForm1::CreateImageComponents() {
    // Image1 stays hidden and is the back buffer that the drawing code works into; Image2 is the
    // visible picture that receives the mouse handlers.
    Image1 = NewImage(this, 0, 0, vesk::kStageWidth, vesk::kStageHeight, false);
    Image1->Picture()->SetSize(vesk::kStageWidth, vesk::kStageHeight);
    Image2 = NewImage(this, 0, 0, vesk::kStageWidth, vesk::kStageHeight, true);
    Image2->Picture()->SetSize(vesk::kStageWidth, vesk::kStageHeight);
    Image2->OnMouseDown = [this](int button, unsigned shift, int x, int y) { Image2MouseDown(button, shift, x, y); };
    Image2->OnMouseMove = [this](unsigned shift, int x, int y) { Image2MouseMove(shift, x, y); };
    Image_FONT = NewImage(this, 0, 0, 31, 31, false);
    Image_FONT->Picture()->SetSize(31, 31);
    Image_CLOSE = NewImage(this, 0, 0, kClosingWidth, kClosingHeight, false);
    TBitmap closing(kClosingWidth, kClosingHeight);
    DrawClosingPicture(closing);
    closing.SetPixelFormat(pf24bit);
    Image_CLOSE->Assign(closing);
    Image_WAIT_END = NewIconImage(this, DrawEndIcon);
    Image_WAIT_NEXT = NewIconImage(this, DrawNextIcon);
    Image_WAIT_SELECT = NewIconImage(this, DrawSelectIcon);
    Image_WAIT_MOUSE = NewIconImage(this, DrawMouseIcon);
    Image2->BringToFront();
}

void TForm1::CreateWorkBitmaps() {
    // Frees the bitmaps from any earlier call before the pointers below are replaced.
    FreeWorkBitmaps();
    SelectBackground = new TBitmap;
    WaitIconNext = new TBitmap;
    WaitIconEnd = new TBitmap;
    WaitIconMouse = new TBitmap;
    WaitIconSelect = new TBitmap;
    WaitIconBackground = new TBitmap;
    bMESSAAGE_BAK = new TBitmap;
    // Every CharaBackground entry gets its own bitmap, while FreeWorkBitmaps deletes entries 0 to
    // 2 only.
    for (TBitmap*& b : CharaBackground) b = new TBitmap;
    FrameBackground = new TBitmap;
    // the cross-fade's pictures take their memory now rather than at the first fade
    for (TBitmap* b : {&CrossFadeFrom, &CrossFadeTo}) {
        b->SetSize(vesk::kStageWidth, vesk::kStageHeight);
        b->SetPixelFormat(pf24bit);
    }
}

void TForm1::FreeWorkBitmaps() {
    // Each bitmap is deleted and its pointer set to null, so a second call deletes only null
    // pointers.
    for (TBitmap** b :
         {&SelectBackground, &WaitIconNext, &WaitIconEnd, &WaitIconMouse, &WaitIconSelect, &WaitIconBackground,
          &bMESSAAGE_BAK, &CharaBackground[0], &CharaBackground[1], &CharaBackground[2], &FrameBackground}) {
        delete *b;
        *b = nullptr;
    }
    wait_bmp = nullptr;
}
