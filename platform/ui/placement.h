// Where windows stand on the desktop: every window is placed, centred and measured by its outer
// rectangle, frame included, as the player sees it. The window manager draws the frame, and it
// is known only once the window is on the screen; until then a window counts with the frame the
// window manager gave another window of the program, else with the frame it was designed with.
// A window placed before its own frame is known is put right again as soon as it is.
#pragma once

class TControl;

namespace vesk::ui {

// The frame a window was designed with: on each side, and the caption above the top side.
struct DesignFrame {
    int side = 0;
    int caption = 0;
};
void SetDesignFrame(TControl& window, DesignFrame frame);

// The outer size: the client area with the frame as above.
int OuterWidthOf(const TControl& window);
int OuterHeightOf(const TControl& window);

// Puts the outer top-left corner at left, top.
void PlaceWindowAt(TControl& window, int left, int top);
// Left := (screen width - outer width) halved, top likewise.
enum class Halving { TowardZero, ArithmeticShift };
void CentreWindowOnScreen(TControl& window, Halving halving);

// The outer top-left corner: where the window was placed while that is still being carried out,
// else where it stands (the user may have moved it).
int WindowLeft(const TControl& window);
int WindowTop(const TControl& window);

// Whether the window still waits for its frame to be put where it was placed.
bool PlacementPending(const TControl& window);

}  // namespace vesk::ui
