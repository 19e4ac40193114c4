// Free text: "btext" into the back buffer, and the at-once form of a "telo" caption on the screen.
#include "engine/core/mainwindow.h"
#include "engine/present/message.h"
#include "platform/ui/image.h"

namespace {

void DrawTextLines(TForm1& form, TImage* image, int x, int y, const char* text) {
    const std::string bytes = vesk::text::FirstPageBytes(text);
    if (bytes.empty()) return;
    TCanvas* canvas = image->Canvas();
    form.SetMessageFont(canvas, form.bgtextcolor);
    for (const std::string& line : vesk::text::SplitLines(bytes)) {
        canvas->TextOut(x, y, line);
        y += vesk::text::kTextHeight;
    }
    image->Invalidate();
}

}  // namespace

void TForm1::DrawBackText(int x, int y, const char* text) { DrawTextLines(*this, Image1, x, y, text); }

void TForm1::DrawScreenText(int x, int y, const char* text) { DrawTextLines(*this, Image2, x, y, text); }
