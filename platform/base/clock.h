// The millisecond clock of the engine: a 32-bit value that wraps, like the system's multimedia
// clock. Tests switch to a virtual clock that only moves when Sleep() or Advance() is called,
// so fades and waits of any length run instantly and exactly.
#pragma once

#include <cstdint>

uint32_t timeGetTime();
void Sleep(uint32_t ms);
// Sleeps until timeGetTime() reaches tick (wrapping like it), waking right at that millisecond's
// start rather than somewhere inside it; returns at once when tick has already come.
void SleepUntil(uint32_t tick);

namespace vesk::clock {

void UseVirtualClock(bool on, uint32_t start = 0);
bool IsVirtual();
void Advance(uint32_t ms);

// Work that message processing runs first while the clock is virtual, for units below the forms
// that time their own ends on it; adding the same work again adds nothing.
void AddVirtualDueWork(void (*work)());
void RunVirtualDueWork();

// Calendar time in whole seconds (seeds the random generator, counts the title window's stay).
int64_t CalendarSeconds();

}  // namespace vesk::clock
