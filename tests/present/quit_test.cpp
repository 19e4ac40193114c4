// A terminate signal in the middle of a typed page or a fade: no message is processed there, so
// the loop reads the pending quit at its next frame and ends as a held skip key ends it.
#include <QApplication>
#include <csignal>
#include <functional>

#include "platform/ui/programstart.h"
#include "present/message_fixture.h"

namespace vesk::test {
namespace {

class QuitDuringFrames : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        vesk::ui::CatchTerminateSignals();
        vesk::ui::WatchTerminateSignals();
    }
    void TearDown() override {
        QApplication::processEvents();
        Application->ResetTerminated();
        TextTest::TearDown();
    }
    // The screen and back buffer as SetUp made them.
    void FreshScreens() {
        TBitmap pattern(640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pattern.Canvas()->SetPixel(x, y, PatternColour(x, y));
        form->Image1->Assign(pattern);
        form->Image2->Assign(pattern);
        form->message_exist = 0;
        form->MessageContinues = 0;
    }
};

struct FrameLoop {
    const char* name;
    std::function<void(TForm1&)> run;
};

TBitmap& Glyph() {
    static TBitmap glyph = [] {
        TBitmap b(24, 24);
        b.SetPixelFormat(pf24bit);
        b.Canvas()->Brush.Color = RGBColor(0, 0, 255);
        b.Canvas()->FillRect(Rect(0, 0, 24, 24));
        b.Canvas()->SetPixel(0, 0, RGBColor(7, 0, 0));
        return b;
    }();
    return glyph;
}

const FrameLoop kLoops[] = {
    {"typed page",
     [](TForm1& f) {
         f.TELOWAIT = 50;
         f.ShowText("first line of the page\nsecond line\nthird line");
     }},
    {"cross-fade",
     [](TForm1& f) {
         f.FillBackBuffer(clBlack);
         f.CrossFade(65535);
     }},
    {"glyph fade", [](TForm1& f) { f.FadeInBitmap(100, 100, &Glyph(), 65535); }},
};

TEST_F(QuitDuringFrames, TheLoopEndsAtItsNextFrameAsASkipKeyEndsIt) {
    for (const FrameLoop& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        // What the loop leaves when a skip key is held from its start.
        FreshScreens();
        vesk::keys::SetKeyDown(VK_SHIFT, true);
        loop.run(*form);
        vesk::keys::SetKeyDown(VK_SHIFT, false);
        const std::string skipped = Area(Screen(), 0, 0, 640, 480);

        FreshScreens();
        int frames = 0;
        vesk::present::SetFadeFrameObserver([&](uint32_t) {
            if (++frames == 3) std::raise(SIGTERM);
            vesk::clock::Advance(20);
        });
        loop.run(*form);
        vesk::present::SetFadeFrameObserver(nullptr);
        EXPECT_EQ(frames, 3) << "frames drawn after the signal";
        EXPECT_TRUE(Application->Terminated());
        EXPECT_TRUE(Area(Screen(), 0, 0, 640, 480) == skipped) << "the screen differs from a skipped run";
        QApplication::processEvents();
        Application->ResetTerminated();
    }
}

}  // namespace
}  // namespace vesk::test
