// Forms, the application object, the window timer and message boxes, on Qt 6 Widgets.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QTimer;

// An error that the described platform raises: carries the message text (Shift-JIS bytes).
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& sjisMessage) : std::runtime_error(sjisMessage) {}
};

// The application's standard exception box, and the plain message box (texts are Shift-JIS).
void ShowMessage(const std::string& sjisText);
void ShowErrorBox(const std::string& sjisText);

namespace vesk::ui {
// Tests record message boxes instead of showing them: while a hook is set, ShowMessage and the
// exception box call it with the text and return at once.
using MessageHook = std::function<void(const std::string& sjisText, bool isError)>;
void SetMessageHook(MessageHook hook);
}  // namespace vesk::ui

// Runs an event handler the way the described platform does: an exception abandons the handler
// and is shown in the application's exception box; it never passes into Qt's event loop.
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
    // Delivers pending events (timers, input, paints) and returns; nested calls are allowed.
    void ProcessMessages();
    // Like ProcessMessages, then waits at most maxMs for the next event so a polling loop does not
    // spin a core. With the virtual clock it advances the clock by maxMs instead of waiting.
    void ProcessMessagesAndIdle(uint32_t maxMs);
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Tests that run several windows one after another start each with a fresh quit state.
    void ResetTerminated() { terminated_ = false; }

    // The program's arguments after the program name, as given.
    std::vector<std::string> Arguments;
    // The program's own path as started (argv[0]).
    std::string ExeName;

private:
    bool terminated_ = false;
};

extern TApplication* Application;

// The window timer. Qt never re-enters a timer's handler from a nested event loop, but the engine
// needs exactly that (ticks run inside waits that process messages), so the QTimer only posts one
// coalesced queued call of the handler, and queued calls are delivered in nested loops too.
// With the virtual clock, ProcessMessages() fires due timers from the virtual time instead.
class TTimer {
public:
    explicit TTimer(QObject* owner);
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
    void Elapsed();
    void Deliver();

    QObject* owner_;
    QTimer* qtimer_;
    uint32_t interval_ = 1000;
    bool enabled_ = false;
    bool posted_ = false;
    uint32_t virtualDue_ = 0;
    // A queued call that is still waiting when the timer goes away finds this expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A form: a top-level window with a client area of fixed size. Key events reach OnKeyDown with
// the virtual key code of the described platform and the shift state.
// ssAutoRepeat marks a key press that the keyboard repeats while the key is held.
enum ShiftState : unsigned {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssAutoRepeat = 64
};

class TForm : public QWidget {
public:
    explicit TForm(QWidget* parent = nullptr);

    void SetCaption(const std::string& sjisCaption);
    void SetClientSize(int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetPosition(int left, int top);
    void RemoveMaximizeButton();

    // Key handler hook: virtual key code (VK_*), shift state bits.
    std::function<void(uint16_t& key, unsigned shift)> OnKeyDown;
    // Asked when the window is about to close (window close button, Close(), SIGTERM).
    std::function<void()> OnClose;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

// Simple containers used as movie areas, and framed areas of dialogs.
enum TPanelBevel { bvNone, bvLowered, bvRaised };

class TPanel : public QWidget {
public:
    explicit TPanel(QWidget* parent);
    void SetBounds(int left, int top, int width, int height);
    // The outer bevel: a one-pixel frame drawn inside the panel's edge (none by default).
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return bevel_; }

    std::function<void()> OnClick;
    // Mouse moves over the panel's own surface: shift state bits, position in the panel. Without
    // a handler the moves go on to the parent as before.
    std::function<void(unsigned shift, int x, int y)> OnMouseMove;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    TPanelBevel bevel_ = bvNone;
};

// Virtual key codes of the described platform.
enum : uint16_t {
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04,
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
    VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75,
    VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
};

// Maps a Qt key to the virtual key code ('A'..'Z' and '0'..'9' map to themselves); 0 when none.
uint16_t VirtualKeyFromQt(int qtKey);
