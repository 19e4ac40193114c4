// The timed waits: their arithmetic on the virtual clock, the timer ticking inside them, and the
// ways they end early (quit, a new script).
#include <QMetaObject>

#include "core/interpreter_fixture.h"

namespace vesk::test {
namespace {

class WaitsTest : public InterpreterTest {
protected:
    // Runs f from the event queue at the wait's first pass.
    template <class F>
    void DuringWait(F f) {
        QMetaObject::invokeMethod(&TestApplication(), f, Qt::QueuedConnection);
    }
    uint32_t Timed(const std::function<void()>& wait) {
        const uint32_t before = timeGetTime();
        wait();
        return timeGetTime() - before;
    }
};

TEST_F(WaitsTest, ZeroWaitStillProcessesMessagesOnce) {
    bool handled = false;
    DuringWait([&] { handled = true; });
    EXPECT_EQ(Timed([&] { form->WaitTime(0); }), 0u);
    EXPECT_TRUE(handled);
}

TEST_F(WaitsTest, ClockWrapDoesNoHarm) {
    vesk::clock::UseVirtualClock(true, 0xFFFFFF00u);
    EXPECT_EQ(Timed([&] { form->WaitTime(1000); }), 1000u);

    vesk::clock::UseVirtualClock(true, 0xFFFFFE00u);
    form->StartTime = timeGetTime();
    form->UntilMark = 0;
    EXPECT_EQ(Timed([&] { form->WaitUntil(1000); }), 1000u);
    EXPECT_EQ(Timed([&] { form->WaitUntilNext(300); }), 300u);
    EXPECT_EQ(form->UntilMark, 1300);
    EXPECT_EQ(form->WaitRemaining, 0);
}

TEST_F(WaitsTest, UntilAndUntilNextNeedAStart) {
    form->StartTime = 0;
    EXPECT_EQ(Timed([&] { form->WaitUntil(500); }), 0u);
    EXPECT_EQ(Timed([&] { form->WaitUntilNext(500); }), 0u);
    EXPECT_EQ(form->UntilMark, 0);
}

TEST_F(WaitsTest, RemainingTimeIsShownWhileWaiting) {
    int seen = -1;
    DuringWait([&] { seen = form->WaitRemaining; });
    form->WaitTime(400);
    EXPECT_EQ(seen, 400);
    EXPECT_EQ(form->WaitRemaining, 0);
}

TEST_F(WaitsTest, TimerTicksInsideAWait) {
    int ticks = 0;
    form->Timer1->OnTimer = [&] { ++ticks; };
    form->Timer1->SetEnabled(true);
    form->WaitTime(500);
    EXPECT_GE(ticks, 9);
    EXPECT_LE(ticks, 10);
}

TEST_F(WaitsTest, RealTimerTicksInsideAWaitOfItsOwnHandler) {
    // On the real clock and the real QTimer: a tick whose handler waits still sees the ticks that
    // follow, which Qt would hold back until the handler returned if the timer called it directly.
    vesk::clock::UseVirtualClock(false);
    bool inside = false;
    bool done = false;
    int nested = 0;
    form->Timer1->OnTimer = [&] {
        if (inside) {
            ++nested;
            return;
        }
        if (done) return;
        inside = true;
        for (int i = 0; i < 200 && nested == 0; ++i) form->WaitTime(50);
        inside = false;
        done = true;
    };
    form->Timer1->SetEnabled(true);
    for (int i = 0; i < 2000 && !done; ++i) Application->ProcessMessagesAndIdle(10);
    form->Timer1->SetEnabled(false);
    EXPECT_TRUE(done);
    EXPECT_GE(nested, 1);
}

TEST_F(WaitsTest, LongestWaitEndsOnTheClock) {
    // Each tick moves the clock a quarter of the 32-bit range on: the wait needs four of them
    // (a fifth may fire in its last pass).
    int ticks = 0;
    form->Timer1->OnTimer = [&] {
        ++ticks;
        vesk::clock::Advance(1u << 30);
    };
    form->Timer1->SetEnabled(true);
    form->WaitTime(4294967295u);
    EXPECT_GE(ticks, 4);
    EXPECT_LE(ticks, 5);
    EXPECT_LE(form->WaitRemaining, 0);
}

TEST_F(WaitsTest, HugeDurationsFromTheScriptSaturate) {
    // Each tick moves the clock a quarter of the 32-bit range on. "wait" beyond the unsigned range
    // waits its largest value (four ticks, a fifth in the last pass), not the number's low bits;
    // "untiln" moves its mark by the largest signed value, twice after "start".
    int ticks = 0;
    form->Timer1->OnTimer = [&] {
        ++ticks;
        vesk::clock::Advance(1u << 30);
    };
    form->Timer1->SetEnabled(true);
    Load("[wait]99999999999\n[start]\n[untiln]4294967295\n[set]x=1\n");
    Step();
    EXPECT_GE(ticks, 4);
    EXPECT_LE(ticks, 5);
    Steps(2);
    EXPECT_EQ(Line(), 4);
    EXPECT_EQ(static_cast<uint32_t>(form->UntilMark), 4294967294u);
    EXPECT_EQ(form->WaitRemaining, 0);
}

TEST_F(WaitsTest, QuitEndsEveryWait) {
    const std::function<void()> waits[] = {
        [&] { form->WaitTime(600000); },
        [&] { form->WaitUntil(600000); },
        [&] { form->WaitUntilNext(600000); },
    };
    for (const auto& wait : waits) {
        Application->ResetTerminated();
        form->StartTime = timeGetTime();
        form->UntilMark = 0;
        DuringWait([] { Application->Terminate(); });
        EXPECT_LT(Timed(wait), 50u);
        // A wait started after the quit does not wait at all.
        EXPECT_EQ(Timed(wait), 0u);
    }
}

TEST_F(WaitsTest, NewScriptEndsEveryWait) {
    const std::function<void()> waits[] = {
        [&] { form->WaitTime(600000); },
        [&] { form->WaitUntil(600000); },
        [&] { form->WaitUntilNext(600000); },
    };
    for (const auto& wait : waits) {
        form->StartTime = timeGetTime();
        form->UntilMark = 0;
        DuringWait([&] { form->ResetGameState(); });
        EXPECT_LT(Timed(wait), 50u);
    }
}

}  // namespace
}  // namespace vesk::test
