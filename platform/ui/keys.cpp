#include "platform/ui/keys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include "platform/base/clock.h"
#include "platform/ui/forms.h"
#include "platform/ui/host.h"
#include "platform/qt/xconnection.h"

using vesk::ui::QtXConnection;

// X key symbols (from the X protocol's keysym table).
namespace {
constexpr xcb_keysym_t XK_BackSpace = 0xff08, XK_Tab = 0xff09, XK_Return = 0xff0d, XK_Escape = 0xff1b, XK_Home = 0xff50,
                       XK_Left = 0xff51, XK_Up = 0xff52, XK_Right = 0xff53, XK_Down = 0xff54, XK_Prior = 0xff55,
                       XK_Next = 0xff56, XK_End = 0xff57, XK_Insert = 0xff63, XK_Delete = 0xffff, XK_KP_Enter = 0xff8d,
                       XK_Shift_L = 0xffe1, XK_Shift_R = 0xffe2, XK_Control_L = 0xffe3, XK_Control_R = 0xffe4,
                       XK_Alt_L = 0xffe9, XK_Alt_R = 0xffea, XK_space = 0x0020, XK_F1 = 0xffbe;

std::array<bool, 256> g_keyTable{};

// What each key's polls need to tell a tap between two of them: when it was polled last, and
// whether the application was given a press of it since.
struct PollWatch {
    bool polled = false;
    uint32_t lastPoll = 0;
    bool pressed = false;
};
std::array<PollWatch, 256> g_pollWatch{};

void NotePress(int vk) {
    if (vk > 0 && vk < 256) g_pollWatch[static_cast<size_t>(vk)].pressed = true;
}

int ButtonCodeOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return VK_LBUTTON;
        case Qt::MiddleButton: return VK_MBUTTON;
        case Qt::RightButton: return VK_RBUTTON;
        default: return 0;
    }
}

// Sees every key and button press the application is given, whichever window it goes to; it
// takes nothing away from the window.
class PressRecorder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            NotePress(vesk::ui::VirtualKeyFromQt(static_cast<QKeyEvent*>(e)->key()));
        } else if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            NotePress(ButtonCodeOf(static_cast<QMouseEvent*>(e)->button()));
        }
        return QObject::eventFilter(target, e);
    }
};

// Installed by the first poll; it goes with the application object.
void RecordPresses() {
    static QPointer<PressRecorder> recorder;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || recorder) return;
    recorder = new PressRecorder(app);
    app->installEventFilter(recorder);
}

// Whether a press came since this key's previous poll, if that poll belongs to the same loop;
// this poll becomes the previous one.
bool PressedSinceLastPoll(int vk) {
    PollWatch& watch = g_pollWatch[static_cast<size_t>(vk)];
    const uint32_t now = timeGetTime();
    const bool tapped = watch.pressed && watch.polled && now - watch.lastPoll <= kPollLoopGapMs;
    watch.pressed = false;
    watch.polled = true;
    watch.lastPoll = now;
    return tapped;
}

std::vector<xcb_keysym_t> KeySymsOf(int vk) {
    switch (vk) {
        case VK_SHIFT: return {XK_Shift_L, XK_Shift_R};
        case VK_CONTROL: return {XK_Control_L, XK_Control_R};
        case VK_MENU: return {XK_Alt_L, XK_Alt_R};
        case VK_RETURN: return {XK_Return, XK_KP_Enter};
        case VK_SPACE: return {XK_space};
        case VK_ESCAPE: return {XK_Escape};
        case VK_BACK: return {XK_BackSpace};
        case VK_TAB: return {XK_Tab};
        case VK_LEFT: return {XK_Left};
        case VK_UP: return {XK_Up};
        case VK_RIGHT: return {XK_Right};
        case VK_DOWN: return {XK_Down};
        case VK_PRIOR: return {XK_Prior};
        case VK_NEXT: return {XK_Next};
        case VK_HOME: return {XK_Home};
        case VK_END: return {XK_End};
        case VK_INSERT: return {XK_Insert};
        case VK_DELETE: return {XK_Delete};
        default: break;
    }
    if (vk >= 'A' && vk <= 'Z') return {static_cast<xcb_keysym_t>(vk - 'A' + 'a')};
    if (vk >= '0' && vk <= '9') return {static_cast<xcb_keysym_t>(vk)};
    if (vk >= VK_F1 && vk <= VK_F12) return {static_cast<xcb_keysym_t>(XK_F1 + (vk - VK_F1))};
    return {};
}

// Key symbols are mapped to key codes once per connection.
xcb_key_symbols_t* KeySymbolsFor(xcb_connection_t* c) {
    static xcb_connection_t* owner = nullptr;
    static xcb_key_symbols_t* symbols = nullptr;
    if (owner != c) {
        if (symbols) xcb_key_symbols_free(symbols);
        symbols = xcb_key_symbols_alloc(c);
        owner = c;
    }
    return symbols;
}

bool IsMouseButton(int vk) { return vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON; }

// The pointer query of the held buttons, sent; false without a screen.
bool SendButtonQuery(xcb_connection_t* c, xcb_query_pointer_cookie_t& cookie) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return false;
    cookie = xcb_query_pointer(c, screen->root);
    return true;
}

bool ButtonMaskOf(xcb_connection_t* c, xcb_query_pointer_cookie_t cookie, uint16_t& mask) {
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, cookie, nullptr);
    if (!reply) return false;
    mask = reply->mask;
    std::free(reply);
    return true;
}

bool ButtonInMask(uint16_t mask, int vk) {
    switch (vk) {
        case VK_LBUTTON: return mask & XCB_KEY_BUT_MASK_BUTTON_1;
        case VK_MBUTTON: return mask & XCB_KEY_BUT_MASK_BUTTON_2;
        case VK_RBUTTON: return mask & XCB_KEY_BUT_MASK_BUTTON_3;
        default: return false;
    }
}

// The key codes of a key, looked up once per connection: the lookup walks the whole keyboard
// mapping, and the effects ask for the skip keys many times a second.
const std::vector<xcb_keycode_t>& KeyCodesOf(xcb_connection_t* c, int vk) {
    static xcb_connection_t* owner = nullptr;
    static std::array<std::vector<xcb_keycode_t>, 256> codes;
    static std::array<bool, 256> known{};
    if (owner != c) {
        owner = c;
        known.fill(false);
    }
    const size_t i = static_cast<size_t>(vk);
    if (known[i]) return codes[i];
    codes[i].clear();
    xcb_key_symbols_t* symbols = KeySymbolsFor(c);
    for (xcb_keysym_t sym : symbols ? KeySymsOf(vk) : std::vector<xcb_keysym_t>{}) {
        xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, sym);
        if (!found) continue;
        for (xcb_keycode_t* k = found; *k != XCB_NO_SYMBOL; ++k) codes[i].push_back(*k);
        std::free(found);
    }
    known[i] = symbols != nullptr;
    return codes[i];
}

bool KeyInKeymap(xcb_connection_t* c, const xcb_query_keymap_reply_t& keymap, int vk) {
    for (xcb_keycode_t k : KeyCodesOf(c, vk))
        if (keymap.keys[k >> 3] & (1 << (k & 7))) return true;
    return false;
}

// Whether any of the keys and buttons is held. The keyboard and the pointer query go out
// together, so the answer costs one trip to the X server.
bool AnyHeldOnX(xcb_connection_t* c, const int* vks, size_t count) {
    bool keys = false, buttons = false;
    for (size_t i = 0; i < count; ++i) (IsMouseButton(vks[i]) ? buttons : keys) = true;
    xcb_query_keymap_cookie_t keymapCookie{};
    xcb_query_pointer_cookie_t pointerCookie{};
    if (keys) keymapCookie = xcb_query_keymap(c);
    buttons = buttons && SendButtonQuery(c, pointerCookie);
    bool down = false;
    if (keys) {
        xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, keymapCookie, nullptr);
        for (size_t i = 0; keymap && i < count && !down; ++i)
            down = !IsMouseButton(vks[i]) && KeyInKeymap(c, *keymap, vks[i]);
        std::free(keymap);
    }
    uint16_t mask = 0;
    // the pointer's answer is taken even when a key decided, so that no reply is left waiting
    if (buttons && ButtonMaskOf(c, pointerCookie, mask))
        for (size_t i = 0; i < count && !down; ++i) down = IsMouseButton(vks[i]) && ButtonInMask(mask, vks[i]);
    return down;
}

bool IsQueuedInput(QEvent::Type t) {
    switch (t) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel: return true;
        default: return false;
    }
}

bool BelongsTo(QObject* target, QWidget* window) {
    for (QObject* o = target; o; o = o->parent())
        if (o == window) return true;
    return false;
}

// Swallows the window's input until the events that were queued at the purge have gone by: a
// marker is posted a few times over, and each pass of the event loop delivers the already queued
// window-system input after the posted events, so when the last marker arrives they are gone.
class InputPurge : public QObject {
public:
    explicit InputPurge(QWidget* window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
        PostMarker();
    }

protected:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (!window_) return false;
        return IsQueuedInput(e->type()) && BelongsTo(target, window_);
    }
    bool event(QEvent* e) override {
        if (e->type() != kMarker) return QObject::event(e);
        if (--passes_ > 0) PostMarker();
        else deleteLater();
        return true;
    }

private:
    static constexpr QEvent::Type kMarker = static_cast<QEvent::Type>(QEvent::User + 0x5E1);
    void PostMarker() { QCoreApplication::postEvent(this, new QEvent(kMarker), Qt::LowEventPriority); }

    QPointer<QWidget> window_;
    int passes_ = 3;
};

}  // namespace

namespace vesk::keys {
void SetKeyDown(int vk, bool down) {
    if (vk >= 0 && vk < 256) g_keyTable[static_cast<size_t>(vk)] = down;
}
void ReleaseAllKeys() {
    g_keyTable.fill(false);
    g_pollWatch.fill(PollWatch{});
}
}  // namespace vesk::keys

namespace {
bool AnyHeldNow(std::initializer_list<int> vks) {
    std::vector<int> asked;
    for (int vk : vks) {
        if (vk < 0 || vk > 255) continue;
        if (g_keyTable[static_cast<size_t>(vk)]) return true;
        asked.push_back(vk);
    }
    xcb_connection_t* c = asked.empty() ? nullptr : QtXConnection();
    return c && AnyHeldOnX(c, asked.data(), asked.size());
}

}  // namespace

bool AnyAsyncKeyDown(std::initializer_list<int> vks) {
    bool any = AnyHeldNow(vks);
    RecordPresses();
    // every key is asked, so each one's poll time moves on and no tap is counted twice
    for (int vk : vks)
        if (vk >= 0 && vk < 256 && PressedSinceLastPoll(vk)) any = true;
    return any;
}

int16_t GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    const bool down = AnyHeldNow({vk});
    RecordPresses();
    const bool tapped = PressedSinceLastPoll(vk);
    return static_cast<int16_t>((down ? kKeyHeld : 0) | (tapped ? kKeyPressedSincePoll : 0));
}

void PurgeQueuedInput(TControl* control) {
    QWidget* window = vesk::ui::WidgetOf(control);
    if (!window || !QCoreApplication::instance()) return;
    const QEvent::Type types[] = {
        QEvent::KeyPress,           QEvent::KeyRelease,          QEvent::ShortcutOverride, QEvent::MouseButtonPress,
        QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseMove,        QEvent::Wheel};
    std::vector<QObject*> targets{window};
    for (QObject* child : window->findChildren<QObject*>()) targets.push_back(child);
    for (QObject* target : targets)
        for (QEvent::Type t : types) QCoreApplication::removePostedEvents(target, t);
    new InputPurge(window);
}
