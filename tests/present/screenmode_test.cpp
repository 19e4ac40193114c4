// Window mode and full-screen mode of the main window.
#include <gtest/gtest.h>

#include "support/qt_app.h"
#include "engine/core/mainwindow.h"
#include "platform/desktop.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::Widget;

namespace vesk::test {
namespace {

class ScreenModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        form = std::make_unique<TForm1>();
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
    bool Borderless() const { return Widget(*form)->windowFlags().testFlag(Qt::FramelessWindowHint); }
    std::unique_ptr<TForm1> form;
};

TEST_F(ScreenModeTest, FullScreenOnlyWhereTheDesktopHolds640By480) {
    struct Case {
        int w, h;
        bool full;
    } cases[] = {{639, 480, false}, {640, 479, false}, {320, 200, false}, {640, 480, true}, {1920, 1080, true}};
    for (const Case& c : cases) {
        form->LeaveFullScreen();
        vesk::ui::SetDesktopSizeForTests(c.w, c.h);
        form->SCREEN_FULL = 1;
        form->EnterFullScreen();
        EXPECT_EQ(form->SCREEN_FULL, c.full ? 1 : 0) << c.w << "x" << c.h;
        EXPECT_EQ(Borderless(), c.full) << c.w << "x" << c.h;
        EXPECT_TRUE(Widget(*form)->isVisible());
        EXPECT_EQ(form->ClientWidth(), 640);
        EXPECT_EQ(form->ClientHeight(), 480);
        if (c.full) {
            EXPECT_EQ(Widget(*form)->x(), 0);
            EXPECT_EQ(Widget(*form)->y(), 0);
        } else {
            EXPECT_EQ(Widget(*form)->x(), 37) << "the window mode stays";
        }
    }
}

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
    // and back again
    form->EnterFullScreen();
    EXPECT_EQ(form->SCREEN_FULL, 1);
    EXPECT_TRUE(Borderless());
}

}  // namespace
}  // namespace vesk::test
