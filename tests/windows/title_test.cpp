// The title window: its fades and stay on the virtual clock, its settings, its pictures.
#include <gtest/gtest.h>

#include "engine/windows/titletimeline.h"
#include "engine/windows/titlewindow.h"
#include "platform/base/clock.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialogs.h"
#include "platform/picture/graphics.h"
#include "platform/ui/keys.h"
#include "support/engine_form.h"

namespace vesk::test {
namespace {

using vesk::title::ProgressOfFade;

TEST(TitleTimeline, FadeProgress) {
    struct Case {
        uint32_t elapsed, duration;
        bool done;
        uint32_t weight;
    };
    const Case cases[] = {
        {0, 3000, false, 0},
        {1000, 3000, false, 21000},  // step 65536 / 3000 = 21
        {3120, 3000, false, 65520},
        {3121, 3000, true, 65535},     // a little over 3120 ms
        {65535, 65536, false, 65535},  // step 1: exact milliseconds
        {65536, 65536, true, 65535},
        {50000, 100000, false, 32768},  // above 65536 ms: 64-bit progress, still moving
        {99999, 100000, false, 65535},
        {100000, 100000, true, 65535},  // and it ends on time
        {4000000000u, 4000000001u, false, 65535},
        {5, 0, true, 65535},
    };
    for (const Case& c : cases) {
        const auto p = ProgressOfFade(c.elapsed, c.duration);
        EXPECT_EQ(p.done, c.done) << c.elapsed << " of " << c.duration;
        if (!c.done) EXPECT_EQ(p.weight, c.weight) << c.elapsed << " of " << c.duration;
    }
}

TEST(TitleTimeline, BlendWeightsSumTo65535AndStay) {
    TBitmap capture(2, 1), title(2, 1), out(2, 1);
    capture.Canvas()->SetPixel(0, 0, RGBColor(200, 100, 0));
    title.Canvas()->SetPixel(0, 0, RGBColor(0, 100, 255));
    vesk::title::BlendFrame(capture, title, 0, out);
    EXPECT_EQ(out.Canvas()->GetPixel(0, 0), RGBColor(199, 99, 0)) << "full weight gives the value less one";
    vesk::title::BlendFrame(capture, title, 65535, out);
    EXPECT_EQ(out.Canvas()->GetPixel(0, 0), RGBColor(0, 99, 254));
    vesk::title::BlendFrame(capture, title, 32768, out);
    EXPECT_EQ(out.Canvas()->GetPixel(0, 0), RGBColor(99, 99, 127));
    EXPECT_TRUE(vesk::title::StayIsOver(104, 100, 3));
    EXPECT_FALSE(vesk::title::StayIsOver(103, 100, 3));
    EXPECT_TRUE(vesk::title::StayIsOver(100, 100, -1)) << "a negative stay: the fade-out follows at once";
}

class TitleWindow : public ::testing::Test, public EngineForm {
protected:
    void SetUp() override {
        vesk::keys::ReleaseAllKeys();
        vesk::ui::SetDesktopSizeForTests(1024, 768);
    }
    void TearDown() override {
        vesk::ui::SetModalHook(nullptr);
        vesk::ui::SetDesktopSizeForTests(0, 0);
        vesk::keys::ReleaseAllKeys();
    }
    void Settings(const std::string& text) { folder.Write("razezivi.ini", text); }
    // Shows the window modally, as the program's start does; returns the virtual milliseconds
    // it was open.
    uint32_t Run() {
        const uint32_t start = timeGetTime();
        // The virtual clock moves only when asked: the hook keeps processing messages, each
        // round a few milliseconds on, until the window has closed.
        vesk::ui::SetModalHook([](TDialog& d) {
            for (int i = 0; i < 200000 && d.Showing(); ++i) Application->ProcessMessagesAndIdle(5);
        });
        vesk::title::ShowTitleWindow();
        return timeGetTime() - start;
    }
};

TEST_F(TitleWindow, SettingsAndItsTimes) {
    struct Case {
        const char* ini;
        uint32_t atLeast, below;
    };
    const Case cases[] = {
        {"", 3121 + 3000 + 3121, 3121 + 4000 + 3121 + 300},  // TIME 3, FADE 3000
        {"[TITLE]\nTIME=1\nFADE=500\n", 524 + 1000 + 524, 524 + 2000 + 524 + 300},
        {"[TITLE]\nTIME=0\nFADE=500\n", 100, 200},
        {"[TITLE]\nTIME=5\n[SYSTEM]\nDEBUG=1\n", 100, 200},
        {"[TITLE]\nTIME=1\nFADE=0\n", 1000, 2300},
        {"[TITLE]\nTIME=-1\nFADE=200\n", 2 * 204, 2 * 204 + 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        Settings(c.ini);
        const uint32_t open = Run();
        EXPECT_GE(open, c.atLeast);
        EXPECT_LT(open, c.below);
    }
}

TEST_F(TitleWindow, SkipKeyCutsTheFadeInAndClosesAtTheNextTick) {
    Settings("[TITLE]\nTIME=3\nFADE=3000\n");
    vesk::keys::SetKeyDown(VK_SPACE, true);
    EXPECT_LT(Run(), 400u);
}

TEST_F(TitleWindow, PicturesCentredOverTheCapture) {
    Settings("[TITLE]\nTIME=1\nFADE=400\n");
    TForm3 window;
    EXPECT_EQ(window.WindowLeft, (1024 - 205) / 2);
    EXPECT_EQ(window.WindowTop, (768 - 203) / 2);
    EXPECT_EQ(window.Width(), 205);
    EXPECT_EQ(window.Height(), 203);
    EXPECT_EQ(window.DesktopBitmap.Width(), 205);
    EXPECT_EQ(window.DesktopBitmap.Height(), 203);
    EXPECT_TRUE(window.Image2->Visible());
    EXPECT_FALSE(window.Image1->Visible());
    // The texts are drawn in blue on the title picture only.
    int blue = 0;
    for (int y = 4; y < 40; ++y)
        for (int x = 4; x < 140; ++x)
            if (window.TitleBitmap.Canvas()->GetPixel(x, y) == RGBColor(0, 0, 255)) ++blue;
    EXPECT_GT(blue, 20);
    // A complete fade-in ends on the title less one step of each byte, a fade-out on the capture.
    window.Fade(0, 400);
    const TColor title = window.TitleBitmap.Canvas()->GetPixel(100, 150);
    const TColor shown = window.Image2->Picture()->Canvas()->GetPixel(100, 150);
    for (int shift = 0; shift < 24; shift += 8) EXPECT_LE(((title >> shift) & 0xFF) - ((shown >> shift) & 0xFF), 2u);
    window.Fade(1, 400);
    EXPECT_EQ(window.SkipRequested, 0);
}

// The name and version are 12-point text: 16 pixels high at 96 dots per inch, so the name runs
// well past the 134 pixels it takes at 12 pixels.
TEST_F(TitleWindow, NameAndVersionAreDrawnTwelvePointsHigh) {
    TForm3 window;
    const TCanvas& title = *window.TitleBitmap.Canvas();
    int right = -1, bottom = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 205; ++x)
            if (title.GetPixel(x, y) == RGBColor(0, 0, 255)) right = std::max(right, x), bottom = std::max(bottom, y);
    EXPECT_GE(right - 4, 160) << "name ink ends at " << right;
    EXPECT_LE(right - 4, 180) << "name ink ends at " << right;
    EXPECT_GE(bottom - 4, 11) << "name ink ends at row " << bottom;
}

}  // namespace
}  // namespace vesk::test
