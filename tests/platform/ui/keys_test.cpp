// The live key state's "pressed since the last poll" bit, given real Qt key and button events.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/base/clock.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "support/qt_app.h"

namespace {

// The events go through the application as a loop's message processing lets them through.
void Deliver() {
    // Posted events are handled only when events are processed; a few passes let both the press
    // and the release arrive before the test polls.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Press and release both arrive before the next poll, so the key is up again and only the
// pressed-since-poll bit can show the tap.
void TapKey(QWidget& w, Qt::Key key) {
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    Deliver();
}

void ClickButton(QWidget& w, Qt::MouseButton button) {
    QCoreApplication::postEvent(
        &w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), button, button, Qt::NoModifier));
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), button,
                                                    Qt::NoButton, Qt::NoModifier));
    Deliver();
}

// The virtual clock starts at 1000, so the gaps between polls are set by Advance, not by real
// time. The key table is cleared before and after each test, and a shown 40 x 40 widget receives
// the events.
class KeyPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        vesk::clock::UseVirtualClock(true, 1000);
        vesk::keys::ReleaseAllKeys();
        owned = std::make_unique<QWidget>();
        owned->resize(40, 40);
        owned->show();
    }
    void TearDown() override {
        vesk::keys::ReleaseAllKeys();
        vesk::clock::UseVirtualClock(false);
    }
    std::unique_ptr<QWidget> owned;
    QWidget& window() { return *owned; }
};

TEST_F(KeyPollTest, APressBetweenTwoPollsOfALoopReadsOnce) {
    struct Case {
        const char* what;
        std::function<void(QWidget&)> give;
        int polled;
        uint32_t gapMs;  // from the poll before the input to the one after it
        bool tapped;
    } cases[] = {
        {"Space tapped between polls 10 ms apart", [](QWidget& w) { TapKey(w, Qt::Key_Space); }, VK_SPACE, 10, true},
        {"Enter tapped", [](QWidget& w) { TapKey(w, Qt::Key_Return); }, VK_RETURN, 10, true},
        {"Shift tapped", [](QWidget& w) { TapKey(w, Qt::Key_Shift); }, VK_SHIFT, 10, true},
        {"middle button clicked", [](QWidget& w) { ClickButton(w, Qt::MiddleButton); }, VK_MBUTTON, 10, true},
        {"polls as far apart as a loop's may be", [](QWidget& w) { TapKey(w, Qt::Key_Space); }, VK_SPACE,
         kPollLoopGapMs, true},
        // The previous poll ended another loop: the press was the one that went on from there.
        {"polls further apart", [](QWidget& w) { TapKey(w, Qt::Key_Space); }, VK_SPACE, kPollLoopGapMs + 1, false},
        {"another key tapped", [](QWidget& w) { TapKey(w, Qt::Key_Space); }, VK_RETURN, 10, false},
        {"left button clicked, middle polled", [](QWidget& w) { ClickButton(w, Qt::LeftButton); }, VK_MBUTTON, 10,
         false},
        {"nothing given", [](QWidget&) {}, VK_SPACE, 10, false},
    };
    for (const Case& c : cases) {
        vesk::keys::ReleaseAllKeys();
        // This first poll reads nothing and also begins the interval in which the input counts as
        // a tap.
        EXPECT_EQ(GetAsyncKeyState(c.polled), 0) << c.what;
        c.give(window());
        // A gap of up to kPollLoopGapMs keeps both polls in one loop; one millisecond more and the
        // tap is not reported.
        vesk::clock::Advance(c.gapMs);
        const int16_t state = GetAsyncKeyState(c.polled);
        EXPECT_EQ((state & kKeyPressedSincePoll) != 0, c.tapped) << c.what;
        EXPECT_EQ(state & kKeyHeld, 0) << c.what;  // released again: never read as held
        // A third poll 10 ms later must read 0: the tap bit is cleared once it has been read.
        vesk::clock::Advance(10);
        EXPECT_EQ(GetAsyncKeyState(c.polled), 0) << c.what << ": the press reads once";
    }
}

// The fixture's ReleaseAllKeys leaves no earlier poll, so a press before the first poll has no
// interval to count in.
TEST_F(KeyPollTest, APressBeforeTheFirstPollIsNoTap) {
    TapKey(window(), Qt::Key_Space);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
}

// The key is held by SetKeyDown and also tapped, so the first poll reads both bits; the second
// poll still reads held but no longer the tap.
TEST_F(KeyPollTest, AHeldKeyKeepsTheHighBitBesideTheTap) {
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
    vesk::keys::SetKeyDown(VK_SPACE, true);
    TapKey(window(), Qt::Key_Space);
    vesk::clock::Advance(5);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), static_cast<int16_t>(kKeyHeld | kKeyPressedSincePoll));
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), kKeyHeld);
}

TEST_F(KeyPollTest, ReleasingAllKeysForgetsPressesNotPolledYet) {
    EXPECT_EQ(GetAsyncKeyState(VK_RETURN), 0);
    TapKey(window(), Qt::Key_Return);
    // Clearing the keys between the tap and the poll also drops the pending tap.
    vesk::keys::ReleaseAllKeys();
    EXPECT_EQ(GetAsyncKeyState(VK_RETURN), 0);
}

}  // namespace
