// The script's picture and drawing commands: backgrounds, free pictures, characters, the frame,
// fill, flip and fade on the back buffer, and the graphics commands on the screen.
#include <cctype>
#include <cstring>
#include <string>

#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"

namespace vesk::present {

// Strips a trailing ":number" from file and returns the number in t, or leaves both alone with t
// at 0. For example, "bg.bmp:50" becomes "bg.bmp" with t 50, and "bg.bmp:-20" gives t -20. The
// name is cut only once every character after the colon has proved to be a digit.
void SplitTranslucency(std::string& file, int& t) {
    t = 0;
    const size_t colon = file.rfind(':');
    if (colon == std::string::npos) return;
    size_t i = colon + 1;
    bool negative = false;
    // One leading sign is allowed. Only '-' makes the value negative; '+' is skipped.
    if (i < file.size() && (file[i] == '-' || file[i] == '+')) negative = file[i++] == '-';
    int64_t value = 0;
    for (; i < file.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(file[i]);
        if (!std::isdigit(b)) return;  // not a number: the ':' belongs to the name (a drive letter)
        // Digits stop adding once the value reaches 1000, so it cannot overflow. For example,
        // "x:99999" goes 9, 99, 999, 9999, then stays at 9999.
        if (value < 1000) value = value * 10 + (b - '0');
    }
    file.resize(colon);
    value = negative ? -value : value;
    t = static_cast<int>(value);
}

}  // namespace vesk::present

namespace {

// Empties a character buffer in place by writing the terminator at its first byte. The buffer must
// exist and be writable.
void Forget(char* field) { field[0] = 0; }

// The screen canvas as the circle and ellipse commands draw on it: the graphic colours, a solid
// one-pixel pen, and a filled or hollow inside.
TCanvas* EllipseCanvas(TImage* screen, int brushColour, int penColour, int fill) {
    TCanvas* canvas = screen->Canvas();
    canvas->Brush.Color = brushColour;
    canvas->Pen.Color = penColour;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Width = 1;
    canvas->Brush.Style = fill == 0 ? bsClear : bsSolid;
    return canvas;
}

}  // namespace

// With no comma, the whole argument is the file name and x and y stay -1. With a comma,
// ParseTextPosition reads the position and returns the rest as the name. A null result fails the
// command before anything is drawn.
bool TForm1::SplitPicturePosition(const char* argument, int& x, int& y, std::string& file) {
    x = y = -1;
    if (!std::strchr(argument, ',')) {
        file = argument;
        return true;
    }
    const char* rest = ParseTextPosition(argument, x, y);
    if (!rest) return false;
    file = rest;
    return true;
}

void TForm1::CmdFlip(CommandStep&) {
    FlipBackBuffer();
    message_exist = 0;
}

void TForm1::CmdFade(CommandStep& step) {
    message_exist = 0;
    CrossFade(static_cast<uint32_t>(step.number));
}

// Clearing chara matters because a later save records it and ResumeSavedGame redraws any non-empty
// chara. The frame is drawn last, over the new picture.
void TForm1::CmdPic(CommandStep& step) {
    LoadPicture(step.arg);
    CharaCount = 0;
    Forget(chara);
    StepNextLine(step);
    DrawFrame();
}

void TForm1::CmdBpic(CommandStep& step) {
    int x, y;
    std::string file;
    if (!SplitPicturePosition(step.arg, x, y, file)) return;
    int t = 0;
    vesk::present::SplitTranslucency(file, t);
    // The frame comes off before drawing and goes back afterwards, so it stays on top of the new
    // picture. This happens only when FRAME says it is shown.
    const bool framed = FRAME == 1;
    if (framed) RemoveFrame();
    DrawKeyedPicture(x, y, t, file.c_str());
    if (framed) DrawFrame();
}

void TForm1::CmdBpicture(CommandStep& step) {
    int x, y;
    std::string file;
    if (!SplitPicturePosition(step.arg, x, y, file)) return;
    const bool framed = FRAME == 1;
    if (framed) RemoveFrame();
    DrawPicture(x, y, file.c_str());
    if (framed) DrawFrame();
}

void TForm1::CmdFrame(CommandStep& step) {
    StepNextLine(step);
    DrawFrame();
}

// The fill covers the frame and the characters, so their records are reset too. Otherwise a later
// RemoveFrame or save would act on things no longer there.
void TForm1::CmdFill(CommandStep& step) {
    FillBackBuffer(step.color);
    CharaCount = 0;
    Forget(chara);
    FRAME = 0;
}

// Unlike CmdPic, this leaves the frame off and does not advance the line.
void TForm1::CmdPicture(CommandStep& step) {
    LoadPicture(step.arg);
    FRAME = 0;
    CharaCount = 0;
    Forget(chara);
}

void TForm1::CmdChara(CommandStep& step) {
    if (FRAME == 1) {
        RemoveFrame();
        ShowCharacters(step.arg);
        DrawFrame();
    } else {
        ShowCharacters(step.arg);
    }
}

void TForm1::CmdGdot(CommandStep& step) {
    // Graphics commands draw straight onto Image2. Invalidate makes the change repaint.
    Image2->Canvas()->SetPixel(step.values[0], step.values[1], graphicpencolor);
    Image2->Invalidate();
}

void TForm1::CmdGline(CommandStep& step) {
    TCanvas* canvas = Image2->Canvas();
    canvas->Pen.Color = graphicpencolor;
    canvas->MoveTo(step.values[0], step.values[1]);
    canvas->LineTo(step.values[2], step.values[3]);
    Image2->Invalidate();
}

void TForm1::CmdGsquare(CommandStep& step) {
    TCanvas* canvas = Image2->Canvas();
    canvas->Brush.Color = graphicbrushcolor;
    canvas->Pen.Color = graphicpencolor;
    canvas->Brush.Style = step.values[4] == 0 ? bsClear : bsSolid;
    canvas->Rectangle(step.values[0], step.values[1], step.values[2], step.values[3]);
    Image2->Invalidate();
}

void TForm1::CmdGcircle(CommandStep& step) {
    TCanvas* canvas = EllipseCanvas(Image2, graphicbrushcolor, graphicpencolor, step.values[3]);
    // in 64 bits, so a huge radius cannot wrap the box around
    const int64_t x = step.values[0], y = step.values[1], r = step.values[2];
    canvas->Ellipse(x - r, y - r, x + r, y + r);
    Image2->Invalidate();
}

void TForm1::CmdGellipse(CommandStep& step) {
    TCanvas* canvas = EllipseCanvas(Image2, graphicbrushcolor, graphicpencolor, step.values[4]);
    canvas->Ellipse(step.values[0], step.values[1], step.values[2], step.values[3]);
    Image2->Invalidate();
}

// CmdPic followed by a cross-fade of 1000, so the frame is already on the buffer when it fades in.
void TForm1::CmdP(CommandStep& step) {
    LoadPicture(step.arg);
    StepNextLine(step);
    DrawFrame();
    CharaCount = 0;
    Forget(chara);
    message_exist = 0;
    CrossFade(1000);
}
