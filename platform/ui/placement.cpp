#include "platform/ui/placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>

#include <xcb/xcb.h>

#include "platform/ui/desktop.h"
#include "platform/ui/host.h"
#include "platform/qt/xconnection.h"

using vesk::ui::InternAtom;
using vesk::ui::QtXConnection;
using vesk::ui::WidgetOf;

namespace {

constexpr char kDesignFrameProperty[] = "veskDesignFrame";
constexpr char kFrameSeenProperty[] = "veskFrameSeen";
// How often a placed window is looked at until the window manager has framed it, and when it
// stops waiting for a frame that does not come (the message loop may have been held up meanwhile,
// so the looks count too).
constexpr int kFramePollMs = 15;
constexpr int kGiveUpAfterMs = 3000;
constexpr int kGiveUpAfterLooks = 40;
constexpr int kSettledMs = 250;
constexpr int kSettledLooks = 5;

// Whether a window manager runs on the X display: it names its check window on the root.
bool WindowManagerRuns(xcb_connection_t* c) {
    const xcb_atom_t check = InternAtom(c, "_NET_SUPPORTING_WM_CHECK", true);
    if (check == XCB_ATOM_NONE) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* property =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool runs = property && xcb_get_property_value_length(property) > 0;
    free(property);
    return runs;
}

// Whether windows get frames at all: not on an X display without a window manager.
bool DesktopFramesWindows() {
    static const bool frames = [] {
        if (xcb_connection_t* c = QtXConnection()) return WindowManagerRuns(c);
        return true;
    }();
    return frames;
}

bool Frameless(const QWidget* w) {
    return w->windowFlags().testFlag(Qt::FramelessWindowHint) || !DesktopFramesWindows();
}

// The frame the window manager announces on the client window (left, right, top, bottom), read
// from the X server each time. The toolkit keeps its own copy, refreshed only when the window
// moves; a window the manager frames where it already stands keeps a frame of none there.
std::optional<QMargins> AnnouncedFrame(const QWidget* w) {
    xcb_connection_t* c = QtXConnection();
    if (!c) return std::nullopt;
    static const xcb_atom_t extents = InternAtom(c, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE) return std::nullopt;
    const auto window = static_cast<xcb_window_t>(w->winId());
    xcb_get_property_reply_t* property =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> frame;
    if (property && property->format == 32 && xcb_get_property_value_length(property) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(property));
        frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    free(property);
    return frame;
}

// The frame the window manager has put around the window; none before it is on the screen. An
// announced frame is also recorded on the window, for when it has been hidden again.
QMargins RecordFrameGivenTo(QWidget* w) {
    if (!w->isVisible() || !w->testAttribute(Qt::WA_WState_Created)) return {};
    if (const std::optional<QMargins> announced = AnnouncedFrame(w)) {
        // The manager takes its frame away when the window is hidden.
        w->setProperty(kFrameSeenProperty, QVariant::fromValue(*announced));
        return *announced;
    }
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
QMargins ExpectedFrame(QWidget* w) {
    if (Frameless(w)) return {};
    const QMargins own = RecordFrameGivenTo(w);
    if (!own.isNull()) return own;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == w || Frameless(other)) continue;
        const QMargins seen = RecordFrameGivenTo(other);
        if (!seen.isNull()) return seen;
    }
    return DesignedFrame(w);
}

QSize OuterSize(QWidget* w) {
    const QMargins frame = ExpectedFrame(w);
    return w->size().grownBy(frame);
}

using Target = std::function<QPoint(QSize outer)>;

// The toolkit's idea of the frame's top-left offset from the client area, by which it moves a
// window that is on the screen.
QPoint FrameOffsetKnownToToolkit(const QWidget* w) { return w->geometry().topLeft() - w->pos(); }

// Moves the window so that its frame's top-left corner comes to want.
void MoveFrameTo(QWidget* w, QPoint want, const QMargins& frame) {
    // Before the window exists the toolkit places the frame itself (it asks the window manager to
    // put the frame there). A window on the screen is moved by its client area, with the frame
    // given here: the toolkit's own copy of the frame may be stale.
    if (!w->testAttribute(Qt::WA_WState_Created)) {
        w->move(want);
        return;
    }
    const QPoint client = want + QPoint(frame.left(), frame.top());
    if (w->geometry().topLeft() != client) w->move(client - FrameOffsetKnownToToolkit(w));
}

// Where the window stands, frame included; a hidden window with the frame it had last.
QRect OuterRect(QWidget* w) {
    if (w->isVisible()) return w->geometry().marginsAdded(RecordFrameGivenTo(w));
    const QVariant seen = w->property(kFrameSeenProperty);
    return seen.isValid() ? w->geometry().marginsAdded(seen.value<QMargins>()) : w->frameGeometry();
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

    // The window manager may still change the frame (or the size) just after framing the window,
    // so the window is put right again until both have stayed the same for a while.
    void Look() {
        ++looks_;
        const QMargins frame = RecordFrameGivenTo(window_);
        if (!frame.isNull()) {
            const QRect outer = window_->geometry().marginsAdded(frame);
            if (outer.size() != settledSize_ || frame != settledFrame_) {
                settledSize_ = outer.size();
                settledFrame_ = frame;
                settledLooks_ = 0;
                settling_.start();
            }
            PutRight(outer, frame);
            if (++settledLooks_ >= kSettledLooks && settling_.elapsed() >= kSettledMs) Finish();
        } else if (since_.elapsed() >= kGiveUpAfterMs && looks_ >= kGiveUpAfterLooks) {
            Finish();
        }
    }

    void PutRight(const QRect& outer, const QMargins& frame) {
        want_ = target_(outer.size());
        if (outer.topLeft() != want_) MoveFrameTo(window_, want_, frame);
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
    int looks_ = 0;
    QSize settledSize_;
    QMargins settledFrame_;
    QElapsedTimer settling_;
    int settledLooks_ = 0;
    bool done_ = false;
};

PendingPlacement* PendingOf(const QWidget* w) {
    for (PendingPlacement* p :
         w->findChildren<PendingPlacement*>(QStringLiteral("veskPlacement"), Qt::FindDirectChildrenOnly))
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
    QWidget* w = WidgetOf(&window);
    const PendingPlacement* pending = PendingOf(w);
    return pending ? pending->Wanted().x() : OuterRect(w).x();
}

int WindowTop(const TControl& window) {
    QWidget* w = WidgetOf(&window);
    const PendingPlacement* pending = PendingOf(w);
    return pending ? pending->Wanted().y() : OuterRect(w).y();
}

}  // namespace vesk::ui
