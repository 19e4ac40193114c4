// The closing sequence on the virtual clock: its picture on white, its fade, its skip keys and
// the close it asks for.
#include <QCoreApplication>

#include "platform/ui/forms.h"
#include "present/pictures_fixture.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::Widget;

namespace vesk::test {
namespace {

// Fixture for the closing sequence: it starts from a black screen, counts close requests and fade
// frames, and moves the virtual clock on by 100 ms at each frame so every fade ends.
class ClosingSequenceTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        form->FillBackBuffer(clBlack);
        form->FlipBackBuffer();
        // Counts the close requests the sequence makes.
        form->OnClose = [this] { ++closed; };
        Widget(*form)->show();
        // Each fade frame moves the clock on by 100 ms, so a fade's time is seen in whole 100 ms
        // steps.
        vesk::present::SetFadeFrameObserver([this](uint32_t) {
            ++frames;
            vesk::clock::Advance(100);
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it is cleared before the fixture goes away.
        form->OnClose = nullptr;
        PicturesTest::TearDown();
    }
    void SetEndingPicture(const char* name) {
        // snprintf keeps the name within the field and always ends it with a terminator.
        std::snprintf(form->EndingPicture, sizeof form->EndingPicture, "%s", name);
    }
    // Whether the screen is white except inside the rectangle.
    bool WhiteOutside(int left, int top, int width, int height) {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= left && x < left + width && y >= top && y < top + height;
                if (!inside && ScreenPixel(x, y) != clWhite) return false;
            }
        return true;
    }
    bool BackAllWhite() {
        return SamePixels(Back(), MakeBitmap(640, 480, [](int, int) { return clWhite; }));
    }
    int closed = 0;
    int frames = 0;
};

TEST_F(ClosingSequenceTest, BuiltInPictureFadesInOnWhiteThenTheWindowCloses) {
    // Only this exact spelling selects the built-in closing picture; lower-case forms draw
    // nothing.
    SetEndingPicture("VESK");
    const uint32_t start = timeGetTime();
    form->RunEnding();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(timeGetTime() - start, 2100u);  // 2000 ms fades end at 2048, seen at the next 100 ms step
    const TBitmap& closing = *form->Image_CLOSE->Picture();
    ASSERT_EQ(closing.Width(), 322);
    ASSERT_EQ(closing.Height(), 229);
    // The 322 x 229 picture is centred at ((640 - 322) / 2, (480 - 229) / 2) = (159, 125), the
    // 125.5 rounded down; every fifth column of every seventh row is compared.
    for (int y = 0; y < 229; y += 7)
        for (int x = 0; x < 322; x += 5)
            ASSERT_EQ(ScreenPixel(159 + x, 125 + y), closing.Canvas()->GetPixel(x, y)) << x << "," << y;
    // The last pixel is checked on its own, since the sampled grid does not reach it.
    EXPECT_EQ(ScreenPixel(159 + 321, 125 + 228), closing.Canvas()->GetPixel(321, 228));
    EXPECT_TRUE(WhiteOutside(159, 125, 322, 229));
    EXPECT_TRUE(BackAllWhite());  // ready for the fade to white
    EXPECT_EQ(closed, 0);         // the caller's handler finishes first
    // The close is only posted: it arrives when the event queue is processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
}

TEST_F(ClosingSequenceTest, NamesThatDrawNothingLeaveTheScreenWhite) {
    // Files with these names exist, yet neither the lower-case spelling nor the .png name draws
    // anything.
    Write("vesk", SolidBmp(10, 10, clBlack));
    Write("pic.png", SolidBmp(10, 10, clBlack));
    for (const char* name : {"", "vesk", "Vesk", "missing.bmp", "pic.png"}) {
        form->FillBackBuffer(clBlack);
        form->FlipBackBuffer();
        SetEndingPicture(name);
        form->RunEnding();
        // The screen must end all white, with no error message, whatever the name.
        EXPECT_TRUE(WhiteOutside(0, 0, 0, 0)) << '"' << name << '"';
        EXPECT_TRUE(messages.empty()) << name;
    }
    QCoreApplication::processEvents();
    // Several runs each post a close, so at least one must have arrived.
    EXPECT_GE(closed, 1);
}

TEST_F(ClosingSequenceTest, PictureFilesAreCentredWithHalvesRoundedDown) {
    // Red and green hold the pixel's own position in the picture, so any offset in placing it
    // shows up as a wrong colour.
    auto code = [](int x, int y) { return RGBColor(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7); };
    struct Case {
        const char* name;
        int w, h, left, top;
    } cases[] = {
        {"small.bmp", 101, 51, 269, 214},
        {"big.bmp", 700, 500, -30, -10},
        {"odd.bmp", 641, 481, -1, -1},
    };
    for (const Case& c : cases) {
        Write(c.name, BmpFile(c.w, c.h, code));
        SetEndingPicture(c.name);
        form->FillBackBuffer(clBlack);
        form->FlipBackBuffer();
        form->RunEnding();
        // Only the visible part of each picture is compared, every third pixel, after clamping to
        // the screen.
        for (int y = std::max(0, c.top); y < std::min(480, c.top + c.h); y += 3)
            for (int x = std::max(0, c.left); x < std::min(640, c.left + c.w); x += 3)
                ASSERT_EQ(ScreenPixel(x, y), code(x - c.left, y - c.top)) << c.name << " " << x << "," << y;
        EXPECT_TRUE(WhiteOutside(c.left, c.top, c.w, c.h)) << c.name;
    }
}

TEST_F(ClosingSequenceTest, JpegPictureFromAFile) {
    // A 64 x 32 JPEG centres at (288, 224); lossy coding allows each channel to stray by up to 8.
    Write("end.jpg", JpegFile(64, 32, [](int, int) { return RGBColor(200, 40, 40); }));
    SetEndingPicture("end.jpg");
    form->RunEnding();
    const TColor centre = ScreenPixel(320, 240);
    // Red is the low byte of a colour and green the next one.
    EXPECT_NEAR(static_cast<int>(centre & 0xFF), 200, 8);
    EXPECT_NEAR(static_cast<int>((centre >> 8) & 0xFF), 40, 8);
    EXPECT_TRUE(WhiteOutside(288, 224, 64, 32));
}

TEST_F(ClosingSequenceTest, ASkipKeyHeldSkipsTheFadeAndClosesAtOnce) {
    // With any of these keys held, the sequence shows the picture on white at once: no fade frames
    // and no time passes.
    for (int vk : {VK_SHIFT, VK_SPACE, VK_RETURN, VK_MBUTTON}) {
        frames = 0;
        form->FillBackBuffer(clBlack);
        form->FlipBackBuffer();
        SetEndingPicture("VESK");
        vesk::keys::SetKeyDown(vk, true);
        const uint32_t start = timeGetTime();
        form->RunEnding();
        vesk::keys::SetKeyDown(vk, false);
        EXPECT_EQ(frames, 0) << vk;
        EXPECT_EQ(timeGetTime(), start) << vk;
        EXPECT_EQ(ScreenPixel(159, 125), form->Image_CLOSE->Picture()->Canvas()->GetPixel(0, 0)) << vk;
        EXPECT_EQ(ScreenPixel(0, 0), clWhite) << vk;
    }
    QCoreApplication::processEvents();
    EXPECT_GE(closed, 1);
}

TEST_F(ClosingSequenceTest, NoClosingSoundAndLoopingEffectsAreStopped) {
    // A closing sound and a looping effect are set, yet the run clears the loop flag.
    std::snprintf(form->EndingSound, sizeof form->EndingSound, "%s", "se\\sleep.wav");
    form->WAVLOOP = 1;
    SetEndingPicture("");
    form->RunEnding();
    EXPECT_EQ(form->WAVLOOP, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
}

// A damaged closing picture reports its error and abandons the sequence: the program goes on.
TEST_F(ClosingSequenceTest, ADamagedPictureAbandonsTheSequence) {
    // A file that is no picture makes the sequence report one error and ask for no close.
    Write("bad.bmp", "this is no picture");
    SetEndingPicture("bad.bmp");
    // The sequence is run as an event handler would run it, so its error is caught and recorded as
    // a message.
    RunHandler([&] { form->RunEnding(); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(IsError(0)) << messages[0];
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0);
}

}  // namespace
}  // namespace vesk::test
