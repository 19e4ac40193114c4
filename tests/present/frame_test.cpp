// The message frame: the burnt shadow strip, the keyed frame picture and taking it off.
#include "present/pictures_fixture.h"

namespace vesk::test {
namespace {

class FrameTest : public PicturesTest {
protected:
    // A shadow of 640 x 150 in three bands: 255, 128 and 0.
    void Shadow() {
        Write("frame/frame2.bmp", BmpFile(640, 150, [](int x, int) {
                  const uint8_t v = x < 200 ? 255 : (x < 400 ? 128 : 0);
                  return RGBColor(v, v, v);
              }));
    }
    void FramePicture(int w, int h) {
        Write("frame/frame.bmp", BmpFile(w, h, [](int x, int y) {
                  return x == 0 && y == 0 ? RGBColor(255, 0, 255)
                                          : (y == 5 ? RGBColor(255, 0, 255) : RGBColor(0, 0, 120));
              }));
    }
};

TEST_F(FrameTest, ShadowBurnsTheStripAndTheFrameLiesOnIt) {
    Shadow();
    FramePicture(640, 20);
    form->FillBackBuffer(RGBColor(200, 200, 200));
    form->DrawFrame();
    EXPECT_EQ(form->FRAME, 1);
    EXPECT_EQ(form->FrameBackground->Width(), 640);
    EXPECT_EQ(form->FrameBackground->Height(), 150);
    EXPECT_EQ(BackPixel(100, 329), RGBColor(200, 200, 200));  // above the strip
    EXPECT_EQ(BackPixel(100, 400), RGBColor(200, 200, 200));  // 255 leaves the scene
    EXPECT_EQ(BackPixel(300, 400), RGBColor(73, 73, 73));     // 128 turns 200 into 73
    EXPECT_EQ(BackPixel(500, 400), RGBColor(0, 0, 0));
    EXPECT_EQ(BackPixel(300, 333), RGBColor(0, 0, 120));   // the frame picture from y = 330
    EXPECT_EQ(BackPixel(300, 335), RGBColor(73, 73, 73));  // its key-coloured row lets the strip show
}

TEST_F(FrameTest, RemovingTheFrameRestoresTheSceneExactly) {
    Shadow();
    FramePicture(640, 40);
    PatternBack();
    const TBitmap scene = Back();
    form->DrawFrame();
    EXPECT_FALSE(SamePixels(Back(), scene));
    form->RemoveFrame();
    EXPECT_EQ(form->FRAME, 0);
    EXPECT_TRUE(SamePixels(Back(), scene));
}

TEST_F(FrameTest, ASecondFrameIsRemovedDownToTheFirst) {
    Shadow();
    FramePicture(640, 40);
    form->FillBackBuffer(RGBColor(200, 200, 200));
    form->DrawFrame();
    const TBitmap framed = Back();
    form->DrawFrame();
    EXPECT_EQ(BackPixel(300, 400), RGBColor(0, 0, 0));  // 73 darkened again by 128
    form->RemoveFrame();
    EXPECT_TRUE(SamePixels(Back(), framed));
}

TEST_F(FrameTest, WithoutTheShadowNoFrameIsSeenButTheFlagIsSet) {
    FramePicture(640, 40);
    PatternBack();
    const TBitmap scene = Back();
    form->DrawFrame();
    EXPECT_EQ(form->FRAME, 1);
    EXPECT_TRUE(form->FrameBackground->Empty());
    EXPECT_TRUE(SamePixels(Back(), scene));
    form->RemoveFrame();
    EXPECT_TRUE(SamePixels(Back(), scene));
}

TEST_F(FrameTest, OnlyTheShadowRectangleIsSaved) {
    Write("frame/frame2.bmp", SolidBmp(100, 50, clWhite));
    FramePicture(200, 40);  // wider than the shadow
    PatternBack();
    const TBitmap scene = Back();
    form->DrawFrame();
    form->RemoveFrame();
    EXPECT_EQ(BackPixel(50, 440), scene.Canvas()->GetPixel(50, 440));
    EXPECT_EQ(BackPixel(150, 440), RGBColor(0, 0, 120));  // right of the strip it stays
}

// Shadows of any size stand on the bottom edge at the left: each screen pixel under one is
// darkened by the shadow pixel over it, the rest of the screen and nothing outside it is touched.
TEST_F(FrameTest, EveryShadowSizeDarkensExactlyThePixelsUnderIt) {
    const auto level = [](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3) & 0xFF); };
    const struct {
        int w, h;
    } sizes[] = {{640, 150}, {100, 50}, {1, 1}, {700, 520}, {640, 480}, {641, 2}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        Write("frame/frame2.bmp", BmpFile(size.w, size.h, [&](int x, int y) {
                  const uint8_t v = level(x, y);
                  return RGBColor(v, v, v);
              }));
        form->FillBackBuffer(RGBColor(200, 200, 200));
        form->DrawFrame();
        const TBitmap back = Back();
        const int top = 480 - size.h;
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool under = x < size.w && y >= top;
                const int v = under ? std::max(0, 200 + level(x, y - top) - 255) : 200;
                if (back.Canvas()->GetPixel(x, y) != RGBColor(v, v, v) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
        form->RemoveFrame();
    }
}

}  // namespace
}  // namespace vesk::test
