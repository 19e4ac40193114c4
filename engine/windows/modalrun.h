// How every engine window is run by its opener: created anew, known through its global pointer
// while it is open, centred on the screen, shown modally and released afterwards.
#pragma once

#include <memory>

namespace vesk::windows {

template <class Window>
void RunCentredModal(Window*& global) {
    auto window = std::make_unique<Window>();
    global = window.get();
    // The pointer never outlives the window, also when the modal run is left by an error.
    struct Forget {
        Window*& pointer;
        ~Forget() { pointer = nullptr; }
    } forget{global};
    window->CentreOnScreen();
    window->ShowModal();
}

}  // namespace vesk::windows
