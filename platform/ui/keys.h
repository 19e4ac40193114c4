// Live key state and the purge of queued input.
#pragma once

#include <cstdint>
#include <initializer_list>

class TControl;

// The state of a key or mouse button now, without processing any event: the high bit (0x8000)
// is set while it is held down. Key codes are the VK_* codes of platform/ui/forms.h and 'A'..'Z',
// '0'..'9'. On X11 the X server is asked; the in-process key table counts everywhere.
// The low bit (kKeyPressedSincePoll) is set when the application was given a press of it since
// the previous call for the same key, provided that call came at most kPollLoopGapMs before:
// a loop polling a key never misses a tap that comes and goes between two of its polls, while a
// press handled before the loop began (the Enter that turned the page) is not taken for one.
int16_t GetAsyncKeyState(int vk);
constexpr int16_t kKeyHeld = static_cast<int16_t>(0x8000);
constexpr int16_t kKeyPressedSincePoll = 0x0001;
constexpr uint32_t kPollLoopGapMs = 100;
// Whether any of the keys or buttons is held now or was pressed since its previous poll, as
// GetAsyncKeyState tells it for each; the X server is asked once for all the keys and once for
// all the buttons.
bool AnyAsyncKeyDown(std::initializer_list<int> vks);

namespace vesk::keys {
// The in-process key table (used by tests and where no X server answers). ReleaseAllKeys also
// forgets the presses not polled yet.
void SetKeyDown(int vk, bool down);
void ReleaseAllKeys();
}  // namespace vesk::keys

// Drops the key and mouse input that waits in the queue for the window (and the controls on it),
// without delivering any other event.
void PurgeQueuedInput(TControl* window);
