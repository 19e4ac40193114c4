/*
 * Implements the Shift-JIS-facing controls over Qt widgets, together with the tab-order helpers
 * they share. A control's tab order is a dynamic property. ApplyTabOrder gathers it through
 * CollectTabChain and links the result with QWidget::setTabOrder. Texts cross to Qt through the
 * two local converters, so characters CP932 lacks come back as '?'. Handlers fired by user actions
 * run through RunHandler, while SetChecked calls OnClick directly.
 */
#include "platform/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextDocument>
#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <climits>

#include "platform/base/sjis.h"

namespace {

const char kTabOrderProperty[] = "veskTabOrder";

QString FromSjis(const std::string& s) { return QString::fromStdString(vesk::SjisToUtf8(s)); }
std::string ToSjis(const QString& s) { return vesk::Utf8ToSjis(s.toStdString()); }

// Controls of a parent in tab order; a control that is not focusable but has a tab order is a
// container whose own controls come in its place.
void CollectTabChain(QWidget* parent, std::vector<QWidget*>& chain) {
    std::vector<QWidget*> children;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Untagged children and separate windows are left out of the chain altogether.
        if (w && !w->isWindow() && w->property(kTabOrderProperty).isValid()) children.push_back(w);
    }
    // stable_sort keeps the children-list order among equal tab orders.
    std::stable_sort(children.begin(), children.end(),
                     [](QWidget* a, QWidget* b) { return vesk::ui::TabOrderOf(a) < vesk::ui::TabOrderOf(b); });
    for (QWidget* w : children) {
        // A tagged widget without Tab focus counts as a container, and its own tagged children are
        // spliced in at its place.
        if (w->focusPolicy() & Qt::TabFocus)
            chain.push_back(w);
        else
            CollectTabChain(w, chain);
    }
}

}  // namespace

namespace vesk::ui {

unsigned ShiftStateOf(const QMouseEvent& e) {
    unsigned shift = 0;
    Qt::KeyboardModifiers m = e.modifiers();
    if (m & Qt::ShiftModifier) shift |= ssShift;
    if (m & Qt::ControlModifier) shift |= ssCtrl;
    if (m & Qt::AltModifier) shift |= ssAlt;
    Qt::MouseButtons b = e.buttons();
    if (b & Qt::LeftButton) shift |= ssLeft;
    if (b & Qt::RightButton) shift |= ssRight;
    if (b & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

void SetBounds(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void SetTabOrder(QWidget* control, int order) { control->setProperty(kTabOrderProperty, order); }

int TabOrderOf(const QWidget* control) {
    QVariant v = control->property(kTabOrderProperty);
    // An untagged control sorts after every tagged one.
    return v.isValid() ? v.toInt() : INT_MAX;
}

QWidget* ApplyTabOrder(QWidget* window) {
    std::vector<QWidget*> chain;
    CollectTabChain(window, chain);
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    return chain.empty() ? nullptr : chain.front();
}

}  // namespace vesk::ui

// ---------------------------------------------------------------------------------------------

TLabel::TLabel(QWidget* parent) : TControl(parent) {
    // Plain text shows markup characters literally; with no focus, Tab passes over labels.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(const std::string& sjis) { setText(FromSjis(sjis)); }
std::string TLabel::Caption() const { return ToSjis(text()); }

TEdit::TEdit(QWidget* parent) : TControl(parent) {}

std::string TEdit::Text() const { return ToSjis(text()); }
void TEdit::SetText(const std::string& sjis) { setText(FromSjis(sjis)); }

TButton::TButton(QWidget* parent) : TControl(parent) {
    // With neither flag set, QPushButton's default-button handling never routes Enter from
    // elsewhere to this button.
    setAutoDefault(false);
    setDefault(false);
    QObject::connect(this, &QPushButton::clicked, [this] {
        if (OnClick) RunHandler([this] { OnClick(); });
    });
}

void TButton::SetCaption(const std::string& sjis) { setText(FromSjis(sjis)); }
std::string TButton::Caption() const { return ToSjis(text()); }

void TButton::Click() { click(); }

void TButton::keyPressEvent(QKeyEvent* e) {
    // Unmodified Enter goes through click(), so clicked and OnClick run as for a mouse click.
    // Space and other keys keep QPushButton's handling.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        Click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

TCheckBox::TCheckBox(QWidget* parent) : TControl(parent) {
    // clicked comes from the user only; SetChecked runs the handler itself.
    QObject::connect(this, &QCheckBox::clicked, [this] {
        if (OnClick) RunHandler([this] { OnClick(); });
    });
}

void TCheckBox::SetCaption(const std::string& sjis) { setText(FromSjis(sjis)); }
std::string TCheckBox::Caption() const { return ToSjis(text()); }

void TCheckBox::SetChecked(bool on) {
    if (on == isChecked()) return;
    setChecked(on);
    // From code, OnClick runs directly rather than through RunHandler, and only after an actual
    // change.
    if (OnClick) OnClick();
}

TRadioButton::TRadioButton(QWidget* parent) : TControl(parent) {
    setAutoExclusive(true);
    // Selected by the user (click or arrow keys); clicking the selected one changes nothing.
    QObject::connect(this, &QRadioButton::toggled, [this](bool on) {
        // toggled fires for the button turning off as well; only the one turning on runs OnClick.
        // It is skipped while SetChecked sets it, since SetChecked calls OnClick itself.
        if (on && !settingFromCode_ && OnClick) RunHandler([this] { OnClick(); });
    });
}

void TRadioButton::SetCaption(const std::string& sjis) { setText(FromSjis(sjis)); }
std::string TRadioButton::Caption() const { return ToSjis(text()); }

void TRadioButton::SetChecked(bool on) {
    if (on == isChecked()) return;
    if (!on) {
        // An exclusive button refuses to be cleared directly; the group is then left with none.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    // The flag silences the toggled handler, so OnClick runs exactly once after the change.
    settingFromCode_ = true;
    setChecked(true);
    settingFromCode_ = false;
    if (OnClick) OnClick();
}

TGroupBox::TGroupBox(QWidget* parent) : TControl(parent) { setFocusPolicy(Qt::NoFocus); }

void TGroupBox::SetCaption(const std::string& sjis) { setTitle(FromSjis(sjis)); }
std::string TGroupBox::Caption() const { return ToSjis(title()); }

// The frame top sits at half the font height. With a 16-pixel font it starts at y 8, and a light
// rectangle offset by one pixel etches the dark one.
void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int top = fm.height() / 2;
    const int w = width(), h = height() - top;
    // Below 2 pixels in either direction there is no room for the two offset rectangles, so the
    // frame is skipped.
    if (w >= 2 && h >= 2) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(0, top, w - 2, h - 2);
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(1, top + 1, w - 2, h - 2);
    }
    if (title().isEmpty()) return;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    QRect text = fm.boundingRect(QRect(8, 0, std::max(0, w - 16), fm.height()), flags, title());
    // The caption box, widened by one pixel each side, is filled with the window colour to cut the
    // frame line behind the text.
    p.fillRect(text.adjusted(-1, 0, 1, 0), palette().color(QPalette::Window));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text, flags, title());
}

TMemo::TMemo(QWidget* parent) : TControl(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    // The described memo keeps only a pixel or two between its frame and the text.
    document()->setDocumentMargin(1);
    // The viewport receives the scroll area's mouse events, so it needs tracking for moves without
    // a button held.
    viewport()->setMouseTracking(true);
}

void TMemo::SetLines(const std::vector<std::string>& sjisLines) {
    QStringList lines;
    for (const std::string& line : sjisLines) lines << FromSjis(line);
    // Lines splits on the same '\n', so an empty list reads back as one empty line.
    setPlainText(lines.join(QLatin1Char('\n')));
}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> lines;
    for (const QString& line : toPlainText().split(QLatin1Char('\n'))) lines.push_back(ToSjis(line));
    return lines;
}
