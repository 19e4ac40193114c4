/*
 * Backs the toolkit-neutral TControl with a Qt widget that each member reaches through WidgetOf.
 * Negative sizes are clamped to 0, and a window's position is read and set through the placement
 * helpers, so its Left and Top describe the outer frame. Tab order is stored as a dynamic property
 * on the widget; ApplyTabOrder sorts each parent's children by it, steps into unfocusable
 * containers, and links the result with QWidget::setTabOrder. A control and its widget share the
 * ControlLink made in the constructor, and the destructor deletes the widget only while the link
 * still names this control.
 */
#include "platform/ui/control.h"

#include <QMetaObject>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/picture/fonts.h"
#include "platform/ui/forms.h"
#include "platform/ui/placement.h"
#include "platform/ui/host.h"

namespace {

// Dynamic property name under which SetTabOrder stores the order; a widget without it is left out
// of the tab chain entirely.
const char kTabOrderProperty[] = "veskTabOrder";

int TabOrderOf(const QWidget* w) {
    QVariant v = w->property(kTabOrderProperty);
    // A widget with no stored order reads as INT_MAX, so it would sort after every ordered one.
    return v.isValid() ? v.toInt() : INT_MAX;
}

// Controls of a parent in tab order; a control that is not focusable but has a tab order is a
// container whose own controls come in its place.
void CollectTabChain(QWidget* parent, std::vector<QWidget*>& chain) {
    std::vector<QWidget*> children;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Top-level windows are skipped so an owned dialog's controls never join the owner's
        // chain.
        if (w && !w->isWindow() && w->property(kTabOrderProperty).isValid()) children.push_back(w);
    }
    // A stable sort keeps creation order among equal orders, e.g. two controls both at 0 stay in
    // the order they became children.
    std::stable_sort(children.begin(), children.end(),
                     [](QWidget* a, QWidget* b) { return TabOrderOf(a) < TabOrderOf(b); });
    for (QWidget* w : children) {
        // Any TabFocus bit qualifies (StrongFocus from SetTabStop(true)); a NoFocus widget such as
        // a group box is treated as a container, so its own controls take its place in the chain.
        if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
        else CollectTabChain(w, chain);
    }
}

}  // namespace

namespace vesk::ui {

TControl* ControlOf(QWidget* widget) {
    auto* host = dynamic_cast<HostBase*>(widget);
    // Null when the widget is no host or its link no longer names a control.
    return host && host->link ? host->link->control : nullptr;
}

unsigned ShiftStateOf(Qt::KeyboardModifiers m) {
    unsigned shift = 0;
    // Only Shift, Ctrl and Alt are mapped; other modifiers are dropped.
    if (m & Qt::ShiftModifier) shift |= ssShift;
    if (m & Qt::ControlModifier) shift |= ssCtrl;
    if (m & Qt::AltModifier) shift |= ssAlt;
    return shift;
}

unsigned ShiftStateOf(const QMouseEvent& e) {
    unsigned shift = ShiftStateOf(e.modifiers());
    // buttons() holds the buttons down at the event, so on a release the released button is
    // already gone.
    Qt::MouseButtons b = e.buttons();
    if (b & Qt::LeftButton) shift |= ssLeft;
    if (b & Qt::RightButton) shift |= ssRight;
    if (b & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

TControl* ApplyTabOrder(TControl& window) {
    std::vector<QWidget*> chain;
    CollectTabChain(WidgetOf(&window), chain);
    // Links each neighbouring pair; a chain of zero or one widget links nothing.
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    return chain.empty() ? nullptr : ControlOf(chain.front());
}

}  // namespace vesk::ui

using vesk::ui::WidgetOf;

// The link names this control from construction, so a widget made afterwards can reach its control
// through it.
TControl::TControl() : link_(std::make_unique<vesk::ui::ControlLink>()) { link_->control = this; }

TControl::~TControl() {
    // Only the side that goes first deletes the other; a link naming another control means this
    // control must not touch the widget.
    if (link_->control != this) return;
    // Cleared before the delete so the widget's teardown does not reach back into this control.
    link_->control = nullptr;
    delete link_->widget;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Width -5 becomes 0; left and top pass through unchanged.
    WidgetOf(this)->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

// A window stands by its outer rectangle, frame included.
void TControl::SetPosition(int left, int top) {
    if (WidgetOf(this)->isWindow()) vesk::ui::PlaceWindowAt(*this, left, top);
    else WidgetOf(this)->move(left, top);
}
void TControl::SetSize(int width, int height) { WidgetOf(this)->resize(std::max(0, width), std::max(0, height)); }
// Windows read back through the placement helpers so the value matches what SetPosition took.
int TControl::Left() const { return WidgetOf(this)->isWindow() ? vesk::ui::WindowLeft(*this) : WidgetOf(this)->x(); }
int TControl::Top() const { return WidgetOf(this)->isWindow() ? vesk::ui::WindowTop(*this) : WidgetOf(this)->y(); }
int TControl::Width() const { return WidgetOf(this)->width(); }
int TControl::Height() const { return WidgetOf(this)->height(); }
void TControl::AdjustSize() { WidgetOf(this)->adjustSize(); }

// isHidden is this widget's own flag only; Showing's isVisible also needs every parent shown.
bool TControl::Visible() const { return !WidgetOf(this)->isHidden(); }
bool TControl::Showing() const { return WidgetOf(this)->isVisible(); }
bool TControl::OnScreen() const {
    const QWidget* w = WidgetOf(this);
    // windowHandle stays null until the top-level widget has a native window, making OnScreen
    // false.
    const QWindow* window = w->window()->windowHandle();
    return w->isVisible() && window && window->isExposed();
}
void TControl::SetVisible(bool on) { WidgetOf(this)->setVisible(on); }
void TControl::BringToFront() { WidgetOf(this)->raise(); }
void TControl::SendToBack() { WidgetOf(this)->lower(); }

void TControl::Invalidate() { WidgetOf(this)->update(); }

void TControl::Repaint() {
    QWidget* w = WidgetOf(this);
    if (w->isVisible()) w->repaint();
}

void TControl::SetFocus() { WidgetOf(this)->setFocus(); }
bool TControl::Focused() const { return WidgetOf(this)->hasFocus(); }
// StrongFocus takes focus by both Tab and click; NoFocus by neither.
void TControl::SetTabStop(bool on) { WidgetOf(this)->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); }
void TControl::SetTabOrder(int order) { WidgetOf(this)->setProperty(kTabOrderProperty, order); }
int TControl::TabOrder() const { return TabOrderOf(WidgetOf(this)); }

void TControl::SetFont(const TFont& f) {
    QFont font(vesk::ui::FromSjis(f.Name));
    // Height is a pixel size, not points.
    font.setPixelSize(f.Height);
    // The fixed-pitch face keeps a fixed-pitch fallback when its substitute is missing.
    if (vesk::fonts::IsFixedPitchFace(f.Name)) {
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    if (f.Style & fsBold) font.setBold(true);
    if (f.Style & fsItalic) font.setItalic(true);
    if (f.Style & fsUnderline) font.setUnderline(true);
    if (f.Style & fsStrikeOut) font.setStrikeOut(true);
    WidgetOf(this)->setFont(font);
}

void TControl::SetCursor(TCursor cursor) {
    WidgetOf(this)->setCursor(cursor == crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TControl::QueueCall(std::function<void()> call) {
    // Queued on the widget as context object; if the widget is destroyed before the loop runs it,
    // the call is dropped.
    QMetaObject::invokeMethod(WidgetOf(this), std::move(call), Qt::QueuedConnection);
}
