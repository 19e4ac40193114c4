// Cross-fade and glyph fade on the virtual clock: the frame at e ms is checked exactly.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <random>

#include "engine/present/pixelwork.h"
#include "present/pictures_fixture.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::Widget;

namespace vesk::test {
namespace {

// The first ms at which a fade of N ms has reached the full ratio.
uint32_t LastFrameAt(uint32_t n) {
    // The step is 65536 divided by the mapped duration, and the ratio grows by it each ms; for
    // 1000 ms the step is 65, so 1008 ms gives 65520 and 1009 ms 65585, the first full ratio.
    const uint32_t step = 65536 / vesk::present::MapFadeDuration(n);
    uint32_t e = 0;
    while (vesk::present::FadeRatio(e, step) < 65536) ++e;
    return e;
}

TEST(FadeTiming, DurationsAndLastFrames) {
    struct Case {
        uint32_t n, last;
    } cases[] = {{50, 51},       {500, 501},     {1000, 1009},
                 {2000, 2048},   {0, 1009},      {32769, 65536},
                 {40000, 65536}, {65535, 65536}, {static_cast<uint32_t>(-1), 65536}};
    for (const Case& c : cases) EXPECT_EQ(LastFrameAt(c.n), c.last) << c.n;
    // Zero means the default of 1000 ms, and longer durations are held to 65535 ms.
    EXPECT_EQ(vesk::present::MapFadeDuration(0), 1000u);
    EXPECT_EQ(vesk::present::MapFadeDuration(70000), 65535u);
    // a clock that jumped far must not wrap into a negative ratio
    EXPECT_EQ(vesk::present::FadeRatio(0x7FFFFFFF, 65), 65536u);
    EXPECT_EQ(vesk::present::FadeRatio(0xFFFFFFFF, 1310), 65536u);
}

TEST(CrossFadeFrame, ChannelValues) {
    TBitmap from = MakeBitmap(640, 480, [](int, int) { return RGBColor(0, 255, 100); });
    TBitmap to = MakeBitmap(640, 480, [](int, int) { return RGBColor(255, 0, 200); });
    TBitmap out(640, 480);
    vesk::present::CrossFadeFrame(from, to, out, 0);
    EXPECT_EQ(out.Canvas()->GetPixel(639, 479), RGBColor(0, 255, 100));
    vesk::present::CrossFadeFrame(from, to, out, 32768);
    // At half, 255 mixed with 0 gives 127 (127.5 rounded down) and 100 mixed with 200 gives 150.
    EXPECT_EQ(out.Canvas()->GetPixel(3, 3), RGBColor(127, 127, 150));
    vesk::present::CrossFadeFrame(from, to, out, 65536);
    EXPECT_EQ(out.Canvas()->GetPixel(3, 3), RGBColor(255, 0, 200));
}

// Each unit of a frame against the formula, row by row.
void ExpectCrossFadeFormula(vesk::present::VectorUnits units, const TBitmap& from, const TBitmap& to, uint32_t a) {
    TBitmap out(from.Width(), from.Height());
    vesk::present::CrossFadeFrameWith(units, from, to, out, a);
    for (int y = 0; y < from.Height(); ++y) {
        const uint8_t* f = from.ScanLine(y);
        const uint8_t* t = to.ScanLine(y);
        const uint8_t* o = out.ScanLine(y);
        for (int i = 0; i < from.Width() * 3; ++i)
            ASSERT_EQ(o[i], static_cast<uint8_t>((f[i] * (65536u - a) + t[i] * a) >> 16))
                << "units " << int(units) << " a " << a << " row " << y << " byte " << i;
    }
}

TEST(CrossFadeFrame, EveryPairOfValuesMatchesTheFormulaAtEveryKindOfRatio) {
    // 256 x 256 pixels hold every (from, to) pair in each channel; rows of odd width leave tails
    TBitmap from = MakeBitmap(257, 256, [](int x, int y) { return RGBColor(x & 0xFF, y, 255 - (x & 0xFF)); });
    TBitmap to = MakeBitmap(257, 256, [](int x, int y) { return RGBColor(y, x & 0xFF, 255 - y); });
    // Each available set of vector units is checked at ratios at both ends and on each side of one
    // half.
    for (auto units : AvailableUnits())
        for (uint32_t a : {1u, 65u, 1310u, 32767u, 32768u, 32769u, 40000u, 65535u})
            ExpectCrossFadeFormula(units, from, to, a);
}

TEST(CrossFadeFrame, RowsOfEveryTailLengthMatchTheFormula) {
    // rows that end on a whole vector or from 1 to 63 bytes past one, and rows shorter than one
    std::mt19937 random(2102);
    std::uniform_int_distribution<int> byte(0, 255);
    auto noise = [&](int, int) { return RGBColor(byte(random), byte(random), byte(random)); };
    // At 3 bytes a pixel these widths give rows of 3 to 321 bytes.
    for (int width : {1, 5, 10, 11, 21, 22, 31, 43, 64, 85, 86, 107})
        for (auto units : AvailableUnits())
            for (uint32_t a : {7u, 32768u, 65000u})
                ExpectCrossFadeFormula(units, MakeBitmap(width, 3, noise), MakeBitmap(width, 3, noise), a);
}

// The output always becomes 640 x 480 at 24 bits, holding the picture at its top-left and white
// everywhere else: a larger picture is cut off and an empty one leaves all white.
TEST(FitToArea, AReusedBitmapHoldsOnlyTheNewPictureAndWhite) {
    // each picture lands in the same bitmap, which still holds the one before
    const struct Case {
        int w, h;
    } cases[] = {{640, 480}, {800, 600}, {320, 240}, {700, 100}, {100, 700}, {0, 0}, {1, 480}};
    // The output starts filled with a colour that neither the picture nor white uses, so leftovers
    // would show.
    TBitmap out = MakeBitmap(640, 480, [](int, int) { return RGBColor(1, 2, 3); });
    for (const Case& c : cases) {
        // Masking with 0x7F keeps every picture colour apart from white.
        const TBitmap picture = MakeBitmap(c.w, c.h, [](int x, int y) { return RGBColor(x & 0x7F, y & 0x7F, 5); });
        vesk::present::FitToArea(picture, out);
        ASSERT_EQ(out.Width(), 640) << c.w << "x" << c.h;
        ASSERT_EQ(out.Height(), 480) << c.w << "x" << c.h;
        EXPECT_EQ(out.PixelFormat(), pf24bit) << c.w << "x" << c.h;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const TColor want = x < c.w && y < c.h ? picture.Canvas()->GetPixel(x, y) : clWhite;
                ASSERT_EQ(out.Canvas()->GetPixel(x, y), want) << c.w << "x" << c.h << " at " << x << "," << y;
            }
    }
}

TEST(FitToArea, ABitmapOfAnotherSizeIsBroughtToTheArea) {
    // Outputs of no size, smaller than the area and larger than it all come out the size of the
    // area.
    for (const int side : {0, 16, 1000}) {
        TBitmap out = MakeBitmap(side, side, [](int, int) { return RGBColor(1, 2, 3); });
        const TBitmap picture = MakeBitmap(10, 10, [](int, int) { return RGBColor(7, 8, 9); });
        vesk::present::FitToArea(picture, out);
        ASSERT_EQ(out.Width(), 640) << side;
        ASSERT_EQ(out.Height(), 480) << side;
        EXPECT_EQ(out.Canvas()->GetPixel(9, 9), RGBColor(7, 8, 9)) << side;
        EXPECT_EQ(out.Canvas()->GetPixel(10, 9), clWhite) << side;
        EXPECT_EQ(out.Canvas()->GetPixel(15, 15), clWhite) << side;
        EXPECT_EQ(out.Canvas()->GetPixel(639, 479), clWhite) << side;
    }
}

class FadesTest : public PicturesTest {
protected:
    // One recorded frame: the ratio passed to the observer, a screen pixel and the interpreter's
    // mode at that moment.
    struct Frame {
        uint32_t a;
        TColor pixel;
        int mode;
    };
    // Records each frame and moves the clock on by the given steps (the last one repeats).
    void Watch(std::vector<uint32_t> steps, int x = 10, int y = 10) {
        vesk::present::SetFadeFrameObserver([this, steps, x, y](uint32_t a) {
            frames.push_back({a, ScreenPixel(x, y), form->adv_mode});
            // The index stops at the last step, so {500, 509} advances 500 ms after the first
            // frame and 509 ms after each later one.
            const size_t i = std::min(frames.size() - 1, steps.size() - 1);
            vesk::clock::Advance(steps[i]);
        });
    }
    std::vector<Frame> frames;
};

TEST_F(FadesTest, CrossFadeFramesFollowTheClock) {
    form->FillBackBuffer(clBlack);
    form->FlipBackBuffer();
    form->FillBackBuffer(clWhite);
    form->adv_mode = PageWait;
    form->message_exist = 1;
    Watch({500, 509});  // frames at 0, 500 and 1009 ms
    const uint32_t start = timeGetTime();
    form->CrossFade(1000);
    ASSERT_EQ(frames.size(), 2u);  // the last frame is not followed by a pause
    EXPECT_EQ(frames[0].a, 0u);
    EXPECT_EQ(frames[0].pixel, clBlack);
    // 500 ms at a step of 65 gives 32500.
    EXPECT_EQ(frames[1].a, 32500u);
    // 255 * 32500 >> 16 is 126.
    const uint8_t half = static_cast<uint8_t>((255u * 32500u) >> 16);
    EXPECT_EQ(frames[1].pixel, RGBColor(half, half, half));
    // During the fade the mode is Busy; afterwards the earlier mode comes back, the message is
    // gone and the fade bitmaps are released.
    EXPECT_EQ(frames[0].mode, Busy);
    EXPECT_EQ(timeGetTime() - start, 1009u);
    EXPECT_EQ(form->adv_mode, PageWait);
    EXPECT_EQ(form->message_exist, 0);
    EXPECT_TRUE(SamePixels(Screen(), Back()));
    for (TBitmap* slot : form->FadeBitmaps) EXPECT_EQ(slot, nullptr);
}

// With any of these keys held as the fade starts, no frame is drawn and the back buffer shows at
// once.
TEST_F(FadesTest, ASkipKeyHeldAtTheStartShowsTheBackBufferAtOnce) {
    for (int vk : {VK_SHIFT, VK_SPACE, VK_RETURN, VK_MBUTTON}) {
        form->FillBackBuffer(RGBColor(1, 2, 3));
        frames.clear();
        Watch({10});
        vesk::keys::SetKeyDown(vk, true);
        form->CrossFade(2000);
        vesk::keys::SetKeyDown(vk, false);
        EXPECT_TRUE(frames.empty()) << vk;
        EXPECT_EQ(ScreenPixel(100, 100), RGBColor(1, 2, 3)) << vk;
        form->FillBackBuffer(clWhite);
        form->FlipBackBuffer();
    }
}

TEST_F(FadesTest, ASkipKeyCutsTheFadeShort) {
    form->FillBackBuffer(clBlack);
    form->FlipBackBuffer();
    PatternBack();
    // The key goes down during the third frame, so the fade ends before a fourth at 300 ms.
    vesk::present::SetFadeFrameObserver([this](uint32_t) {
        frames.push_back({0, 0, 0});
        vesk::clock::Advance(100);
        if (frames.size() == 3) vesk::keys::SetKeyDown(VK_SPACE, true);
    });
    const uint32_t start = timeGetTime();
    // 40000 ms would take 65536 ms to reach its full ratio, so only the key can end this fade.
    form->CrossFade(40000);
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_EQ(timeGetTime() - start, 300u);
    EXPECT_TRUE(SamePixels(Screen(), Back()));
}

// A 320 x 240 back buffer at 8 bits is shown as the full 640 x 480 area at 24 bits with white
// around it, while the back buffer itself keeps its size.
TEST_F(FadesTest, ASmallBackBufferIsFadedAsTheWholeArea) {
    Write("small.bmp", SolidBmp(320, 240, RGBColor(9, 9, 9)));
    form->LoadPicture("small.bmp");
    Back().SetPixelFormat(pf8bit);  // as a background of another depth leaves it
    form->CrossFade(50);
    EXPECT_EQ(Screen().Width(), 640);
    EXPECT_EQ(Screen().Height(), 480);
    EXPECT_EQ(Screen().PixelFormat(), pf24bit);
    EXPECT_EQ(ScreenPixel(319, 239), RGBColor(9, 9, 9));
    EXPECT_EQ(ScreenPixel(320, 239), clWhite);
    EXPECT_EQ(Back().Width(), 320);
}

TEST_F(FadesTest, AFadeAfterAnotherShowsNothingOfTheEarlierOne) {
    // the first fade leaves black in both of its pictures
    form->FillBackBuffer(clBlack);
    form->FlipBackBuffer();
    form->FillBackBuffer(clBlack);
    form->CrossFade(50);
    // then a small screen goes to a small back buffer: outside both there is only white
    form->Image2->Assign(MakeBitmap(320, 240, [](int, int) { return RGBColor(4, 4, 4); }));
    Write("small.bmp", SolidBmp(320, 240, RGBColor(9, 9, 9)));
    form->LoadPicture("small.bmp");
    std::vector<TColor> outside;
    vesk::present::SetFadeFrameObserver([&](uint32_t) {
        outside.push_back(ScreenPixel(400, 300));
        frames.push_back({0, ScreenPixel(100, 100), 0});
        vesk::clock::Advance(25);
    });
    form->CrossFade(50);
    // At a step of 1310 for 50 ms, 25 ms gives 32750 and 50 ms 65500, both short of 65536.
    ASSERT_EQ(frames.size(), 3u);  // at 0, 25 and 50 ms; the one at 75 has the whole ratio
    EXPECT_EQ(frames[0].pixel, RGBColor(4, 4, 4));
    for (TColor c : outside) EXPECT_EQ(c, clWhite);
    EXPECT_EQ(ScreenPixel(400, 300), clWhite);
    EXPECT_EQ(ScreenPixel(100, 100), RGBColor(9, 9, 9));
}

// Input queued before or during a fade must not be handled until the fade ends, and none of it may
// be lost.
TEST_F(FadesTest, InputGivenDuringAFadeWaitsAndIsHandledAfterwards) {
    InputCounter counter;
    Widget(*form)->installEventFilter(&counter);
    Widget(*form->Image2)->installEventFilter(&counter);
    form->FillBackBuffer(clBlack);
    QCoreApplication::postEvent(Widget(form.get()), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    int during = -1;
    // A click is posted at each frame; with 400 ms steps a 1000 ms fade draws frames at 0, 400 and
    // 800 ms, so three clicks.
    vesk::present::SetFadeFrameObserver([&](uint32_t) {
        QCoreApplication::postEvent(Widget(form->Image2),
                                    new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        during = std::max(during, counter.count);
        vesk::clock::Advance(400);
    });
    form->CrossFade(1000);
    EXPECT_EQ(during, 0);
    EXPECT_EQ(counter.count, 0);
    // Several passes drain the queue, including events posted while it is being processed.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 4);  // the key and the three clicks, none lost
    Widget(*form)->removeEventFilter(&counter);
    Widget(*form->Image2)->removeEventFilter(&counter);
}

TEST_F(FadesTest, GlyphKeyPixelsLeaveTheScreenInEveryFrame) {
    PatternBack();
    form->FlipBackBuffer();
    const TBitmap screen = Screen();
    const TColor key = RGBColor(1, 0, 0);
    // The left 15 columns of the 31 x 31 glyph hold the key colour; the rest is white.
    TBitmap glyph = MakeBitmap(31, 31, [=](int x, int) { return x < 15 ? key : RGBColor(255, 255, 255); });
    std::vector<TBitmap> shown;
    vesk::present::SetFadeFrameObserver([&](uint32_t) {
        shown.push_back(Screen());
        vesk::clock::Advance(7);
    });
    form->adv_mode = TextWait;
    // The call returns the mode, which it leaves as it was.
    EXPECT_EQ(form->FadeInBitmap(100, 50, &glyph, 20), TextWait);
    EXPECT_EQ(form->adv_mode, TextWait);
    // For 20 ms the step is 3276: 14 ms gives 45864 and 21 ms 68796, the first full ratio.
    ASSERT_EQ(shown.size(), 3u);  // 0, 7, 14; 21 ms is the last
    for (const TBitmap& frame : shown)
        for (int y = 50; y < 81; ++y)
            for (int x = 100; x < 115; ++x) ASSERT_EQ(frame.Canvas()->GetPixel(x, y), screen.Canvas()->GetPixel(x, y));
    const TColor before = screen.Canvas()->GetPixel(120, 60);
    // At 7 ms the ratio is 7 * 3276 = 22932, blending the glyph's white over the screen pixel.
    const uint32_t a = 7 * (65536 / 20);
    auto mix = [=](uint8_t s) { return static_cast<uint8_t>((255u * a + s * (65536u - a)) >> 16); };
    EXPECT_EQ(shown[1].Canvas()->GetPixel(120, 60),
              RGBColor(mix(RedOf(before)), mix(GreenOf(before)), mix(BlueOf(before))));
    // After the fade the glyph's white stands in full, while the key columns still show the old
    // screen.
    EXPECT_EQ(ScreenPixel(120, 60), clWhite);
    EXPECT_EQ(ScreenPixel(110, 60), screen.Canvas()->GetPixel(110, 60));
}

TEST_F(FadesTest, AGlyphWithASkipKeyHeldIsCompleteInOneFrame) {
    TBitmap glyph = MakeBitmap(8, 8, [](int x, int) { return x == 0 ? RGBColor(7, 0, 0) : RGBColor(0, 0, 255); });
    Watch({5});
    vesk::keys::SetKeyDown(VK_SHIFT, true);
    // Drawn from x = -4, only glyph columns 4 to 7 reach the screen, and from y = 476 only rows
    // 476 to 479.
    form->FadeInBitmap(-4, 476, &glyph, 1000);  // partly off the screen
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(ScreenPixel(0, 476), RGBColor(0, 0, 255));
    EXPECT_EQ(ScreenPixel(3, 479), RGBColor(0, 0, 255));
}

// An empty or missing glyph draws nothing, yet the wait still takes the fade's time.
TEST_F(FadesTest, AnEmptyGlyphDrawsNothingAndLastsItsTime) {
    TBitmap empty;
    const uint32_t start = timeGetTime();
    form->FadeInBitmap(10, 10, &empty, 100);
    // A 100 ms fade has its step of 655 reach the full ratio at 101 ms.
    EXPECT_GE(timeGetTime() - start, 101u);
    form->FadeInBitmap(10, 10, nullptr, 100);
    EXPECT_EQ(ScreenPixel(10, 10), clWhite);
}

}  // namespace
}  // namespace vesk::test
