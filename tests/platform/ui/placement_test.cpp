// Windows are placed, centred and measured by their outer rectangle, frame included. The
// offscreen platform frames a shown window with two pixels on each side, so frame and client
// area differ here as under a window manager.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/ui/desktop.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/placement.h"
#include "platform/testsupport/widgets.h"
#include "support/qt_app.h"

using vesk::testsupport::Widget;
using vesk::ui::Halving;

namespace {

constexpr int kScreenW = 1001;
constexpr int kScreenH = 701;

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        vesk::ui::SetDesktopSizeForTests(kScreenW, kScreenH);
    }
    void TearDown() override { vesk::ui::SetDesktopSizeForTests(0, 0); }
};

// Until the window stands where it was placed with the frame it really has.
void WaitForPlacement(TControl& window) {
    QElapsedTimer waited;
    waited.start();
    while (vesk::ui::PlacementPending(window) && waited.elapsed() < 5000) Application->ProcessMessagesAndIdle(5);
    Application->ProcessMessages();
}

void ShowAndSettle(TControl& window) {
    window.Show();
    WaitForPlacement(window);
}

enum class Kind { Form, OwnedForm, BorderlessForm, SizeableDialog, DialogBorder };

struct Made {
    std::unique_ptr<TForm> owner;
    std::unique_ptr<TControl> window;
};

Made Make(Kind kind, int clientW, int clientH) {
    Made m;
    switch (kind) {
        case Kind::Form:
        case Kind::OwnedForm:
        case Kind::BorderlessForm: {
            if (kind == Kind::OwnedForm) m.owner = std::make_unique<TForm>();
            auto form = std::make_unique<TForm>(m.owner.get());
            form->SetClientSize(clientW, clientH);
            if (kind == Kind::BorderlessForm) form->SetBorderStyle(bsNone);
            m.window = std::move(form);
            break;
        }
        case Kind::SizeableDialog:
        case Kind::DialogBorder: {
            auto dialog = std::make_unique<TDialog>();
            if (kind == Kind::DialogBorder) dialog->SetBorderStyle(bsDialog);
            dialog->SetClientSize(clientW, clientH);
            m.window = std::move(dialog);
            break;
        }
    }
    return m;
}

enum class How { At, CentreTowardZero, CentreShift };

void PlaceWindow(TControl& window, How how, int left, int top) {
    if (how == How::At) window.SetPosition(left, top);
    else
        vesk::ui::CentreWindowOnScreen(window,
                                       how == How::CentreShift ? Halving::ArithmeticShift : Halving::TowardZero);
}

int HalfOf(int v, How how) { return how == How::CentreShift ? (v >> 1) : v / 2; }

TEST_F(Placement, TheFrameStandsWhereTheWindowIsPlaced) {
    struct Case {
        const char* name;
        Kind kind;
        How how;
        bool placedAfterShow;  // else placed before it is first shown
        int clientW, clientH;
        int left, top;  // for How::At
        bool framed;
    };
    const Case cases[] = {
        {"form at a point, placed first", Kind::Form, How::At, false, 320, 482, 660, 20, true},
        {"form at a point, placed once shown", Kind::Form, How::At, true, 320, 482, 660, 20, true},
        {"owned form at a point once shown", Kind::OwnedForm, How::At, true, 320, 482, 100, 100, true},
        {"form partly off the screen", Kind::Form, How::At, true, 200, 100, 900, 650, true},
        {"borderless form at the corner", Kind::BorderlessForm, How::At, true, 640, 480, 0, 0, false},
        {"dialog centred when shown", Kind::SizeableDialog, How::CentreTowardZero, true, 287, 89, 0, 0, true},
        {"dialog centred before it is shown", Kind::SizeableDialog, How::CentreTowardZero, false, 181, 64, 0, 0, true},
        {"dialog-border box centred", Kind::DialogBorder, How::CentreTowardZero, false, 382, 166, 0, 0, true},
        {"form centred by shifts", Kind::Form, How::CentreShift, false, 232, 318, 0, 0, true},
        {"form centred once shown", Kind::Form, How::CentreTowardZero, true, 640, 480, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Made m = Make(c.kind, c.clientW, c.clientH);
        TControl& window = *m.window;
        if (m.owner) ShowAndSettle(*m.owner);
        if (c.placedAfterShow) ShowAndSettle(window);
        PlaceWindow(window, c.how, c.left, c.top);
        if (!c.placedAfterShow) ShowAndSettle(window);
        WaitForPlacement(window);

        const QRect outer = Widget(window)->frameGeometry();
        const QRect client = Widget(window)->geometry();
        EXPECT_EQ(outer.size() != client.size(), c.framed) << "the platform frames the window";
        const QPoint want = c.how == How::At ? QPoint(c.left, c.top)
                                             : QPoint(HalfOf(kScreenW - outer.width(), c.how),
                                                      HalfOf(kScreenH - outer.height(), c.how));
        EXPECT_EQ(outer.topLeft(), want);
        EXPECT_EQ(client.topLeft(), want + (client.topLeft() - outer.topLeft()));
        EXPECT_EQ(QPoint(window.Left(), window.Top()), want) << "read back as placed";
    }
}

// A window placed and at once read back (a program that ends right after opening a window)
// reports the place it was given, not its client area's.
TEST_F(Placement, AWindowReadBackBeforeItIsFramedReportsItsPlace) {
    TForm form;
    form.SetClientSize(320, 482);
    form.Show();
    form.SetPosition(660, 20);
    EXPECT_EQ(QPoint(form.Left(), form.Top()), QPoint(660, 20));
    WaitForPlacement(form);
    EXPECT_EQ(QPoint(form.Left(), form.Top()), QPoint(660, 20));
}

// Written at exit and read again at the next start, a window's place does not creep.
TEST_F(Placement, PlaceReadBackAndPlacedAgainStaysPut) {
    int left = 660, top = 20;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        TForm form;
        form.SetClientSize(320, 482);
        form.Show();
        form.SetPosition(left, top);
        WaitForPlacement(form);
        left = form.Left();
        top = form.Top();
        EXPECT_EQ(QPoint(left, top), QPoint(660, 20));
    }
}

// Before a window is on the screen its outer size counts with the frame an already framed
// window of the program has, and with the frame it was designed with while there is none.
TEST_F(Placement, OuterSizeBeforeTheWindowIsShown) {
    TDialog alone;
    alone.SetClientSize(287, 89);
    EXPECT_EQ(QSize(alone.OuterWidth(), alone.OuterHeight()),
              QSize(287 + 2 * kSizeableFrame, 89 + 2 * kSizeableFrame + kCaptionHeight));

    TForm shown;
    shown.SetClientSize(100, 100);
    ShowAndSettle(shown);
    const QRect frame = Widget(shown)->frameGeometry();
    const QSize margins = frame.size() - Widget(shown)->size();
    ASSERT_FALSE(margins.isNull());
    EXPECT_EQ(QSize(shown.OuterWidth(), shown.OuterHeight()), frame.size());
    EXPECT_EQ(QSize(alone.OuterWidth(), alone.OuterHeight()), QSize(287, 89) + margins);
}

}  // namespace
