// The choice list: laid out like a message page, drawn over a saved copy of the message window,
// one item highlighted at a time.
#include <cstdlib>

#include "engine/core/mainwindow.h"
#include "engine/present/message.h"
#include "platform/ui/image.h"

// Lays the choices out like a message page and keeps that page. Each line becomes an item, the
// list is drawn with none highlighted, and the selection wait icon appears.
void TForm1::LayoutSelectionList(const char* text) {
    SetMessageFont(Image2->Canvas(), selectcolor);
    const vesk::text::PageLayout layout = vesk::text::LayoutPage(text ? text : "", 0, MESSAGELINE, MESSAGEMOJISUU);
    StoreText(select_text, layout.page.c_str());
    // The item count is the line count of the laid-out page.
    select_number = static_cast<int>(vesk::text::SplitLines(select_text).size());
    DrawSelectionList(0);
    wait_bmp = WaitIconSelect;
    ShowWaitIcon();
}

void TForm1::DrawSelectionList(int n) {
    const std::string text = vesk::text::FirstPageBytes(select_text);
    TCanvas* screen = Image2->Canvas();
    // The previous list's saved window goes back first, so a redraw never stacks lines or
    // highlights.
    if (SelectLinesDrawn != 0) {
        screen->Draw(MESSAGEX, MESSAGEY, *SelectBackground);
        SelectLinesDrawn = 0;
    }
    Image2->Invalidate();
    if (text.empty()) return;
    // With no message on screen the list starts at the message window's top.
    if (message_exist == 0) select_y = MESSAGEY;
    SetMessageFont(screen, selectcolor);
    // The icon's pixels are put back first so that the saved window does not hold the icon.
    if (wait_mode != WaitIconOff) screen->Draw(WaitIconX, WaitIconY, *WaitIconBackground);
    const int height = vesk::text::kTextHeight * MESSAGELINE;
    // Saved after restoring and after removing the icon, so the copy holds the bare window.
    SelectBackground->SetSize(MESSAGEWIDTH, height);
    SelectBackground->Canvas()->CopyRect(Rect(0, 0, MESSAGEWIDTH, height), *screen,
                                         Rect(MESSAGEX, MESSAGEY, MESSAGEX + MESSAGEWIDTH, MESSAGEY + height));
    int offset = 0;
    for (const std::string& line : vesk::text::SplitLines(text)) {
        ++SelectLinesDrawn;
        // n counts items from 1, so 0 highlights none.
        if (SelectLinesDrawn == n) {
            screen->Font.Color = selecttextcolor;
            screen->Brush.Color = selectbackcolor;
            screen->Brush.Style = bsSolid;
        } else {
            screen->Font.Color = selectcolor;
            screen->Brush.Style = bsClear;
        }
        // Lines below the screen are clipped by the canvas.
        screen->TextOut(select_x, select_y + offset, line);
        offset += vesk::text::kTextHeight;
    }
    screen->Brush.Style = bsClear;
}

void TForm1::HighlightSelection(int n) {
    // Zero closes the list: the cleared text redraws as the restored window only, and the game
    // becomes ready.
    if (n == 0) {
        HideWaitIcon();
        select_number = 0;
        select_text[0] = 0;
        DrawSelectionList(0);
        adv_mode = Ready;
        return;
    }
    // Choosing the highlighted item again skips the redraw.
    if (n == select_now) return;
    DrawSelectionList(n);
    select_now = n;
}

int TForm1::SelectionLineHeight() const { return std::abs(Image2->Canvas()->Font.Height); }

int TForm1::SelectionItemAt(int X, int Y) const {
    const int h = SelectionLineHeight();
    // A zero font height would divide by zero; it finds no item.
    if (h == 0) return 0;
    const bool inside =
        X > select_x && X < MESSAGEX + MESSAGEWIDTH && Y > select_y &&
        static_cast<int64_t>(Y) < static_cast<int64_t>(select_y) + static_cast<int64_t>(h) * select_number;
    // Bounds are strict. With select_y 300 and a height of 20, Y 345 gives 45 / 20 + 1 = item 3.
    return inside ? (Y - select_y) / h + 1 : 0;
}
