/*
 * Implements the message boxes, the application object's message pump, the window timer, forms,
 * panels and the mapping from Qt keys to virtual keys, on Qt Widgets. Every TTimer enters a global
 * list, so that FireDueVirtualTimers can fire it from virtual time inside ProcessMessages. In real
 * time the QTimer's timeout posts one queued call, and processEvents delivers it to OnTimer.
 * Handlers for keys, close, clicks and mouse moves run through RunHandler, so their exceptions end
 * in the error box. Message hooks replace the modal boxes for tests.
 */
#include "platform/forms.h"
#include "platform/mediaplayer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "platform/base/clock.h"
#include "platform/base/sjis.h"

namespace {
vesk::ui::MessageHook g_messageHook;
// Every live TTimer: the constructor adds it and the destructor removes it, so
// FireDueVirtualTimers reaches only existing timers.
std::vector<TTimer*> g_timers;

QString FromSjis(const std::string& s) { return QString::fromStdString(vesk::SjisToUtf8(s)); }

QString ApplicationTitle() {
    QString t = QApplication::applicationDisplayName();
    // Falls back to a fixed title when the application has no display name.
    return t.isEmpty() ? QStringLiteral("veskadv") : t;
}
}  // namespace

namespace vesk::ui {
void SetMessageHook(MessageHook hook) { g_messageHook = std::move(hook); }
}  // namespace vesk::ui

void ShowMessage(const std::string& sjisText) {
    if (g_messageHook) {
        g_messageHook(sjisText, false);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), FromSjis(sjisText), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowErrorBox(const std::string& sjisText) {
    if (g_messageHook) {
        g_messageHook(sjisText, true);
        return;
    }
    // The error text also goes to standard error as UTF-8; the hook path skips both this and the
    // box.
    std::fprintf(stderr, "%s\n", vesk::SjisToUtf8(sjisText).c_str());
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), FromSjis(sjisText), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// ---------------------------------------------------------------------------------------------
// TApplication

static TApplication g_application;
TApplication* Application = &g_application;

void TApplication::ProcessMessages() {
    // With the virtual clock, due media ends and due timers are handled first, so the queued timer
    // calls they post are delivered by the processEvents call below in the same pass.
    if (vesk::clock::IsVirtual()) {
        vesk::media::DeliverDueVirtualEnds();
        TTimer::FireDueVirtualTimers();
    }
    // Without a QCoreApplication there are no Qt events to deliver, so only the virtual work above
    // is done.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::ProcessMessagesAndIdle(uint32_t maxMs) {
    ProcessMessages();
    if (vesk::clock::IsVirtual()) {
        // Virtual time never waits: the clock jumps by maxMs, and maxMs 0 leaves it where it is.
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
        // The clamp keeps the int cast positive: 0xFFFFFFFF would become -1 and 1u << 30 is about
        // 12 days.
        wake.start(static_cast<int>(std::min<uint32_t>(maxMs, 1u << 30)));
        dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    } else {
        // With no application or dispatcher there is nothing to wake on, so it simply sleeps the
        // whole time.
        Sleep(maxMs);
    }
}

void TApplication::Terminate() {
    // The flag is set even without a Qt application, so that polling loops that check Terminated()
    // still stop.
    terminated_ = true;
    if (QCoreApplication::instance()) QCoreApplication::quit();
}

// ---------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(QObject* owner) : owner_(owner), qtimer_(new QTimer(owner)) {
    qtimer_->setTimerType(Qt::PreciseTimer);
    // The lambda captures this; the destructor disconnects it before the object goes away.
    QObject::connect(qtimer_, &QTimer::timeout, [this] { Elapsed(); });
    g_timers.push_back(this);
}

TTimer::~TTimer() {
    g_timers.erase(std::remove(g_timers.begin(), g_timers.end(), this), g_timers.end());
    // The QTimer belongs to the owner; stop it so a late timeout cannot reach this object.
    qtimer_->stop();
    QObject::disconnect(qtimer_, nullptr, nullptr, nullptr);
    // Only a timer without an owner deletes its own QTimer; otherwise the owner's object tree
    // does.
    if (!owner_) delete qtimer_;
}

void TTimer::SetInterval(uint32_t ms) {
    interval_ = ms;
    qtimer_->setInterval(static_cast<int>(ms));
    // The virtual due time restarts from now whenever the interval changes, even while the timer
    // is disabled.
    virtualDue_ = timeGetTime() + ms;
}

void TTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on) {
        virtualDue_ = timeGetTime() + interval_;
        // Under the virtual clock the QTimer is never started; only FireDueVirtualTimers drives
        // the timer.
        if (!vesk::clock::IsVirtual()) qtimer_->start(static_cast<int>(interval_));
    } else {
        qtimer_->stop();
    }
}

void TTimer::Elapsed() {
    // posted_ coalesces ticks: while a queued call is pending, further timeouts are dropped, so a
    // slow handler has at most one tick waiting.
    if (!enabled_ || posted_) return;
    posted_ = true;
    // The queued call needs a live receiver object; without an owner, the QTimer itself serves.
    QObject* target = owner_ ? owner_ : qtimer_;
    // The lambda holds only a weak reference; once the TTimer is destroyed its alive_ is released,
    // and a late call finds it expired and does nothing.
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        target, [this, alive] {
            if (!alive.expired()) Deliver();
        },
        Qt::QueuedConnection);
}

void TTimer::Deliver() {
    // posted_ is cleared before the handler runs, so a nested message loop inside OnTimer can post
    // the next tick.
    posted_ = false;
    // A timer disabled between posting and delivery drops the tick.
    if (enabled_ && OnTimer) OnTimer();
}

void TTimer::FireDueVirtualTimers() {
    uint32_t now = timeGetTime();
    // The loop works on a copy and checks membership again, so a timer that has left the list in
    // the meantime is skipped.
    std::vector<TTimer*> timers = g_timers;
    for (TTimer* t : timers) {
        if (std::find(g_timers.begin(), g_timers.end(), t) == g_timers.end()) continue;
        if (!t->enabled_) continue;
        // The signed difference survives wraparound: due 0xFFFFFFF0 and now 0x10 give 32, which is
        // ≥ 0, so the timer fires.
        if (static_cast<int32_t>(now - t->virtualDue_) >= 0) {
            // The next due time counts from now, not from the old due time, so a late timer fires
            // once rather than catching up in a burst.
            t->virtualDue_ = now + t->interval_;
            t->Elapsed();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

void TForm::SetCaption(const std::string& sjisCaption) { setWindowTitle(FromSjis(sjisCaption)); }

void TForm::SetClientSize(int width, int height) {
    // A fixed size both sets the client area and keeps the user from resizing it.
    setFixedSize(width, height);
}

void TForm::SetPosition(int left, int top) { move(left, top); }

void TForm::RemoveMaximizeButton() {
    // Qt hides a visible widget whose flags change, so this belongs before the form is shown.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowMaximizeButtonHint);
}

void TForm::keyPressEvent(QKeyEvent* e) {
    uint16_t key = VirtualKeyFromQt(e->key());
    // Keys with no virtual code, or a form without a handler, get Qt's default handling.
    if (key == 0 || !OnKeyDown) {
        QWidget::keyPressEvent(e);
        return;
    }
    unsigned shift = 0;
    Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) shift |= ssShift;
    if (m & Qt::ControlModifier) shift |= ssCtrl;
    if (m & Qt::AltModifier) shift |= ssAlt;
    if (e->isAutoRepeat()) shift |= ssAutoRepeat;
    RunHandler([&] { OnKeyDown(key, shift); });
    e->accept();
}

void TForm::closeEvent(QCloseEvent* e) {
    if (OnClose) RunHandler([&] { OnClose(); });
    // OnClose cannot veto: the close is always accepted.
    e->accept();
}

TPanel::TPanel(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void TPanel::SetBounds(int left, int top, int width, int height) {
    // Negative sizes are clamped to 0 rather than handed to Qt.
    setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TPanel::SetBevelOuter(TPanelBevel bevel) {
    bevel_ = bevel;
    update();
}

void TPanel::mousePressEvent(QMouseEvent* e) {
    // Only the left button counts, and the press is not passed on to the parent.
    if (OnClick && e->button() == Qt::LeftButton) RunHandler([&] { OnClick(); });
}

void TPanel::mouseMoveEvent(QMouseEvent* e) {
    if (!OnMouseMove) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    unsigned shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= ssShift;
    if (e->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
    if (e->modifiers() & Qt::AltModifier) shift |= ssAlt;
    if (e->buttons() & Qt::LeftButton) shift |= ssLeft;
    if (e->buttons() & Qt::RightButton) shift |= ssRight;
    if (e->buttons() & Qt::MiddleButton) shift |= ssMiddle;
    // Accepting the event keeps the move from reaching the parent once a handler exists.
    e->accept();
    RunHandler([&] { OnMouseMove(shift, e->pos().x(), e->pos().y()); });
}

void TPanel::paintEvent(QPaintEvent*) {
    // A panel narrower or lower than 2 pixels has no room for a frame.
    if (bevel_ == bvNone || width() < 2 || height() < 2) return;
    QPainter p(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QColor topLeft = bevel_ == bvLowered ? shadow : light;
    const QColor bottomRight = bevel_ == bvLowered ? light : shadow;
    // For 10×4, r = 9 and b = 3. Top and left stop one pixel short (x 0..8, y 0..2), so the
    // bottom-right colour owns both far corners. Lowered swaps the colours, putting the dark edge
    // at top-left.
    const int r = width() - 1, b = height() - 1;
    p.setPen(topLeft);
    p.drawLine(0, 0, r - 1, 0);
    p.drawLine(0, 0, 0, b - 1);
    p.setPen(bottomRight);
    p.drawLine(r, 0, r, b);
    p.drawLine(0, b, r, b);
}

uint16_t VirtualKeyFromQt(int k) {
    // Relies on Qt's A–Z, 0–9 and F1–F12 key codes being contiguous, so an offset from the first
    // key maps each one.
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
