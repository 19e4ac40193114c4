// A whole scene: a picture faded in, a Japanese message over several pages with a variable in
// it, a choice whose answer jumps to one of two labels, and the answer's message.
#include <gtest/gtest.h>

#include <string>

#include "present/message_fixture.h"

namespace vesk::test {
namespace {

// RunUntilWait ticks at most n times and stops once the mode leaves Ready or the script reaches
// its terminating 0, so a stuck script fails the test instead of hanging.
class Scene : public TextTest {
protected:
    void RunUntilWait(int n = 60) {
        for (int i = 0; i < n && form->adv_mode == Ready && form->ScriptBuffer[form->ScriptPos] != 0; ++i) Tick();
    }
};

const TColor kSky = RGBColor(40, 90, 160);

TEST_F(Scene, PicturePagesChoiceAndJump) {
    // A plain 640x480 picture in kSky is written as bg.bmp, so any pixel not covered by text or
    // the window must be kSky.
    TBitmap sky(640, 480);
    sky.Canvas()->Brush.Color = kSky;
    sky.Canvas()->FillRect(Rect(0, 0, 640, 480));
    const std::vector<uint8_t> bmp = sky.SaveToBytes();
    folder.Write("bg.bmp", std::string(bmp.begin(), bmp.end()));

    Load(Sjis(
        "#START\n"
        "[pic]bg.bmp\n"
        "[fade]100\n"
        "[set]hero=\"\xE5\xA4\xAA\xE9\x83\x8E\"\n"  // 太郎
        "[textwait]10\n"
        "[text]\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81$hero$"
        "\xE3\x81\x95\xE3\x82\x93\xE3\x80\x82\\n"  // こんにちは、$hero$さん。
        "2\\n3\\n4\\n5\\n6\\n7\\n8\n"
        "[text]\xE3\x81\xA9\xE3\x81\xA1\xE3\x82\x89\xE3\x81\xB8\xEF\xBC\x9F\n"  // どちらへ？
        "[sel]\xE5\xB7\xA6\\n\xE5\x8F\xB3\n"                                    // 左 / 右
        "[if]SELECT=1[go]#LEFT\n"
        "[go]#RIGHT\n"
        "#LEFT\n"
        "[set]went=1\n"
        "[text]\xE5\xB7\xA6\n"
        "[go]#END\n"
        "#RIGHT\n"
        "[set]went=2\n"
        "[text]\xE5\x8F\xB3\xE3\x81\xB8\xE8\xA1\x8C\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\n"  // 右へ行きました
        "#END\n"));
    // The eight-line text is longer than the six-line window, so the run stops on a page wait.
    RunUntilWait();
    ASSERT_EQ(form->adv_mode, PageWait);
    // The first 16 bytes cover the greeting and the name, which shows that $hero$ was replaced.
    EXPECT_EQ(std::string(form->MessageText).substr(0, 16),
              Sjis("\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81\xE5\xA4\xAA\xE9\x83\x8E"));
    EXPECT_EQ(ScreenPixel(5, 5), kSky);
    // The area starts at MESSAGEX 12 and MESSAGEY 348 and spans one 21-pixel line.
    EXPECT_GT(CountColour(Screen(), Rect(12, 348, 640, 369), clWhite), 50) << "first line typed";
    SavePng(Screen(), "scene_page1.png");

    // Each key or click moves one step: Return keeps a page wait, the click reaches TextWait, and
    // Space returns to Ready.
    Key(Qt::Key_Return);
    EXPECT_EQ(form->adv_mode, PageWait);
    Click(320, 240);
    EXPECT_EQ(form->adv_mode, TextWait);
    Key(Qt::Key_Space);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(CountColour(Screen(), Rect(0, 0, 640, 480), kSky), 640 * 480) << "the window is gone";

    RunUntilWait();
    ASSERT_EQ(form->adv_mode, SelectWait);
    // The list starts one 21-pixel line below 348, under the one-line question.
    EXPECT_EQ(form->select_y, 348 + 21);
    SavePng(Screen(), "scene_choice.png");
    // A point 21 plus 10 pixels below select_y falls in the second item's row.
    MoveMouse(100, form->select_y + 21 + 10);
    EXPECT_EQ(form->select_now, 2);
    Click(100, form->select_y + 21 + 10);
    // The click stores 2, so the [if] fails and the script goes to #RIGHT.
    EXPECT_EQ(Var("SELECT"), "2");

    RunUntilWait();
    EXPECT_EQ(Var("went"), "2");
    EXPECT_EQ(form->adv_mode, TextWait);
    EXPECT_EQ(form->select_y, 348 + 21);
    EXPECT_GT(CountColour(Screen(), Rect(12, 348, 640, 369), clWhite), 50);
    // Rows 369 to 479 are 111 rows, all sky again once the list is cleared.
    EXPECT_EQ(CountColour(Screen(), Rect(0, 369, 600, 480), kSky), 600 * 111) << "nothing of the list is left";
    Key(Qt::Key_Return);
    RunUntilWait();
    // A 0 at ScriptPos means the script has run to its end.
    EXPECT_EQ(form->ScriptBuffer[form->ScriptPos], 0);
    EXPECT_EQ(CountColour(Screen(), Rect(0, 0, 640, 480), kSky), 640 * 480);
}

}  // namespace
}  // namespace vesk::test
