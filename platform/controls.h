// The small window controls of the described platform, on Qt Widgets: labels, edits, buttons,
// check boxes, radio buttons, group boxes and memos. Positions are exact pixels relative to the
// parent (SetBounds), captions and texts are Shift-JIS bytes converted only where they meet Qt,
// and texts are always plain, never rich text.
//
// Mouse moves reach the control under the pointer and stop there, as on the described platform:
// a move over a label inside a panel is the label's, not the panel's.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms.h"

namespace vesk::ui {

// The mouse-move handler of a control: shift state bits, position in the control.
using MouseMoveHandler = std::function<void(unsigned shift, int x, int y)>;

// Shift state bits of a mouse event (ssShift, ssCtrl, ssLeft, ...).
unsigned ShiftStateOf(const QMouseEvent& e);

// Places a control at left, top (in its parent) with the given outer size.
void SetBounds(QWidget* control, int left, int top, int width, int height);

// The tab order of a control among the controls of its parent, 0 first.
void SetTabOrder(QWidget* control, int order);
int TabOrderOf(const QWidget* control);

// Chains the focusable controls of a window in the described order: the controls of each parent
// by their tab order, a container's controls where the container stands. Returns the first one
// (the one that has the focus when the window opens), or none.
QWidget* ApplyTabOrder(QWidget* window);

// The code behind the controls below: exact bounds, a tab order, the mouse-move handler, and mouse
// moves that never pass on to the parent.
template <class QtBase>
class TControl : public QtBase {
public:
    explicit TControl(QWidget* parent) : QtBase(parent) {
        this->setAttribute(Qt::WA_NoMousePropagation);
        this->setMouseTracking(true);
    }
    void SetBounds(int left, int top, int width, int height) { vesk::ui::SetBounds(this, left, top, width, height); }
    void SetTabOrder(int order) { vesk::ui::SetTabOrder(this, order); }
    // The control's own visible flag (true also while its window is not yet shown).
    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool on) { this->setVisible(on); }
    // Whether Tab stops at the control.
    void SetTabStop(bool on) { this->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); }
    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
    int Width() const { return this->width(); }
    int Height() const { return this->height(); }

    MouseMoveHandler OnMouseMove;

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        QtBase::mouseMoveEvent(e);
        e->accept();
        if (OnMouseMove) RunHandler([&] { OnMouseMove(ShiftStateOf(*e), e->pos().x(), e->pos().y()); });
    }
};

}  // namespace vesk::ui

class TLabel : public vesk::ui::TControl<QLabel> {
public:
    explicit TLabel(QWidget* parent);
    void SetCaption(const std::string& sjis);
    std::string Caption() const;
};

class TEdit : public vesk::ui::TControl<QLineEdit> {
public:
    explicit TEdit(QWidget* parent);
    // Characters that Shift-JIS cannot hold read as '?'.
    std::string Text() const;
    void SetText(const std::string& sjis);
};

// A push button. Enter or Space on the focused button clicks it; it is never a default button
// that Enter reaches from elsewhere.
class TButton : public vesk::ui::TControl<QPushButton> {
public:
    explicit TButton(QWidget* parent);
    void SetCaption(const std::string& sjis);
    std::string Caption() const;
    // What a click does: the user's, or Click() from code.
    void Click();

    std::function<void()> OnClick;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A check box. Changing Checked, by the user or from code, runs OnClick; setting the state it
// already has does nothing.
class TCheckBox : public vesk::ui::TControl<QCheckBox> {
public:
    explicit TCheckBox(QWidget* parent);
    void SetCaption(const std::string& sjis);
    std::string Caption() const;
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on);

    std::function<void()> OnClick;
};

// A radio button; the radio buttons of one parent form one group, so selecting one clears the
// others. Becoming selected, by the user or from code, runs OnClick; clearing one runs nothing.
class TRadioButton : public vesk::ui::TControl<QRadioButton> {
public:
    explicit TRadioButton(QWidget* parent);
    void SetCaption(const std::string& sjis);
    std::string Caption() const;
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on);

    std::function<void()> OnClick;

private:
    bool settingFromCode_ = false;
};

// A framed box with a caption; its controls are placed relative to its top left corner. The
// etched frame runs through the middle of the caption line, the caption stands 8 pixels in.
class TGroupBox : public vesk::ui::TControl<QGroupBox> {
public:
    explicit TGroupBox(QWidget* parent);
    void SetCaption(const std::string& sjis);
    std::string Caption() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A multi-line text, without scroll bars, lines wrapped at the edge.
class TMemo : public vesk::ui::TControl<QPlainTextEdit> {
public:
    explicit TMemo(QWidget* parent);
    void SetLines(const std::vector<std::string>& sjisLines);
    std::vector<std::string> Lines() const;
    void SetReadOnly(bool on) { setReadOnly(on); }
};
