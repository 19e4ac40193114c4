/*
 * Turns a key press into a shortcut action. A table lookup on the key and the Ctrl bit comes
 * first, then a filter that turns auto-repeat of a recognised key into Ignored, so a held key acts
 * only once.
 */
#include "engine/core/shortcuts.h"

#include "platform/ui/forms.h"

namespace vesk::shortcuts {

namespace {
Action ActionOfFirstPress(uint16_t key, unsigned shift) {
    // Ctrl+L is tested before the table; without this check it would open the load window instead
    // of restarting.
    if ((shift & ssCtrl) != 0 && key == 'L') return Action::RestartScenario;
    switch (key) {
        case VK_F1: return Action::JumpToMenu;
        case VK_ESCAPE: return Action::VersionBox;
        case 'L': return Action::LoadWindow;
        case 'S': return Action::SaveLoadWindow;
        case 'Q': return Action::QuitBox;
        default: return Action::None;
    }
}
}  // namespace

Action ActionOfKey(uint16_t key, unsigned shift) {
    const Action action = ActionOfFirstPress(key, shift);
    if (action != Action::None && (shift & ssAutoRepeat) != 0) return Action::Ignored;
    return action;
}

}  // namespace vesk::shortcuts
