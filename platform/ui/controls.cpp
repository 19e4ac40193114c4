/*
 * Builds each small control as a Qt widget subclass wrapped in Host, created in the control's
 * constructor as a child of its parent's widget. ControlWidget turns on mouse tracking, stops
 * mouse moves at the control, and forwards them to OnMouseMove. Each concrete widget turns Qt
 * signals or events into the control's OnClick through RunHandler, after confirming the control is
 * still attached. TMouseControl chooses the Qt text property by widget type and converts Shift-JIS
 * at that boundary. LabelWidget refits to its size hint after every resize, font change or caption
 * change, so a label's bounds decide only its place.
 */
#include "platform/ui/controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

#include "platform/ui/host.h"

using vesk::ui::FromSjis;
using vesk::ui::ToSjis;
using vesk::ui::WidgetAs;
using vesk::ui::WidgetOf;

namespace {

// Exact bounds, the mouse-move handler, and mouse moves that never pass on to the parent.
template <class QtBase>
class ControlWidget : public vesk::ui::Host<QtBase> {
public:
    ControlWidget(vesk::ui::TMouseControl& control, QWidget* parent) : vesk::ui::Host<QtBase>(control, parent) {
        // An unhandled mouse event is not passed on to the parent, so a panel beneath a label
        // never sees the label's moves.
        this->setAttribute(Qt::WA_NoMousePropagation);
        // Tracking delivers moves with no button held; without it OnMouseMove would fire only
        // while dragging.
        this->setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        // The base handler runs first (for example selection in an edit), then the event is
        // accepted whatever it did.
        QtBase::mouseMoveEvent(e);
        e->accept();
        auto* control = this->template ControlAs<vesk::ui::TMouseControl>();
        // Nothing runs once the control is gone; x and y are in this widget's own coordinates.
        if (control && control->OnMouseMove)
            RunHandler([&] { control->OnMouseMove(vesk::ui::ShiftStateOf(*e), e->pos().x(), e->pos().y()); });
    }
};

// A label sizes itself to its text, as the described labels do by default: whatever bounds it
// is given, its width and height follow its caption and font; its place stays.
class LabelWidget : public ControlWidget<QLabel> {
public:
    LabelWidget(TLabel& label, QWidget* parent) : ControlWidget(label, parent) {
        // Plain text shows markup in a caption as literal characters.
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A label never takes focus, so the tab chain treats it as a container with no controls
        // and it adds nothing.
        setFocusPolicy(Qt::NoFocus);
        FitText();
    }

    void FitText() {
        // The equality test ends the chain of resize events. SetBounds(10,10,200,50) on a label
        // whose hint is 40x16 first sets 200x50; resizeEvent then shrinks it to 40x16 at 10,10,
        // and the next resizeEvent finds the sizes equal and stops.
        if (size() != sizeHint()) resize(sizeHint());
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        FitText();
    }
    void changeEvent(QEvent* e) override {
        QLabel::changeEvent(e);
        // A font change alters the hint but arrives through changeEvent, not resizeEvent.
        if (e->type() == QEvent::FontChange) FitText();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        TLabel* label = ControlAs<TLabel>();
        // Only a left-button release inside the label counts; pressing on it and releasing outside
        // runs nothing.
        if (label && label->OnClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            RunHandler([&] { label->OnClick(); });
    }
};

class ButtonWidget : public ControlWidget<QPushButton> {
public:
    ButtonWidget(TButton& button, QWidget* parent) : ControlWidget(button, parent) {
        // Neither auto-default nor default, so Enter pressed elsewhere in a dialog never reaches
        // this button through QDialog.
        setAutoDefault(false);
        setDefault(false);
        // clicked fires for user clicks and for click() from code (TButton::Click and the Enter
        // handler), so each path runs OnClick once.
        QObject::connect(this, &QPushButton::clicked, [this] {
            TButton* b = ControlAs<TButton>();
            if (b && b->OnClick) RunHandler([b] { b->OnClick(); });
        });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Only an unmodified Enter or Return clicks the focused button; everything else gets
        // QPushButton's handling.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
            click();
            e->accept();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

class CheckBoxWidget : public ControlWidget<QCheckBox> {
public:
    CheckBoxWidget(TCheckBox& box, QWidget* parent) : ControlWidget(box, parent) {
        // clicked comes from the user only; SetChecked runs the handler itself.
        QObject::connect(this, &QCheckBox::clicked, [this] {
            TCheckBox* b = ControlAs<TCheckBox>();
            if (b && b->OnClick) RunHandler([b] { b->OnClick(); });
        });
    }
};

class RadioButtonWidget : public ControlWidget<QRadioButton> {
public:
    RadioButtonWidget(TRadioButton& button, QWidget* parent) : ControlWidget(button, parent) {
        // Auto-exclusive radio buttons sharing a parent widget form one group.
        setAutoExclusive(true);
        // Selected by the user (click or arrow keys); clicking the selected one changes nothing.
        QObject::connect(this, &QRadioButton::toggled, [this](bool on) {
            TRadioButton* b = ControlAs<TRadioButton>();
            // toggled fires for a button turning off and for setChecked from code. The on test
            // drops the clearing half, and settingFromCode drops SetChecked, which calls OnClick
            // itself. Clicking B while A is selected toggles A off (ignored) and B on, so B's
            // OnClick runs once.
            if (on && !settingFromCode && b && b->OnClick) RunHandler([b] { b->OnClick(); });
        });
    }

    // True only during TRadioButton::SetChecked's own setChecked(true).
    bool settingFromCode = false;
};

class GroupBoxWidget : public ControlWidget<QGroupBox> {
public:
    GroupBoxWidget(TGroupBox& box, QWidget* parent) : ControlWidget(box, parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    // Drawn by hand, not by the style: a two-line etched frame and the title, both in palette
    // colours.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics fm(font());
        // The frame's top edge sits at half the line height, through the caption's middle; a
        // 16-pixel line puts it at y=8.
        const int top = fm.height() / 2;
        const int w = width(), h = height() - top;
        // Below 2x2 there is no room for the frame, so it is skipped while the title may still
        // draw.
        if (w >= 2 && h >= 2) {
            p.setPen(palette().color(QPalette::Dark));
            // A dark rectangle and a light one a pixel down and right give the etched look; each
            // w-2 by h-2, so the light one's edges land on the last column and row.
            p.drawRect(0, top, w - 2, h - 2);
            p.setPen(palette().color(QPalette::Light));
            p.drawRect(1, top + 1, w - 2, h - 2);
        }
        if (title().isEmpty()) return;
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
        // The title box starts 8 pixels in, is at most w-16 wide, and is one line high.
        QRect text = fm.boundingRect(QRect(8, 0, std::max(0, w - 16), fm.height()), flags, title());
        // Filled one pixel wider on each side to erase the frame line behind the title.
        p.fillRect(text.adjusted(-1, 0, 1, 0), palette().color(QPalette::Window));
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(text, flags, title());
    }
};

class MemoWidget : public ControlWidget<QPlainTextEdit> {
public:
    MemoWidget(TMemo& memo, QWidget* parent) : ControlWidget(memo, parent) {
        // With both bars off and wrapping at the widget width, text below the bottom stays out of
        // sight.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Tab moves the focus on instead of inserting a tab character.
        setTabChangesFocus(true);
        // Only a pixel or two between the memo's frame and its text.
        document()->setDocumentMargin(1);
        // Moves over the text arrive on the viewport, which passes them to the memo's
        // mouseMoveEvent; it needs tracking too.
        viewport()->setMouseTracking(true);
    }
};

}  // namespace

namespace vesk::ui {

void TMouseControl::SetCaption(const std::string& sjis) {
    QWidget* w = WidgetOf(this);
    const QString text = FromSjis(sjis);
    // Labels are matched first by exact class so they refit. Other widgets are matched by their Qt
    // base, in this order, and a widget matching none ignores the caption.
    if (auto* label = dynamic_cast<LabelWidget*>(w)) {
        label->setText(text);
        label->FitText();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
        // An edit box opens showing the start of its text, not its end.
        edit->setCursorPosition(0);
    }
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setPlainText(text);
}

std::string TMouseControl::Caption() const {
    QWidget* w = WidgetOf(this);
    // An unmatched widget reads back as an empty string.
    if (auto* label = qobject_cast<QLabel*>(w)) return ToSjis(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return ToSjis(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return ToSjis(button->text());
    if (auto* box = qobject_cast<QGroupBox*>(w)) return ToSjis(box->title());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return ToSjis(memo->toPlainText());
    return {};
}

}  // namespace vesk::ui

// The new widget belongs to its parent widget; the pointer is not kept here.
TLabel::TLabel(TControl* parent) { new LabelWidget(*this, WidgetOf(parent)); }

void TLabel::SetBounds(int left, int top, int width, int height) {
    TControl::SetBounds(left, top, width, height);
    // The base sets the given geometry, then the label snaps back to its text size; only left and
    // top remain.
    WidgetAs<LabelWidget>(this)->FitText();
}

void TLabel::SetSize(int width, int height) {
    TControl::SetSize(width, height);
    WidgetAs<LabelWidget>(this)->FitText();
}

TEdit::TEdit(TControl* parent) { new ControlWidget<QLineEdit>(*this, WidgetOf(parent)); }

TButton::TButton(TControl* parent) { new ButtonWidget(*this, WidgetOf(parent)); }

void TButton::Click() { WidgetAs<QPushButton>(this)->click(); }

// The icon comes from the current style; any kind other than bkOK gets the cancel icon.
TBitBtn::TBitBtn(TControl* parent, TBitBtnKind kind) : TButton(parent), kind_(kind) {
    auto* button = WidgetAs<QPushButton>(this);
    const QStyle::StandardPixmap glyph = kind == bkOK ? QStyle::SP_DialogOkButton : QStyle::SP_DialogCancelButton;
    button->setIcon(button->style()->standardIcon(glyph, nullptr, button));
}

// False when the style supplies no icon for the kind.
bool TBitBtn::HasGlyph() const { return !WidgetAs<QPushButton>(this)->icon().isNull(); }

TCheckBox::TCheckBox(TControl* parent) { new CheckBoxWidget(*this, WidgetOf(parent)); }

bool TCheckBox::Checked() const { return WidgetAs<QCheckBox>(this)->isChecked(); }

void TCheckBox::SetChecked(bool on) {
    // Setting the current state returns at once, so OnClick fires only on a real change.
    if (on == Checked()) return;
    // setChecked does not emit clicked, so the connected handler stays silent and OnClick runs
    // once, from the call after it.
    WidgetAs<QCheckBox>(this)->setChecked(on);
    if (OnClick) OnClick();
}

TRadioButton::TRadioButton(TControl* parent) { new RadioButtonWidget(*this, WidgetOf(parent)); }

bool TRadioButton::Checked() const { return WidgetAs<QRadioButton>(this)->isChecked(); }

void TRadioButton::SetChecked(bool on) {
    auto* w = WidgetAs<RadioButtonWidget>(this);
    if (on == w->isChecked()) return;
    // Clearing runs no OnClick.
    if (!on) {
        // An exclusive button refuses to be cleared directly; the group is then left with none.
        w->setAutoExclusive(false);
        w->setChecked(false);
        // Exclusivity is restored so later selections clear the others again.
        w->setAutoExclusive(true);
        return;
    }
    // Raised around setChecked so the toggled handler does not also run OnClick.
    w->settingFromCode = true;
    w->setChecked(true);
    w->settingFromCode = false;
    if (OnClick) OnClick();
}

TGroupBox::TGroupBox(TControl* parent) { new GroupBoxWidget(*this, WidgetOf(parent)); }

TMemo::TMemo(TControl* parent) { new MemoWidget(*this, WidgetOf(parent)); }

void TMemo::SetLines(const std::vector<std::string>& sjisLines) {
    QStringList lines;
    for (const std::string& line : sjisLines) lines << FromSjis(line);
    // An empty vector sets an empty text.
    WidgetAs<QPlainTextEdit>(this)->setPlainText(lines.join(QLatin1Char('\n')));
}

void TMemo::SetReadOnly(bool on) { WidgetAs<QPlainTextEdit>(this)->setReadOnly(on); }

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> lines;
    // split keeps empty parts, so an empty memo reads back as one empty line and a trailing
    // newline adds an empty last line.
    for (const QString& line : WidgetAs<QPlainTextEdit>(this)->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(ToSjis(line));
    return lines;
}
