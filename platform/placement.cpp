#include "platform/placement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/desktop.h"
#include "platform/qt/host.h"

using vesk::ui::WidgetOf;

namespace {

constexpr char kDesignFrameProperty[] = "veskDesignFrame";
// How often a placed window is looked at until the window manager has framed it, after how long
// without a frame the desktop counts as one that frames nothing (no window manager), and when
// the window stops waiting for a late frame.
constexpr int kFramePollMs = 15;
constexpr int kNoFrameAfterMs = 300;
constexpr int kGiveUpAfterMs = 3000;

// Set once a window stayed without a frame; cleared when any frame turns up.
bool g_desktopFramesNothing = false;

bool Frameless(const QWidget* w) { return w->windowFlags().testFlag(Qt::FramelessWindowHint); }

// The frame the window manager has put around the window; none before it is on the screen.
QMargins FrameGivenTo(const QWidget* w) {
    if (!w->isVisible() || !w->testAttribute(Qt::WA_WState_Created)) return {};
    const QRect outer = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                    outer.bottom() - client.bottom());
}

QMargins DesignedFrame(const QWidget* w) {
    const QPoint frame = w->property(kDesignFrameProperty).toPoint();
    return QMargins(frame.x(), frame.x() + frame.y(), frame.x(), frame.x());
}

// The frame the window has or, before it has one, most likely gets: a window manager frames the
// windows of a program alike.
QMargins ExpectedFrame(const QWidget* w) {
    if (Frameless(w)) return {};
    const QMargins own = FrameGivenTo(w);
    if (!own.isNull()) return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == w || Frameless(other)) continue;
        const QMargins seen = FrameGivenTo(other);
        if (!seen.isNull()) return seen;
    }
    return g_desktopFramesNothing ? QMargins() : DesignedFrame(w);
}

QSize OuterSize(const QWidget* w) {
    const QMargins frame = ExpectedFrame(w);
    return w->size().grownBy(frame);
}

using Target = std::function<QPoint(QSize outer)>;

// Moves the window so that its frame's top-left corner comes to want.
void MoveFrameTo(QWidget* w, QPoint want, const QMargins& frame) {
    // A window on the screen whose frame the toolkit does not know yet is moved by its client
    // area; otherwise the toolkit places the frame itself (before the window exists it asks the
    // window manager to put the frame there).
    const bool unframed = w->testAttribute(Qt::WA_WState_Created) && FrameGivenTo(w).isNull();
    w->move(unframed ? want + QPoint(frame.left(), frame.top()) : want);
}

// A placement still being carried out: it waits for the window's real frame and then puts the
// window where the target wants it with that frame.
class PendingPlacement : public QObject {
public:
    PendingPlacement(QWidget* window, Target target) : QObject(window), window_(window), target_(std::move(target)) {
        setObjectName(QStringLiteral("veskPlacement"));
        want_ = target_(OuterSize(window));
        MoveFrameTo(window, want_, ExpectedFrame(window));
        poll_.setInterval(kFramePollMs);
        connect(&poll_, &QTimer::timeout, this, [this] { Look(); });
        window->installEventFilter(this);
        if (window->isVisible()) Start();
    }

    QPoint Wanted() const { return want_; }
    bool Done() const { return done_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == window_ && e->type() == QEvent::Show && !poll_.isActive()) Start();
        return false;
    }

private:
    void Start() {
        since_.start();
        poll_.start();
        QTimer::singleShot(0, this, [this] {
            if (!done_) Look();
        });
    }

    void Look() {
        const QMargins frame = FrameGivenTo(window_);
        if (!frame.isNull()) {
            g_desktopFramesNothing = false;
            PutRight(window_->frameGeometry());
            Finish();
            return;
        }
        const qint64 waited = since_.elapsed();
        if (waited >= kNoFrameAfterMs && !assumedNoFrame_) {
            assumedNoFrame_ = true;
            g_desktopFramesNothing = true;
            PutRight(window_->geometry());
        }
        if (waited >= kGiveUpAfterMs) Finish();
    }

    void PutRight(const QRect& outer) {
        want_ = target_(outer.size());
        if (outer.topLeft() != want_) window_->move(want_);
    }

    void Finish() {
        poll_.stop();
        window_->removeEventFilter(this);
        deleteLater();
        done_ = true;
    }

    QWidget* window_;
    Target target_;
    QPoint want_;
    QTimer poll_;
    QElapsedTimer since_;
    bool assumedNoFrame_ = false;
    bool done_ = false;
};

PendingPlacement* PendingOf(const QWidget* w) {
    for (PendingPlacement* p : w->findChildren<PendingPlacement*>(QStringLiteral("veskPlacement"),
                                                                   Qt::FindDirectChildrenOnly))
        if (!p->Done()) return p;
    return nullptr;
}

void Place(QWidget* w, Target target) {
    if (PendingPlacement* old = PendingOf(w)) {
        w->removeEventFilter(old);
        delete old;
    }
    if (Frameless(w)) {
        w->move(target(w->size()));
        return;
    }
    new PendingPlacement(w, std::move(target));
}

int Half(int v, vesk::ui::Halving halving) { return halving == vesk::ui::Halving::ArithmeticShift ? (v >> 1) : v / 2; }

}  // namespace

namespace vesk::ui {

void SetDesignFrame(TControl& window, DesignFrame frame) {
    WidgetOf(&window)->setProperty(kDesignFrameProperty, QPoint(frame.side, frame.caption));
}

int OuterWidthOf(const TControl& window) { return OuterSize(WidgetOf(&window)).width(); }
int OuterHeightOf(const TControl& window) { return OuterSize(WidgetOf(&window)).height(); }

void PlaceWindowAt(TControl& window, int left, int top) {
    Place(WidgetOf(&window), [left, top](QSize) { return QPoint(left, top); });
}

void CentreWindowOnScreen(TControl& window, Halving halving) {
    Place(WidgetOf(&window), [halving](QSize outer) {
        const DesktopSize screen = GetDesktopSize();
        return QPoint(Half(screen.width - outer.width(), halving), Half(screen.height - outer.height(), halving));
    });
}

bool PlacementPending(const TControl& window) { return PendingOf(WidgetOf(&window)) != nullptr; }

int WindowLeft(const TControl& window) {
    const QWidget* w = WidgetOf(&window);
    const PendingPlacement* pending = PendingOf(w);
    return pending ? pending->Wanted().x() : w->x();
}

int WindowTop(const TControl& window) {
    const QWidget* w = WidgetOf(&window);
    const PendingPlacement* pending = PendingOf(w);
    return pending ? pending->Wanted().y() : w->y();
}

}  // namespace vesk::ui
