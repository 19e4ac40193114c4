// Modal windows: one dialog base. The toolkit's own Esc (close) and Enter (default button)
// handling is switched off, so a window reacts to keys only through its own controls and handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/forms.h"

class TButton;

// The frame a window with an ordinary sizeable border has around its client area.
constexpr int kSizeableFrame = 4;
constexpr int kCaptionHeight = 19;

class TDialog : public TControl {
public:
    explicit TDialog(TControl* owner = nullptr);

    // A sizeable border lets the user resize the window; single and dialog borders keep its size.
    void SetBorderStyle(TFormBorderStyle style);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }

    void SetCaption(const std::string& sjisCaption);
    std::string Caption() const;
    void SetClientSize(int width, int height);
    // An outer size of a sizeable window: the client area is what the frame leaves.
    void SetOuterSize(int width, int height);
    // The size with the frame (see platform/ui/placement.h; designed with the sizeable one).
    int OuterWidth() const;
    int OuterHeight() const;
    // Left := (screen width - outer width) / 2, top likewise, truncated toward zero.
    void CentreOnScreen();

    // Shows the window modally until Close() or the close box ends the run. A quit ends it as the
    // close box does; once the application is quitting the window is not shown and 0 returns.
    int ShowModal();
    void Close();

    // A window without border or caption (the title window); call before it is shown.
    void SetBorderless();
    // Chains the controls in their tab order and gives the first shown one the focus.
    void FocusFirstControl();

    std::function<void()> OnShow;
    // The default button: Enter presses it wherever the focus is. None by default.
    TButton* DefaultButton = nullptr;
    // The cancel button: Esc presses it wherever the focus is. None by default.
    TButton* CancelButton = nullptr;
    // Keys sent to the window itself (no control has the focus): virtual key code, shift state.
    std::function<void(uint16_t& key, unsigned shift)> OnKeyDown;

private:
    TFormBorderStyle borderStyle_ = bsSizeable;
};

namespace vesk::ui {
// Tests answer modal windows: while a hook is set, each ShowModal calls it from inside the modal
// run once the window is shown; the hook clicks or types and usually closes the window.
using ModalHook = std::function<void(TDialog& dialog)>;
void SetModalHook(ModalHook hook);

// The home-page link opener: http and https links only. Tests replace the opener.
using UrlOpener = std::function<void(const std::string& url)>;
void SetUrlOpenerForTests(UrlOpener opener);
void OpenWebLink(const std::string& url);
}  // namespace vesk::ui
