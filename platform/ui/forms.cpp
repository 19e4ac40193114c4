#include "platform/ui/forms.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <QPointer>

#include <algorithm>
#include <deque>
#include <csignal>
#include <cstdio>

#include <xcb/xcb.h>

#include "platform/base/clock.h"
#include "platform/base/sjis.h"
#include "platform/base/terminaltext.h"
#include "platform/ui/placement.h"
#include "platform/qt/dialogborder.h"
#include "platform/ui/host.h"
#include "platform/qt/modalrun.h"

using vesk::ui::FromSjis;
using vesk::ui::WidgetAs;
using vesk::ui::WidgetOf;

namespace {
vesk::ui::MessageHook g_messageHook;
std::vector<TTimer*> g_timers;
// Set from a signal handler, so nothing but a flag of this type.
volatile std::sig_atomic_t g_quitSignalled = 0;
// The dialogs whose modal loops are running, the outermost first.
std::vector<QPointer<QDialog>> g_modalRuns;

QString ApplicationTitle() {
    QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("veskadv") : t;
}
}  // namespace

namespace vesk::ui {
void SetMessageHook(MessageHook hook) { g_messageHook = std::move(hook); }
}  // namespace vesk::ui

namespace {
// A box that a quit keeps from opening still leaves its text on standard error.
void ShowBox(QMessageBox::Icon icon, const std::string& sjisText, bool isError) {
    if (g_messageHook) {
        g_messageHook(sjisText, isError);
        return;
    }
    if (isError || Application->Terminated()) vesk::PrintToStandardError(vesk::SjisToUtf8(sjisText));
    if (Application->Terminated()) return;
    QMessageBox box(icon, ApplicationTitle(), FromSjis(sjisText), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    vesk::ui::ExecModal(box);
}
}  // namespace

void ShowMessage(const std::string& sjisText) { ShowBox(QMessageBox::NoIcon, sjisText, false); }

void ShowErrorBox(const std::string& sjisText) { ShowBox(QMessageBox::Critical, sjisText, true); }

namespace vesk::ui {

int ExecModal(QDialog& dialog) {
    if (Application->Terminated()) return QDialog::Rejected;
    g_modalRuns.emplace_back(&dialog);
    struct Leave {
        ~Leave() { g_modalRuns.pop_back(); }
    } leave;
    // A quit asked for while the dialog was being shown (by its own show handler, say) comes
    // before the loop runs; the first pass of the loop closes it then.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (Application->Terminated()) dialog.done(QDialog::Rejected);
    });
    return dialog.exec();
}

void CloseModalRuns() {
    const std::vector<QPointer<QDialog>> runs = g_modalRuns;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (*it) (*it)->done(QDialog::Rejected);
}

}  // namespace vesk::ui

// ---------------------------------------------------------------------------------------------
// TApplication

static TApplication g_application;
TApplication* Application = &g_application;

int TApplication::Run() { return QApplication::exec(); }

void TApplication::SetTitle(const std::string& sjisTitle) { QCoreApplication::setApplicationName(FromSjis(sjisTitle)); }

void TApplication::ProcessMessages() {
    if (vesk::clock::IsVirtual()) {
        vesk::clock::RunVirtualDueWork();
        TTimer::FireDueVirtualTimers();
    }
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::ProcessMessagesAndIdle(uint32_t maxMs) {
    ProcessMessages();
    if (vesk::clock::IsVirtual()) {
        vesk::clock::Advance(maxMs);
        return;
    }
    if (maxMs == 0) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (QCoreApplication::instance() && dispatcher) {
        // processEvents(flags, ms) drops WaitForMoreEvents and returns at once, which would spin a
        // core; the dispatcher does sleep until an event arrives, and the one-shot timer bounds it.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(static_cast<int>(std::min<uint32_t>(maxMs, 1u << 30)));
        dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    } else {
        Sleep(maxMs);
    }
}

bool TApplication::Terminated() const { return terminated_ || g_quitSignalled != 0; }

void TApplication::ResetTerminated() {
    terminated_ = false;
    g_quitSignalled = 0;
}

void TApplication::NoteQuitSignal() { g_quitSignalled = 1; }

void TApplication::Terminate() {
    terminated_ = true;
    vesk::ui::CloseModalRuns();
    if (QCoreApplication::instance()) QCoreApplication::quit();
}

// ---------------------------------------------------------------------------------------------
// TTimer

struct TTimer::Impl {
    QObject* owner = nullptr;
    QTimer* qtimer = nullptr;
};

TTimer::TTimer(TControl* owner) : impl_(std::make_unique<Impl>()) {
    impl_->owner = WidgetOf(owner);
    impl_->qtimer = new QTimer(impl_->owner);
    impl_->qtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(impl_->qtimer, &QTimer::timeout, [this] { Elapsed(); });
    g_timers.push_back(this);
}

TTimer::~TTimer() {
    g_timers.erase(std::remove(g_timers.begin(), g_timers.end(), this), g_timers.end());
    // The QTimer belongs to the owner; stop it so a late timeout cannot reach this object.
    impl_->qtimer->stop();
    QObject::disconnect(impl_->qtimer, nullptr, nullptr, nullptr);
    if (!impl_->owner) delete impl_->qtimer;
}

void TTimer::SetInterval(uint32_t ms) {
    interval_ = ms;
    impl_->qtimer->setInterval(static_cast<int>(ms));
    virtualDue_ = timeGetTime() + ms;
}

void TTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on) {
        virtualDue_ = timeGetTime() + interval_;
        if (!vesk::clock::IsVirtual()) impl_->qtimer->start(static_cast<int>(interval_));
    } else {
        impl_->qtimer->stop();
    }
}

void TTimer::Elapsed() {
    if (!enabled_ || posted_) return;
    posted_ = true;
    QObject* target = impl_->owner ? impl_->owner : impl_->qtimer;
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        target,
        [this, alive] {
            if (!alive.expired()) Deliver();
        },
        Qt::QueuedConnection);
}

void TTimer::Deliver() {
    posted_ = false;
    if (enabled_ && OnTimer) OnTimer();
}

void TTimer::FireDueVirtualTimers() {
    uint32_t now = timeGetTime();
    std::vector<TTimer*> timers = g_timers;
    for (TTimer* t : timers) {
        if (std::find(g_timers.begin(), g_timers.end(), t) == g_timers.end()) continue;
        if (!t->enabled_) continue;
        if (static_cast<int32_t>(now - t->virtualDue_) >= 0) {
            t->virtualDue_ = now + t->interval_;
            t->Elapsed();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TForm

namespace {

using vesk::ui::VirtualKeyFromQt;

// Tells a key's repeats from its presses by every key event the X server gives the application,
// read as it arrives, before the toolkit delivers it or drops it (a key event for a window that a
// box blocks is dropped unseen, so a release could go missing). The toolkit marks a repeat only
// when the repeat's release and press are read together; on a busy machine they can be read
// apart, and after a box that took the repeats has closed, the first repeat that reaches the
// window comes unmarked. A repeat's release and press carry the same server time, and a press
// that follows a press of the same key with no release between is one too.
class KeyRepeats : public QAbstractNativeEventFilter {
public:
    static KeyRepeats& Instance() {
        static KeyRepeats repeats;
        QCoreApplication* application = QCoreApplication::instance();
        if (application && repeats.installedOn_ != application) {
            application->installNativeEventFilter(&repeats);
            repeats.installedOn_ = application;
        }
        return repeats;
    }

    // Events made by the program itself carry no key code of the keyboard and no server time.
    bool IsRepeat(const QKeyEvent& e) const {
        if (e.isAutoRepeat() || e.nativeScanCode() == 0 || e.timestamp() == 0) return e.isAutoRepeat();
        // The toolkit may deliver a press after more events of its key have been read.
        for (const Seen& seen : seen_[e.nativeScanCode() & 0xFF])
            if (seen.press && seen.time == static_cast<uint32_t>(e.timestamp())) return seen.repeat;
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
            const auto* key = static_cast<const xcb_key_press_event_t*>(message);
            Note(key->detail, kind == XCB_KEY_PRESS, key->time);
        }
        return false;
    }

private:
    KeyRepeats() = default;
    // The first repeat comes after the keyboard's delay (660 ms unless set), the next ones at its rate.
    static constexpr uint32_t kRepeatGapMs = 1000;
    static constexpr size_t kKept = 16;  // per key, more than are read ahead of one delivery
    struct Seen {
        bool press = false;
        uint32_t time = 0;
        bool repeat = false;
    };

    void Note(uint8_t code, bool press, uint32_t time) {
        std::deque<Seen>& seen = seen_[code];
        bool repeat = false;
        if (press && !seen.empty()) {
            const Seen& last = seen.back();
            repeat = (!last.press && last.time == time) ||
                     (last.press && time >= last.time && time - last.time <= kRepeatGapMs);
        }
        seen.push_back(Seen{press, time, repeat});
        if (seen.size() > kKept) seen.pop_front();
    }

    QPointer<QCoreApplication> installedOn_;
    std::deque<Seen> seen_[256];
};

class FormWidget : public vesk::ui::Host<QWidget> {
public:
    FormWidget(TForm& form, QWidget* owner) : Host(form, owner, owner ? Qt::Window : Qt::WindowFlags()) {
        setFocusPolicy(Qt::StrongFocus);
        KeyRepeats::Instance();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        TForm* form = ControlAs<TForm>();
        uint16_t key = VirtualKeyFromQt(e->key());
        if (key == 0 || !form || !form->OnKeyDown) {
            QWidget::keyPressEvent(e);
            return;
        }
        const bool repeat = KeyRepeats::Instance().IsRepeat(*e);
        const unsigned shift = vesk::ui::ShiftStateOf(e->modifiers()) | (repeat ? ssAutoRepeat : 0u);
        RunHandler([&] { form->OnKeyDown(key, shift); });
        e->accept();
    }

    void closeEvent(QCloseEvent* e) override {
        TForm* form = ControlAs<TForm>();
        if (form && form->OnClose) RunHandler([&] { form->OnClose(); });
        e->accept();
    }

    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        TForm* form = ControlAs<TForm>();
        if (form && form->OnResize) RunHandler([&] { form->OnResize(); });
    }

    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    }

    void dropEvent(QDropEvent* e) override {
        std::vector<std::string> paths;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
        e->acceptProposedAction();
        TForm* form = ControlAs<TForm>();
        if (form && form->OnDropFiles) RunHandler([&] { form->OnDropFiles(paths); });
    }
};

// A one-pixel bevel along the edge of the rectangle: light on top and left when raised, dark
// when lowered, the other colour on the bottom and right.
void DrawBevel(QPainter& p, const QRect& r, TPanelBevel bevel, const QPalette& palette) {
    if (bevel == bvNone || r.width() < 2 || r.height() < 2) return;
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor light = palette.color(QPalette::Light);
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    p.setPen(bevel == bvLowered ? shadow : light);
    p.drawLine(left, top, right - 1, top);
    p.drawLine(left, top, left, bottom - 1);
    p.setPen(bevel == bvLowered ? light : shadow);
    p.drawLine(right, top, right, bottom);
    p.drawLine(left, bottom, right, bottom);
}

class PanelWidget : public vesk::ui::Host<QWidget> {
public:
    PanelWidget(TPanel& panel, QWidget* parent) : Host(panel, parent) { setMouseTracking(true); }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        TPanel* panel = ControlAs<TPanel>();
        if (panel && panel->OnClick && e->button() == Qt::LeftButton) RunHandler([&] { panel->OnClick(); });
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        TPanel* panel = ControlAs<TPanel>();
        if (!panel || !panel->OnMouseMove) {
            QWidget::mouseMoveEvent(e);
            return;
        }
        const unsigned shift = vesk::ui::ShiftStateOf(*e);
        e->accept();
        RunHandler([&] { panel->OnMouseMove(shift, e->pos().x(), e->pos().y()); });
    }

    void paintEvent(QPaintEvent*) override {
        TPanel* panel = ControlAs<TPanel>();
        if (!panel || (panel->BevelOuter() == bvNone && panel->BevelInner() == bvNone)) return;
        QPainter p(this);
        QRect edge = rect();
        DrawBevel(p, edge, panel->BevelOuter(), palette());
        if (panel->BevelOuter() != bvNone) edge.adjust(1, 1, -1, -1);
        DrawBevel(p, edge, panel->BevelInner(), palette());
    }
};

}  // namespace

TForm::TForm(TControl* owner) { new FormWidget(*this, WidgetOf(owner)); }

void TForm::SetCaption(const std::string& sjisCaption) { WidgetOf(this)->setWindowTitle(FromSjis(sjisCaption)); }

std::string TForm::Caption() const { return vesk::ui::ToSjis(WidgetOf(this)->windowTitle()); }

void TForm::SetClientSize(int width, int height) { WidgetOf(this)->setFixedSize(width, height); }

namespace {
// The toolkit's own change of a window's flags unmaps a shown window and maps it again. While the
// window manager is slow it may still be withdrawing the window when the new map comes, and the
// window then stays unmapped, or a full-screen state it was told to leave comes back. A shown
// window is given its new frame in place instead: the window manager reads the changed hints.
void ChangeWindowFlags(QWidget& w, Qt::WindowFlags flags) {
    if (w.windowFlags() == flags) return;
    QWindow* native = w.isVisible() ? w.windowHandle() : nullptr;
    if (!native) {
        w.setWindowFlags(flags);
        return;
    }
    w.overrideWindowFlags(flags);
    native->setFlags(flags);
}
}  // namespace

void TForm::RemoveMaximizeButton() {
    QWidget* w = WidgetOf(this);
    ChangeWindowFlags(*w, (w->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) &
                              ~Qt::WindowMaximizeButtonHint);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    QWidget* w = WidgetOf(this);
    if (style != bsDialog) vesk::ui::DropDialogBorder(*w);
    if (style == bsDialog)
        vesk::ui::UseDialogBorder(*w, Qt::Window);
    else if (style == bsNone)
        // Every title hint goes too: kept beside the frameless one, some window managers still
        // draw a title bar.
        ChangeWindowFlags(*w, Qt::Window | Qt::FramelessWindowHint);
    else ChangeWindowFlags(*w, w->windowFlags() & ~Qt::FramelessWindowHint);
    borderStyle_ = style;
}

int TForm::OuterWidth() const { return vesk::ui::OuterWidthOf(*this); }
int TForm::OuterHeight() const { return vesk::ui::OuterHeightOf(*this); }

void TForm::Close() { WidgetOf(this)->close(); }

void TForm::DragAcceptFiles(bool on) { WidgetOf(this)->setAcceptDrops(on); }

TColor TForm::ButtonFaceColor() const {
    const QColor c = WidgetOf(this)->palette().color(QPalette::Button);
    return RGBColor(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

TPanel::TPanel(TControl* parent) { new PanelWidget(*this, WidgetOf(parent)); }

void TPanel::SetBevelOuter(TPanelBevel bevel) {
    bevel_ = bevel;
    Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel bevel) {
    innerBevel_ = bevel;
    Invalidate();
}

namespace vesk::ui {

uint16_t VirtualKeyFromQt(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<uint16_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint16_t>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<uint16_t>(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab: return VK_TAB;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        default: return 0;
    }
}

}  // namespace vesk::ui
