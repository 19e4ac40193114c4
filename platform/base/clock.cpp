#include "platform/base/clock.h"

#include <ctime>

namespace {
bool g_virtual = false;
uint32_t g_virtualNow = 0;

uint32_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}
}  // namespace

uint32_t timeGetTime() { return g_virtual ? g_virtualNow : MonotonicMs(); }

void Sleep(uint32_t ms) {
    if (g_virtual) {
        g_virtualNow += ms;
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

namespace vesk::clock {

void UseVirtualClock(bool on, uint32_t start) {
    g_virtual = on;
    g_virtualNow = start;
}

bool IsVirtual() { return g_virtual; }

void Advance(uint32_t ms) { g_virtualNow += ms; }

int64_t CalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace vesk::clock
