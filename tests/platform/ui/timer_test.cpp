// TTimer on the virtual clock: ticks by interval, one coalesced call however late, delivery
// inside a handler that processes messages, and nothing once the timer is gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/base/clock.h"
#include "platform/ui/forms.h"
#include "support/qt_app.h"

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        vesk::clock::UseVirtualClock(true, 1000);
        owner = std::make_unique<TForm>();
        timer = std::make_unique<TTimer>(owner.get());
        timer->SetInterval(50);
        timer->OnTimer = [this] { ++ticks; };
    }
    void TearDown() override {
        timer.reset();
        vesk::clock::UseVirtualClock(false);
    }
    std::unique_ptr<TForm> owner;
    std::unique_ptr<TTimer> timer;
    int ticks = 0;
};

TEST_F(TimerTest, TicksOncePerIntervalOnlyWhileEnabled) {
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 0) << "not enabled yet";
    timer->SetEnabled(true);
    vesk::clock::Advance(49);
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 0);
    vesk::clock::Advance(1);
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 1);
    // Far behind: still one call, not one per missed interval.
    vesk::clock::Advance(500);
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 2);
    timer->SetEnabled(false);
    vesk::clock::Advance(500);
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, TicksReachAHandlerThatProcessesMessages) {
    int depth = 0, deepest = 0;
    timer->OnTimer = [&] {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        if (depth == 1) {
            // A wait inside the handler: later ticks run nested in it.
            for (int i = 0; i < 3; ++i) {
                vesk::clock::Advance(50);
                Application->ProcessMessages();
            }
        }
        --depth;
    };
    timer->SetEnabled(true);
    vesk::clock::Advance(50);
    Application->ProcessMessages();
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(ticks, 4);
}

TEST_F(TimerTest, AQueuedCallOfADeletedTimerIsDropped) {
    timer->SetEnabled(true);
    vesk::clock::Advance(50);
    TTimer::FireDueVirtualTimers();  // the call is queued, not yet delivered
    timer.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);
}

}  // namespace
