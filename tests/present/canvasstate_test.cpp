// Commands leave pen, brush and font settings on the canvas they draw on; every path that fills
// the back buffer afterwards must fill it whole, whatever ran before it.
#include <cstring>
#include <functional>

#include "present/pictures_fixture.h"

namespace vesk::test {
namespace {

class CanvasStateTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        form->OnClose = [] {};  // the closing sequence's close request changes nothing here
    }
    // Pixels of the bitmap's 640 x 480 area that differ from the colour.
    static int OtherPixels(const TBitmap& b, TColor colour) {
        int other = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (b.Canvas()->GetPixel(x, y) != colour) ++other;
        return other;
    }
};

TEST_F(CanvasStateTest, EveryFillCoversTheBackBufferAfterAnyDrawingCommand) {
    const char* const stateCommands[] = {
        "[btext]10,10,ABC",    "[telo]10,10,ABC",       "[text]ABC",
        "[sel]left\\nright",   "[gsquare]10,10,50,50",  "[gsquare]10,10,50,50,1",
        "[gcircle]100,100,20", "[gellipse]10,10,90,50", "[gline]0,0,50,50",
        "[gdot]5,5",
    };
    struct FillPath {
        const char* name;
        TColor colour;
        std::function<void()> run;
    };
    const FillPath paths[] = {
        {"fill", RGBColor(0, 255, 0), [this] { Run("[fill]00ff00\n[flip]\n"); }},
        {"#MENU", clWhite,
         [this] {
             form->ScriptBuffer.clear();
             std::strcpy(form->JumpRequest, "#MENU");
             RunHandler([this] { form->Timer1Timer(); });
         }},
        {"scenario load", clWhite, [this] { RunHandler([this] { ASSERT_EQ(form->LoadScenario("next.zns"), 0); }); }},
        {"closing sequence", clWhite,
         [this] {
             form->EndingPicture[0] = 0;
             RunHandler([this] { form->RunEnding(); });
         }},
    };
    Write("next.zns", "[set]a=1\n");
    for (const char* command : stateCommands) {
        for (const FillPath& path : paths) {
            Run("[fill]ff0000\n[flip]\n" + std::string(command) + "\n");
            path.run();
            EXPECT_EQ(OtherPixels(Back(), path.colour), 0) << command << " then " << path.name << ": back buffer";
            EXPECT_EQ(OtherPixels(Screen(), path.colour), 0) << command << " then " << path.name << ": screen";
        }
    }
    EXPECT_TRUE(messages.empty());
}

// The canvas brush: a colour makes a clear brush solid again; a copy is a brush of its own.
TEST(Brush, SettingTheColourMakesAClearBrushSolid) {
    TBitmap b(4, 4);
    TCanvas& c = *b.Canvas();
    c.Brush.Style = bsClear;
    c.Brush.Color = clBlack;
    EXPECT_EQ(c.Brush.Style, bsSolid);
    c.FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(c.GetPixel(3, 3), clBlack);

    TBrush copy = c.Brush;
    copy.Style = bsClear;
    copy.Color = clWhite;
    EXPECT_EQ(copy.Style, bsSolid);
    EXPECT_EQ(c.Brush.Color, clBlack);
    c.Brush.Style = bsClear;
    c.Brush = copy;
    EXPECT_EQ(c.Brush.Style, bsSolid);
    EXPECT_EQ(c.Brush.Color, clWhite);
    // Setting the style after the colour keeps it, as "gsquare" relies on.
    c.Brush.Color = clWhite;
    c.Brush.Style = bsClear;
    c.FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(c.GetPixel(0, 0), clBlack);
    EXPECT_EQ(c.Brush.Style, bsClear);
}

}  // namespace
}  // namespace vesk::test
