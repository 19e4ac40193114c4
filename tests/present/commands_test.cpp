// The picture and drawing commands run through the interpreter step.
#include "engine/present/pixelwork.h"
#include "present/pictures_fixture.h"

namespace vesk::test {
namespace {

using CommandsTest = PicturesTest;

constexpr TColor kPen = 0x00FF00;    // the reset's pen colour: green
constexpr TColor kBrush = 0xFF0000;  // the reset's brush colour: blue

// Each line is drawn on a white screen; the probes check that lines and boxes end one pixel before
// their end point, that reversed corners are swapped, that only a fifth argument of 1 fills, and
// that huge coordinates are clipped.
TEST_F(CommandsTest, DrawingCommandsFollowThePlatformConventions) {
    struct Probe {
        int x, y;
        TColor colour;
    };
    struct Case {
        const char* line;
        std::vector<Probe> probes;
    } cases[] = {
        {"[gdot]10,20", {{10, 20, kPen}, {11, 20, clWhite}}},
        {"[gline]10,10,20,10", {{10, 10, kPen}, {19, 10, kPen}, {20, 10, clWhite}}},
        {"[gline]0,0,3,3", {{0, 0, kPen}, {2, 2, kPen}, {3, 3, clWhite}}},
        {"[gline]3,0,3,-5", {{3, 0, kPen}}},
        {"[gline]5,5,5,5", {{5, 5, clWhite}}},
        {"[gsquare]10,10,20,20",
         {{10, 10, kPen}, {19, 19, kPen}, {15, 15, clWhite}, {20, 20, clWhite}, {20, 15, clWhite}}},
        {"[gsquare]20,20,10,10,1", {{10, 10, kPen}, {19, 15, kPen}, {15, 15, kBrush}, {20, 15, clWhite}}},
        {"[gcircle]100,100,20",
         {{100, 80, kPen},
          {80, 100, kPen},
          {119, 100, kPen},
          {100, 119, kPen},
          {100, 100, clWhite},
          {120, 100, clWhite},
          {100, 120, clWhite},
          {81, 81, clWhite}}},
        {"[gcircle]100,100,20,1", {{100, 100, kBrush}, {100, 80, kPen}}},
        {"[gellipse]30,40,10,20,1", {{20, 30, kBrush}, {10, 30, kPen}, {30, 30, clWhite}, {20, 40, clWhite}}},
        {"[gcircle]100,100,2000000000,1", {{0, 0, kBrush}, {639, 479, kBrush}}},
        {"[gsquare]-2000000000,-2000000000,2000000000,2000000000,1", {{0, 0, kBrush}, {639, 479, kBrush}}},
        {"[gline]-2000000000,0,2000000000,0", {{0, 0, kPen}, {639, 0, kPen}, {0, 1, clWhite}}},
    };
    for (const Case& c : cases) {
        form->FillBackBuffer(clWhite);
        form->FlipBackBuffer();
        // Each command is run as one script line.
        Run(std::string(c.line) + "\n");
        for (const Probe& p : c.probes)
            EXPECT_EQ(ScreenPixel(p.x, p.y), p.colour) << c.line << " at " << p.x << "," << p.y;
        EXPECT_EQ(BackPixel(15, 15), clWhite) << c.line;  // the back buffer is not touched
    }
}

TEST_F(CommandsTest, PenAndBrushSettingsStayOnTheScreenCanvas) {
    // After a drawing command the screen canvas keeps the reset values: no fill and the green pen.
    Run("[gsquare]0,0,5,5\n[flip]\n");
    TCanvas* canvas = form->Image2->Canvas();
    EXPECT_EQ(canvas->Brush.Style, bsClear);
    EXPECT_EQ(canvas->Pen.Color, kPen);
    // A pen width set by hand survives a colour change and a line, but a circle sets it back to 1.
    canvas->Pen.Width = 3;
    Run("[gpcolor]255,0,0\n[gline]0,50,10,50\n");
    EXPECT_EQ(canvas->Pen.Width, 3);  // "gline" leaves the pen width
    EXPECT_EQ(canvas->Pen.Color, RGBColor(255, 0, 0));
    Run("[gcircle]50,50,5\n");
    EXPECT_EQ(canvas->Pen.Width, 1);
}

// A number after the last colon is split off as the translucency; a drive letter or a colon inside
// the name stays part of the file name.
TEST(Translucency, TheNumberIsSplitOffOnlyWhenItIsOne) {
    struct Case {
        const char* in;
        const char* file;
        int t;
    } cases[] = {
        {"face.bmp:50", "face.bmp", 50},   {"face.bmp", "face.bmp", 0},  {"face.bmp:150", "face.bmp", 150},
        {"face.bmp:-5", "face.bmp", -5},   {"face.bmp:", "face.bmp", 0}, {"D:\\a.bmp", "D:\\a.bmp", 0},
        {"D:\\a.bmp:30", "D:\\a.bmp", 30}, {"a:b.bmp", "a:b.bmp", 0},    {"f.bmp:99999999999", "f.bmp", 9999},
    };
    for (const Case& c : cases) {
        std::string file = c.in;
        // Starting at -1 shows whether the call wrote a value: an empty number after a colon still
        // writes 0.
        int t = -1;
        vesk::present::SplitTranslucency(file, t);
        EXPECT_EQ(file, c.file) << c.in;
        // 9999 is no expected value; for that case the number is only checked to exceed 100.
        if (c.t == 9999) EXPECT_GT(t, 100) << c.in;
        else EXPECT_EQ(t, c.t) << c.in;
    }
}

TEST_F(CommandsTest, FreePicturesAtAPositionOrCentred) {
    // A 20 x 20 grey picture with a green top-left pixel, the key colour in the other tests.
    Write("k.bmp", BmpFile(20, 20, [](int x, int y) {
              return x == 0 && y == 0 ? RGBColor(0, 255, 0) : RGBColor(100, 100, 100);
          }));
    form->FillBackBuffer(RGBColor(200, 200, 200));
    // At 50 the grey of 100 and the background of 200 mix to 150; with no position the picture
    // goes at ((640 - 20) / 2, (480 - 20) / 2).
    Run("[bpic]k.bmp:50\n");
    EXPECT_EQ(BackPixel(320, 240), RGBColor(150, 150, 150));  // centred at (310, 230)
    Run("[bpic]40,40,k.bmp:150\n[bpicture]100,40,k.bmp\n");
    // A translucency of 150 shows the picture's own grey, unmixed.
    EXPECT_EQ(BackPixel(50, 50), RGBColor(100, 100, 100));
    EXPECT_EQ(BackPixel(100, 40), RGBColor(0, 255, 0));  // opaque: the key colour too
    const TBitmap before = Back();
    // Without a file name both commands leave the back buffer unchanged and the step still reaches
    // the last line.
    Run("[bpic]5,5\n[bpicture]7,7\n");
    EXPECT_TRUE(SamePixels(Back(), before));
    EXPECT_EQ(form->ScriptPos + 1, form->ScriptBuffer.size());
}

TEST_F(CommandsTest, AColonInThePathIsNoTranslucencySeparator) {
    // The file name itself holds a colon; the backslash path reaches the file in the sub folder.
    Write("sub/p:x.bmp", BmpFile(4, 4, [](int x, int y) { return x == 0 && y == 0 ? clBlack : RGBColor(9, 8, 7); }));
    Run("[bpic]2,3,sub\\p:x.bmp\n[bpic]10,10,sub\\p:x.bmp:0\n");
    // Pixel (1, 1) of the picture lands one step right of and below each position, with and
    // without the trailing ":0".
    EXPECT_EQ(BackPixel(3, 4), RGBColor(9, 8, 7));
    EXPECT_EQ(BackPixel(11, 11), RGBColor(9, 8, 7));
}

// Done when: a scenario of "pic", "chara", "frame", "fade" and "flip" lines gives the expected pixels.
TEST_F(CommandsTest, ScenarioComposesTheSceneAndBringsItToTheScreen) {
    // The frame strips are 100 pixels high, so they cover rows 380 to 479 of the screen.
    Write("bg.bmp", SolidBmp(640, 480, RGBColor(200, 200, 200)));
    Write("a.bmp",
          BmpFile(200, 300, [](int x, int y) { return x == 0 && y == 0 ? RGBColor(0, 255, 0) : RGBColor(0, 0, 250); }));
    Write("frame/frame2.bmp", SolidBmp(640, 100, RGBColor(128, 128, 128)));
    Write("frame/frame.bmp",
          BmpFile(640, 100, [](int, int y) { return y == 10 ? RGBColor(0, 255, 0) : RGBColor(255, 0, 255); }));
    Write("k.bmp", BmpFile(20, 20, [](int x, int y) {
              return x == 0 && y == 0 ? RGBColor(0, 255, 0) : RGBColor(100, 100, 100);
          }));
    Run("#start\n[pic]bg.bmp\n[chara]a.bmp\n[flip]\n");
    // A background brings the frame with it, and the label line before it is kept as the scene
    // name.
    EXPECT_EQ(form->FRAME, 1);
    EXPECT_EQ(form->CharaCount, 1);
    EXPECT_EQ(std::string(form->chara), "a.bmp");
    EXPECT_EQ(std::string(form->scene), "#start");
    EXPECT_EQ(ScreenPixel(100, 100), RGBColor(200, 200, 200));
    EXPECT_EQ(ScreenPixel(320, 300), RGBColor(0, 0, 250));  // the character above the strip
    EXPECT_EQ(ScreenPixel(320, 470), RGBColor(0, 0, 123));  // under the shadow: 250 + 128 - 255
    // The grey background under the strip: 200 + 128 - 255 = 73 in each channel.
    EXPECT_EQ(ScreenPixel(100, 470), RGBColor(73, 73, 73));
    EXPECT_EQ(ScreenPixel(100, 390), RGBColor(0, 73, 0));  // the frame's line, burnt in
    EXPECT_TRUE(SamePixels(Screen(), Back()));

    // The translucent picture at (10, 10) mixes 100 with 200 to 150 at (20, 20).
    Run("[bpic]10,10,k.bmp:50\n[frame]\n[fade]0\n");
    EXPECT_EQ(BackPixel(20, 20), RGBColor(150, 150, 150));
    // A second frame takes the strip's 73 down again: 73 + 128 - 255 is below zero and stays at 0.
    EXPECT_EQ(BackPixel(100, 470), RGBColor(0, 0, 0));  // the frame drawn a second time
    EXPECT_TRUE(SamePixels(Screen(), Back()));
    // The fade leaves the interpreter Ready.
    EXPECT_EQ(form->adv_mode, Ready);

    // "chara" with no name drops the characters and the frame; "fill" reads its hex as red, green,
    // blue, so FF0000 is red.
    Run("[chara]\n[fill]FF0000\n[flip]\n");
    EXPECT_EQ(form->FRAME, 0);
    EXPECT_EQ(form->CharaCount, 0);
    EXPECT_EQ(form->chara[0], 0);
    EXPECT_EQ(ScreenPixel(0, 0), RGBColor(255, 0, 0));
    EXPECT_EQ(ScreenPixel(320, 470), RGBColor(255, 0, 0));
}

// "p" loads the background with its frame, drops the characters and any message, and shows the
// result through a fade.
TEST_F(CommandsTest, PShowsTheNewSceneWithItsFrameThroughAFade) {
    Write("bg.bmp", SolidBmp(640, 480, RGBColor(200, 200, 200)));
    Write("frame/frame2.bmp", SolidBmp(640, 100, RGBColor(128, 128, 128)));
    Write("a.bmp", SolidBmp(10, 10, RGBColor(1, 1, 1)));
    const uint32_t start = timeGetTime();
    form->message_exist = 1;
    Run("[chara]a.bmp\n[p]bg.bmp\n");
    // The default fade of 1000 ms reaches its full ratio at 1009 ms.
    EXPECT_GE(timeGetTime() - start, 1009u);
    EXPECT_EQ(form->message_exist, 0);
    EXPECT_EQ(form->CharaCount, 0);
    EXPECT_EQ(ScreenPixel(100, 100), RGBColor(200, 200, 200));
    EXPECT_EQ(ScreenPixel(100, 470), RGBColor(73, 73, 73));
    // "picture" prepares the back buffer without a frame
    Run("[picture]bg.bmp\n");
    EXPECT_EQ(form->FRAME, 0);
    EXPECT_EQ(BackPixel(100, 470), RGBColor(200, 200, 200));
    EXPECT_EQ(ScreenPixel(100, 470), RGBColor(73, 73, 73));
}

TEST_F(CommandsTest, FadeWithoutANumberLastsASecondAndFlipIgnoresWhatFollows) {
    form->FillBackBuffer(RGBColor(30, 40, 50));
    int frames = 0;
    // The first frame jumps 1008 ms and each later one 1 ms.
    vesk::present::SetFadeFrameObserver([&frames](uint32_t) { vesk::clock::Advance(++frames == 1 ? 1008 : 1); });
    const uint32_t start = timeGetTime();
    Run("[fade]\n");
    EXPECT_EQ(frames, 2);  // at 0 and 1008 ms; the frame at 1009 ms is the last
    EXPECT_EQ(timeGetTime() - start, 1009u);
    EXPECT_EQ(ScreenPixel(5, 5), RGBColor(30, 40, 50));
    form->FillBackBuffer(RGBColor(60, 70, 80));
    // Text after the command on the same line is ignored.
    Run("[flip] now\n");
    EXPECT_EQ(ScreenPixel(5, 5), RGBColor(60, 70, 80));
    EXPECT_EQ(form->ScriptPos + 1, form->ScriptBuffer.size());
}

TEST_F(CommandsTest, ANewBackgroundForgetsTheCharacters) {
    Write("bg.bmp", SolidBmp(640, 480, RGBColor(200, 200, 200)));
    Write("a.bmp",
          BmpFile(100, 100, [](int x, int y) { return x == 0 && y == 0 ? RGBColor(0, 255, 0) : RGBColor(0, 0, 250); }));
    Write("b.bmp", SolidBmp(10, 10, RGBColor(1, 2, 3)));
    // A patterned back buffer makes any pixel left over from an earlier picture show.
    PatternBack();
    Run("[chara]a.bmp\n[pic]bg.bmp\n");
    EXPECT_EQ(form->CharaCount, 0);
    EXPECT_EQ(form->chara[0], 0);
    EXPECT_EQ(BackPixel(320, 470), RGBColor(200, 200, 200));  // the character went with the old scene
    const TBitmap scene = Back();
    // Adding and then removing a character must give back exactly the scene drawn by the
    // background.
    Run("[chara]b.bmp\n[chara]\n");
    EXPECT_TRUE(SamePixels(Back(), scene));  // no old pixels of the first scene come back
}

TEST_F(CommandsTest, ADamagedPictureAbandonsTheStep) {
    // The file starts like a bitmap but holds only text.
    Write("bad.bmp", "BM this is not a bitmap at all, only text");
    Run("[pic]bad.bmp\nnext\n");
    EXPECT_EQ(messages.size(), 1u);
    // The step is abandoned: the interpreter stays Busy and the next line is not read.
    EXPECT_EQ(form->adv_mode, Busy);
    EXPECT_EQ(form->ScriptPos, 0u);
}

}  // namespace
}  // namespace vesk::test
