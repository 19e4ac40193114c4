// The timed waits of "wait", "until" and "untiln". Each pass lets the application process its
// messages, so the timer's ticks and the input handlers run inside the wait.
#include <algorithm>

#include "engine/core/mainwindow.h"
#include "platform/base/clock.h"

namespace {

// Longest sleep of one pass: short enough that a wait ends within a few ms of its time, long
// enough that a waiting game does not keep a core busy.
constexpr uint32_t kWaitSliceMs = 5;

// One pass: processes pending messages and, while time is left, sleeps until the next event or
// one slice. False when the wait has to end now: the program is quitting, or a handler run
// during the pass loaded another scenario or reset the game.
bool WaitPass(const TForm1& form, uint32_t generation, uint32_t left) {
    if (left == 0) Application->ProcessMessages();
    else Application->ProcessMessagesAndIdle(std::min(left, kWaitSliceMs));
    return !Application->Terminated() && form.ScriptGeneration == generation;
}

// Waits until mark() ms after from() on the clock. Both are read on every pass, as a nested
// step may run "start" or "untiln" meanwhile. The time waited is summed from the unsigned
// differences of successive clock readings, so a wrap of the 32-bit clock does no harm and a
// pass that oversleeps the longest wait cannot step over its end.
template <class From, class Mark>
void WaitForMark(TForm1& form, From from, Mark mark) {
    const uint32_t generation = form.ScriptGeneration;
    uint32_t base = from();
    uint32_t last = timeGetTime();
    uint64_t elapsed = static_cast<uint32_t>(last - base);
    for (;;) {
        const uint32_t now = timeGetTime();
        if (from() != base) {
            base = from();
            elapsed = static_cast<uint32_t>(now - base);
        } else {
            elapsed += static_cast<uint32_t>(now - last);
        }
        last = now;
        const uint64_t target = mark();
        const bool due = elapsed >= target;
        form.WaitRemaining = static_cast<int>(static_cast<uint32_t>(target - elapsed));
        const uint32_t left = due ? 0 : static_cast<uint32_t>(std::min<uint64_t>(target - elapsed, kWaitSliceMs));
        if (!WaitPass(form, generation, left) || due) return;
    }
}

}  // namespace

void TForm1::WaitTime(uint32_t N) {
    if (Application->Terminated()) return;
    const uint32_t t0 = timeGetTime();
    WaitForMark(
        *this, [t0] { return t0; }, [N] { return N; });
}

void TForm1::WaitUntil(uint32_t N) {
    if (N == 0 || StartTime == 0 || Application->Terminated()) return;
    UntilMark = static_cast<int>(N);
    const uint32_t generation = ScriptGeneration;
    WaitForMark(
        *this, [this] { return StartTime; }, [N] { return N; });
    if (ScriptGeneration == generation) WaitRemaining = 0;
}

void TForm1::WaitUntilNext(int32_t N) {
    if (N == 0 || StartTime == 0 || Application->Terminated()) return;
    // The first "untiln" after "start" counts N twice: the mark starts at N and then moves by N.
    uint32_t mark = static_cast<uint32_t>(UntilMark);
    if (mark == 0) mark = static_cast<uint32_t>(N);
    mark += static_cast<uint32_t>(N);
    UntilMark = static_cast<int>(mark);
    const uint32_t generation = ScriptGeneration;
    WaitForMark(
        *this, [this] { return StartTime; }, [this] { return static_cast<uint32_t>(UntilMark); });
    if (ScriptGeneration == generation) WaitRemaining = 0;
}
