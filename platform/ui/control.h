// What every window and control has: a place in its parent, visibility, focus, painting and a
// font. The toolkit widget behind a control stays in platform/; either side may go first:
// deleting a control deletes its widget, and a widget deleted with its parent takes its control.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/picture/graphics.h"

namespace vesk::ui {
struct ControlLink;
}

enum TCursor { crDefault, crHandPoint };

class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // Left and top in the parent (on the desktop for a window), the outer size; negative sizes
    // count as 0.
    void SetBounds(int left, int top, int width, int height);
    void SetPosition(int left, int top);
    void SetSize(int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // Takes the size its text needs (labels).
    void AdjustSize();

    // The control's own visible flag (true also while its window is not yet shown).
    bool Visible() const;
    // Visible on the screen: its own flag and every parent's.
    bool Showing() const;
    // Showing, and its window exposed by the window system. A window manager may take a while to
    // map a shown window; what is painted before then never reaches the screen.
    bool OnScreen() const;
    void SetVisible(bool on);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void BringToFront();
    void SendToBack();

    // Paints at the next return to the message loop.
    void Invalidate();
    // Paints at once, without returning to the message loop (nothing while not showing).
    void Repaint();

    void SetFocus();
    bool Focused() const;
    // Whether Tab and clicks give the control itself the focus.
    void SetTabStop(bool on);
    // The tab order among the controls of its parent, 0 first.
    void SetTabOrder(int order);
    int TabOrder() const;

    // Name (Shift-JIS) and pixel height of the font its texts are drawn in.
    void SetFont(const TFont& font);
    void SetCursor(TCursor cursor);
    // Kept with the control; nothing shows it.
    void SetHint(const std::string& sjisHint) { hint_ = sjisHint; }
    const std::string& Hint() const { return hint_; }

    // Runs call from the message loop once the running handler has returned; a control deleted
    // first drops it.
    void QueueCall(std::function<void()> call);

    // The toolkit side, for platform/ and its test support.
    vesk::ui::ControlLink& Link() const { return *link_; }

protected:
    TControl();

private:
    std::unique_ptr<vesk::ui::ControlLink> link_;
    std::string hint_;
};

namespace vesk::ui {
// Chains the focusable controls of a window in their tab order: the controls of each parent by
// their tab order, a container's controls where the container stands. Returns the first one
// (the one that has the focus when the window opens), or none.
TControl* ApplyTabOrder(TControl& window);
}  // namespace vesk::ui
