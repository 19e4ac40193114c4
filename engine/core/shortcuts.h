// The player's shortcut keys as a table from a key press to what it asks for, without the
// window: the key handler carries the action out.
#pragma once

#include <cstdint>

namespace vesk::shortcuts {

// Ignored: a shortcut key that the keyboard repeats while it is held; it is used up and does
// nothing, since it would open the same window again each time the last one closes.
enum class Action { None, Ignored, RestartScenario, JumpToMenu, VersionBox, LoadWindow, SaveLoadWindow, QuitBox };

// Only Ctrl is looked at among the modifiers (Shift+S is S, Ctrl+Shift+L restarts); shift may
// carry ssAutoRepeat.
Action ActionOfKey(uint16_t key, unsigned shift);

}  // namespace vesk::shortcuts
