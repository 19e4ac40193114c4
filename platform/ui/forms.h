// Forms, the application object, the window timer and message boxes; the toolkit stays in forms.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/engineerror.h"
#include "platform/ui/control.h"

// The application's standard exception box, and the plain message box (texts are Shift-JIS).
// Once a quit has been asked for they no longer open; their text goes to standard error.
void ShowMessage(const std::string& sjisText);
void ShowErrorBox(const std::string& sjisText);

namespace vesk::ui {
// Tests record message boxes instead of showing them: while a hook is set, ShowMessage and the
// exception box call it with the text and return at once.
using MessageHook = std::function<void(const std::string& sjisText, bool isError)>;
void SetMessageHook(MessageHook hook);
}  // namespace vesk::ui

// Runs an event handler: an exception abandons the handler and is shown in the application's
// exception box; it never passes into the toolkit's event loop.
template <class F>
void RunHandler(F&& handler) {
    try {
        handler();
    } catch (const EngineError& e) {
        ShowErrorBox(e.what());
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

class TApplication {
public:
    // Runs the message loop of the shown windows until the application is told to quit.
    int Run();
    // Delivers pending events (timers, input, paints) and returns; nested calls are allowed.
    void ProcessMessages();
    // Like ProcessMessages, then waits at most maxMs for the next event so a polling loop does not
    // spin a core. With the virtual clock it advances the clock by maxMs instead of waiting.
    void ProcessMessagesAndIdle(uint32_t maxMs);
    // Asks the application to quit: the message loop and every running modal window end (a
    // modal window as its Cancel would end it), and none opens any more.
    void Terminate();
    // A quit has been asked for, by Terminate() or by a terminate signal not yet delivered to the
    // message loop. Loops that process no messages read it each frame, as they read the keys.
    bool Terminated() const;
    // For a signal handler: makes Terminated() true at once; nothing else is safe to do there.
    static void NoteQuitSignal();
    // Tests that run several windows one after another start each with a fresh quit state.
    void ResetTerminated();
    // The title of the application's message boxes (Shift-JIS); the program's name when unset.
    void SetTitle(const std::string& sjisTitle);

    // The program's arguments after the program name, as given.
    std::vector<std::string> Arguments;
    // The program's own path as started (argv[0]).
    std::string ExeName;

private:
    bool terminated_ = false;
};

extern TApplication* Application;

// The window timer. The toolkit never re-enters a timer's handler from a nested event loop, but
// the engine needs exactly that (ticks run inside waits that process messages), so the timer only
// posts one coalesced queued call of the handler, and queued calls are delivered in nested loops
// too. With the virtual clock, ProcessMessages() fires due timers from the virtual time instead.
class TTimer {
public:
    // An owner's timer goes with the owner's window at the latest.
    explicit TTimer(TControl* owner = nullptr);
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    void SetInterval(uint32_t ms);
    uint32_t Interval() const { return interval_; }
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    std::function<void()> OnTimer;

    // Called by the application's message processing when the virtual clock is on.
    static void FireDueVirtualTimers();

private:
    struct Impl;
    void Elapsed();
    void Deliver();

    std::unique_ptr<Impl> impl_;
    uint32_t interval_ = 1000;
    bool enabled_ = false;
    bool posted_ = false;
    uint32_t virtualDue_ = 0;
    // A queued call that is still waiting when the timer goes away finds this expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Shift state bits of key and mouse events.
// ssAutoRepeat marks a key press that the keyboard repeats while the key is held.
enum ShiftState : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssAutoRepeat = 64
};

// How a window's frame looks: bsNone has none at all, bsDialog only a caption with a close box.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };

// A form: a top-level window with a client area of fixed size. Key events reach OnKeyDown with
// the virtual key code and the shift state.
class TForm : public TControl {
public:
    // With an owner the form is a window of its own that goes with its owner at the latest.
    explicit TForm(TControl* owner = nullptr);

    void SetCaption(const std::string& sjisCaption);
    std::string Caption() const;
    void SetClientSize(int width, int height);
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void RemoveMaximizeButton();
    // Changing the frame of a shown window shows it again.
    void SetBorderStyle(TFormBorderStyle style);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    // The size with the frame (see platform/ui/placement.h).
    int OuterWidth() const;
    int OuterHeight() const;
    // Asks the window to close, as its close box does (OnClose runs).
    void Close();
    // Files dropped on the window from the desktop reach OnDropFiles.
    void DragAcceptFiles(bool on);
    // The colour of button faces on this window.
    TColor ButtonFaceColor() const;

    // Key handler hook: virtual key code (VK_*), shift state bits.
    std::function<void(uint16_t& key, unsigned shift)> OnKeyDown;
    // Asked when the window is about to close (window close button, Close(), SIGTERM).
    std::function<void()> OnClose;
    // The window's size changed.
    std::function<void()> OnResize;
    // Dropped files: the paths as the disk spells them.
    std::function<void(const std::vector<std::string>& paths)> OnDropFiles;

private:
    TFormBorderStyle borderStyle_ = bsSizeable;
};

// Simple containers used as movie areas, and framed areas of dialogs.
enum TPanelBevel { bvNone, bvLowered, bvRaised };

class TPanel : public TControl {
public:
    explicit TPanel(TControl* parent);
    // The outer bevel: a one-pixel frame drawn inside the panel's edge (none by default).
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return bevel_; }
    // The inner bevel: one pixel inside the outer one (none by default).
    void SetBevelInner(TPanelBevel bevel);
    TPanelBevel BevelInner() const { return innerBevel_; }

    std::function<void()> OnClick;
    // Mouse moves over the panel's own surface: shift state bits, position in the panel. Without
    // a handler the moves go on to the parent as before.
    std::function<void(unsigned shift, int x, int y)> OnMouseMove;

private:
    TPanelBevel bevel_ = bvNone;
    TPanelBevel innerBevel_ = bvNone;
};

// Virtual key codes.
enum : uint16_t {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
};
