/*
 * Serves the millisecond clock from either the system's monotonic clock or a virtual counter that
 * only Sleep, SleepUntil and Advance move. UseVirtualClock sets the shared mode and start value,
 * and every clock call checks that mode.
 */
#include "platform/base/clock.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace {
bool g_virtual = false;
uint32_t g_virtualNow = 0;

uint64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Cutting to 32 bits makes the value wrap about every 49.7 days.
uint32_t MonotonicMs() { return static_cast<uint32_t>(MonotonicNs() / 1000000u); }

// A tick less than half the clock's range ahead counts as the future; any other as come.
int32_t TicksUntil(uint32_t tick, uint32_t now) { return static_cast<int32_t>(tick - now); }
}  // namespace

uint32_t timeGetTime() { return g_virtual ? g_virtualNow : MonotonicMs(); }

void Sleep(uint32_t ms) {
    if (g_virtual) {
        g_virtualNow += ms;
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so a sleep cut short by a signal resumes for
    // only the remainder.
    while (nanosleep(&ts, &ts) != 0) {}
}

void SleepUntil(uint32_t tick) {
    if (g_virtual) {
        // The counter only jumps forward. With the clock at 100, a tick of 50 has already come and
        // the clock stays at 100.
        if (TicksUntil(tick, g_virtualNow) > 0) g_virtualNow = tick;
        return;
    }
    const uint64_t now = MonotonicNs();
    const int32_t ahead = TicksUntil(tick, static_cast<uint32_t>(now / 1000000u));
    if (ahead <= 0) return;
    const uint64_t wake = (now / 1000000u + static_cast<uint64_t>(ahead)) * 1000000u;
    timespec ts{static_cast<time_t>(wake / 1000000000u), static_cast<long>(wake % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

namespace vesk::clock {

void UseVirtualClock(bool on, uint32_t start) {
    g_virtual = on;
    g_virtualNow = start;
}

bool IsVirtual() { return g_virtual; }

void Advance(uint32_t ms) { g_virtualNow += ms; }

namespace {
std::vector<void (*)()>& DueWork() {
    static std::vector<void (*)()> work;
    return work;
}
}  // namespace

void AddVirtualDueWork(void (*work)()) {
    std::vector<void (*)()>& all = DueWork();
    if (work && std::find(all.begin(), all.end(), work) == all.end()) all.push_back(work);
}

void RunVirtualDueWork() {
    for (void (*work)() : DueWork()) work();
}

int64_t CalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace vesk::clock
