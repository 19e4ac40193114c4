// Window mode and full-screen mode of the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "platform/base/stagemapping.h"
#include "platform/ui/desktop.h"
#include "platform/ui/image.h"
#include "platform/testsupport/widgets.h"
#include "support/engine_form.h"

using vesk::testsupport::Widget;

namespace vesk::test {
namespace {

// Each test starts in window mode with a 640 x 480 client area at POS_LEFT 37, POS_TOP 21; the
// window mode is expected to keep that place.
class ScreenModeTest : public ::testing::Test, public EngineForm {
protected:
    void SetUp() override {
        form->SetClientSize(640, 480);
        form->POS_LEFT = 37;
        form->POS_TOP = 21;
        form->SetPosition(form->POS_LEFT, form->POS_TOP);
        Widget(*form)->show();
    }
    void TearDown() override {
        form.reset();
        vesk::ui::SetDesktopSizeForTests(0, 0);
    }
    // Full screen is told apart from window mode by the frameless hint alone.
    bool Borderless() const { return Widget(*form)->windowFlags().testFlag(Qt::FramelessWindowHint); }
};

// Full screen needs a desktop at least 640 wide and 480 high; a 639 x 480 or 640 x 479 desktop
// turns SCREEN_FULL back to 0.
TEST_F(ScreenModeTest, FullScreenOnlyWhereTheDesktopHolds640By480) {
    struct Case {
        int w, h;
        bool full;
    } cases[] = {{639, 480, false}, {640, 479, false}, {320, 200, false}, {640, 480, true}, {1920, 1080, true}};
    for (const Case& c : cases) {
        // Each case starts from window mode, whatever the case before it left.
        form->LeaveFullScreen();
        vesk::ui::SetDesktopSizeForTests(c.w, c.h);
        // Set to 1 so that a 0 afterwards shows EnterFullScreen refusing the small desktop.
        form->SCREEN_FULL = 1;
        form->EnterFullScreen();
        EXPECT_EQ(form->SCREEN_FULL, c.full ? 1 : 0) << c.w << "x" << c.h;
        EXPECT_EQ(Borderless(), c.full) << c.w << "x" << c.h;
        EXPECT_TRUE(Widget(*form)->isVisible());
        if (c.full) {
            EXPECT_EQ(Widget(*form)->x(), 0);
            EXPECT_EQ(Widget(*form)->y(), 0);
            // The client area is the whole desktop, and Image2 scales the stage into it.
            EXPECT_EQ(form->ClientWidth(), c.w) << "the window covers the whole screen";
            EXPECT_EQ(form->ClientHeight(), c.h);
            EXPECT_TRUE(form->Image2->Scaled());
        } else {
            EXPECT_EQ(Widget(*form)->x(), 37) << "the window mode stays";
            EXPECT_EQ(form->ClientWidth(), 640);
            EXPECT_EQ(form->ClientHeight(), 480);
        }
    }
}

// POS_LEFT and POS_TOP are changed while in full screen, so the test shows LeaveFullScreen reading
// them at leave time rather than a position saved on entry.
TEST_F(ScreenModeTest, LeavingFullScreenPutsTheWindowBackAtItsPlace) {
    vesk::ui::SetDesktopSizeForTests(1024, 768);
    form->EnterFullScreen();
    ASSERT_EQ(form->SCREEN_FULL, 1);
    form->POS_LEFT = 100;
    form->POS_TOP = 50;
    form->LeaveFullScreen();
    EXPECT_EQ(form->SCREEN_FULL, 0);
    EXPECT_FALSE(Borderless());
    EXPECT_TRUE(Widget(*form)->isVisible());
    EXPECT_EQ(Widget(*form)->x(), 100);
    EXPECT_EQ(Widget(*form)->y(), 50);
    EXPECT_EQ(form->ClientWidth(), 640);
    EXPECT_EQ(form->ClientHeight(), 480);
    // Back in window mode, the stage is drawn unscaled at 640 x 480.
    EXPECT_FALSE(form->Image2->Scaled());
    EXPECT_EQ(form->Image2->Width(), 640);
    EXPECT_EQ(form->Image2->Height(), 480);
    EXPECT_TRUE(Widget(*form)->windowFlags().testFlag(Qt::WindowTitleHint));
    // and back again
    form->EnterFullScreen();
    EXPECT_EQ(form->SCREEN_FULL, 1);
    EXPECT_TRUE(Borderless());
}

// Even after RemoveMaximizeButton has changed the flags, full screen keeps only the frameless
// hint. EngineScreenSize reports the 640 x 480 stage while in full screen and the desktop size
// again after leaving.
TEST_F(ScreenModeTest, FullScreenFlagsHoldNoTitleHint) {
    vesk::ui::SetDesktopSizeForTests(1600, 1000);
    form->RemoveMaximizeButton();
    form->EnterFullScreen();
    const Qt::WindowFlags flags = Widget(*form)->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowTitleHint)) << "a title hint beside the frameless one gets a title bar";
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(vesk::ui::EngineScreenSize().width, 640) << "the engine's screen is the stage while full screen";
    EXPECT_EQ(vesk::ui::EngineScreenSize().height, 480);
    form->LeaveFullScreen();
    EXPECT_EQ(vesk::ui::EngineScreenSize().width, 1600);
}

// The factor is the smaller whole quotient of width / 640 and height / 480, and the offsets halve
// the room left over, rounding down. For example, 1600 x 1000 gives min(2, 2) = 2, left (1600 -
// 1280) / 2 = 160 and top (1000 - 960) / 2 = 20, while 1279 x 1000 gives factor 1 and left 319.
TEST(StageMapping, FactorOffsetsAndPoints) {
    struct Case {
        int w, h;
        int factor, left, top;
    };
    const Case cases[] = {
        {640, 480, 1, 0, 0},      {800, 600, 1, 80, 60},   {1280, 960, 2, 0, 0},      {1600, 1000, 2, 160, 20},
        {1920, 1080, 2, 320, 60}, {2560, 1440, 3, 320, 0}, {3840, 2160, 4, 640, 120}, {1279, 1000, 1, 319, 260},
    };
    for (const Case& c : cases) {
        const vesk::StageMapping m = vesk::FitStage(c.w, c.h);
        EXPECT_EQ(m.factor, c.factor) << c.w << "x" << c.h;
        EXPECT_EQ(m.left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(m.top, c.top) << c.w << "x" << c.h;
    }
    struct Point {
        int sx, sy;
        bool onStage;
        int x, y;
    };
    const vesk::StageMapping m = vesk::FitStage(1600, 1000);
    // Stage points are (sx - 160) / 2 and (sy - 20) / 2, rounded down: 161 and 162 give 0 and 1,
    // and 1439 gives 639. The stage spans x 160 to 1439 and y 20 to 979, so 159, 1440, 19 and 980
    // fall on the bars.
    const Point points[] = {
        {160, 20, true, 0, 0},       {161, 21, true, 0, 0},   {162, 22, true, 1, 1},
        {1439, 979, true, 639, 479}, {159, 500, false, 0, 0}, {1440, 500, false, 0, 0},
        {800, 19, false, 0, 0},      {800, 980, false, 0, 0}, {0, 0, false, 0, 0},
    };
    for (const Point& p : points) {
        int x = -1, y = -1;
        EXPECT_EQ(vesk::StagePointOfScreen(m, p.sx, p.sy, x, y), p.onStage) << p.sx << "," << p.sy;
        if (p.onStage) {
            EXPECT_EQ(x, p.x) << p.sx << "," << p.sy;
            EXPECT_EQ(y, p.y) << p.sx << "," << p.sy;
        }
    }
}

// On a 1600 x 1000 desktop the stage is scaled by 2 at (160, 20); the grab shows the green picture
// on that rectangle with black bars around it.
TEST_F(ScreenModeTest, ScaledStageShowsAndMapsClicks) {
    vesk::ui::SetDesktopSizeForTests(1600, 1000);
    TBitmap picture(640, 480);
    picture.Canvas()->Brush.Color = RGBColor(10, 200, 30);
    picture.Canvas()->FillRect(TRect{0, 0, 640, 480});
    form->Image2->Assign(picture);
    form->EnterFullScreen();
    ASSERT_EQ(form->SCREEN_FULL, 1);
    QWidget* stage = Widget(*form->Image2);
    const QImage shown = stage->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(1600, 1000));
    EXPECT_EQ(shown.pixelColor(159, 500), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(160, 20), QColor(10, 200, 30));
    EXPECT_EQ(shown.pixelColor(1439, 979), QColor(10, 200, 30));
    EXPECT_EQ(shown.pixelColor(1440, 979), QColor(Qt::black));

    std::vector<std::pair<int, int>> clicks;
    form->Image2->OnMouseDown = [&](int, unsigned, int x, int y) { clicks.emplace_back(x, y); };
    // The first press, at stage offset (201, 101), maps to (100, 50). The press at (100, 500) is
    // on the left bar and the one at (1500, 990) lies beyond the stage's lower right corner, so
    // only one click reaches OnMouseDown.
    for (QPoint at : {QPoint(160 + 201, 20 + 101), QPoint(100, 500), QPoint(1500, 990)}) {
        QMouseEvent press(QEvent::MouseButtonPress, at, stage->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(stage, &press);
    }
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{100, 50}})) << "presses on the bars are ignored";
}

}  // namespace
}  // namespace vesk::test
