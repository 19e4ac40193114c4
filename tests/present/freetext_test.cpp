// Free text: "btext" into the back buffer, "telo" typed on the screen and drawn whole on a skip.
#include <gtest/gtest.h>

#include <string>

#include "present/message_fixture.h"

namespace vesk::test {
namespace {

// Fixture on top of TextTest with helpers that read rows of ink and clear both images.
class FreeText : public TextTest {
protected:
    // Rows of 21 pixels from y that hold a pixel of the colour.
    std::string InkedRows(const TBitmap& b, int x, int y, int rows, TColor colour) {
        // Builds one character per row: '#' if a band 200 pixels wide and 21 high holds any pixel
        // of the colour, '.' if not; for example, rows = 4 from y = 50 checks bands starting at
        // 50, 71, 92 and 113.
        std::string out;
        for (int r = 0; r < rows; ++r)
            out += CountColour(b, Rect(x, y + r * 21, x + 200, y + r * 21 + 21), colour) > 0 ? '#' : '.';
        return out;
    }
    void BlackImages() {
        // Clears the screen and the back buffer to black over 640 x 480, so any ink counted later
        // comes from the text under test.
        for (TBitmap* b : {&Screen(), &Back()}) {
            b->Canvas()->Brush.Color = clBlack;
            b->Canvas()->Brush.Style = bsSolid;
            b->Canvas()->FillRect(Rect(0, 0, 640, 480));
        }
    }
};

TEST_F(FreeText, BackTextGoesToTheBackBufferOnly) {
    BlackImages();
    form->bgtextcolor = clWhite;
    // Snapshot of the screen, to show that DrawBackText leaves it untouched.
    const std::string screen = Area(Screen(), 0, 0, 640, 480);
    form->DrawBackText(40, 50, "one\ntwo\nthree");
    EXPECT_EQ(InkedRows(Back(), 40, 50, 4, clWhite), "###.");
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), screen);
    // The empty middle line leaves a blank row, and the trailing newline adds no fourth row,
    // giving "#.#.".
    form->DrawBackText(40, 200, "one\n\nthree\n");
    EXPECT_EQ(InkedRows(Back(), 40, 200, 4, clWhite), "#.#.");
}

TEST_F(FreeText, NothingToDraw) {
    const std::string back = Area(Back(), 0, 0, 640, 480);
    form->DrawBackText(10, 10, nullptr);
    form->DrawBackText(10, 10, "");
    EXPECT_EQ(Area(Back(), 0, 0, 640, 480), back);
}

TEST_F(FreeText, CaptionTypedInTextColourOrDrawnWholeInBackTextColour) {
    BlackImages();
    form->textcolor = clWhite;
    form->bgtextcolor = 0x00FFFF;  // yellow
    Load("[telo]100,100,first\\nsecond\n");
    form->ExecuteScriptStep();
    EXPECT_EQ(InkedRows(Screen(), 100, 100, 3, clWhite), "##.");
    EXPECT_EQ(CountColour(Screen(), Rect(0, 0, 640, 480), 0x00FFFF), 0);
    EXPECT_EQ(form->adv_mode, Ready);

    BlackImages();
    // Holding Space during the step counts as a skip, so the caption is drawn whole in bgtextcolor
    // and not typed in white.
    vesk::keys::SetKeyDown(VK_SPACE, true);
    Load("[telo]100,100,first\\nsecond\n");
    form->ExecuteScriptStep();
    vesk::keys::SetKeyDown(VK_SPACE, false);
    EXPECT_EQ(InkedRows(Screen(), 100, 100, 3, 0x00FFFF), "##.");
    EXPECT_EQ(CountColour(Screen(), Rect(0, 0, 640, 480), clWhite), 0);
}

TEST_F(FreeText, CommandsWithoutTextDrawNothing) {
    const std::string back = Area(Back(), 0, 0, 640, 480);
    const std::string screen = Area(Screen(), 0, 0, 640, 480);
    Load("[btext]10,20\n[telo]10,20,\n[btext]\n");
    for (int i = 0; i < 3; ++i) form->ExecuteScriptStep();
    EXPECT_EQ(Area(Back(), 0, 0, 640, 480), back);
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), screen);
    // Position on the buffer's terminating zero: all three text-less commands were consumed
    // without drawing.
    EXPECT_EQ(form->ScriptBuffer[form->ScriptPos], 0);
}

}  // namespace
}  // namespace vesk::test
