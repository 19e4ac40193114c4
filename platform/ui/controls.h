// The small window controls: labels, edits, buttons, check boxes, radio buttons, group boxes and
// memos. Positions are exact pixels relative to the parent (SetBounds), captions and texts are
// Shift-JIS bytes converted only where they meet the toolkit, and texts are always plain, never
// rich text.
//
// Mouse moves reach the control under the pointer and stop there: a move over a label inside a
// panel is the label's, not the panel's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/forms.h"

namespace vesk::ui {

// The mouse-move handler of a control: shift state bits, position in the control.
using MouseMoveHandler = std::function<void(unsigned shift, int x, int y)>;

// What the controls below share: the mouse-move handler, and a caption or text.
class TMouseControl : public TControl {
public:
    MouseMoveHandler OnMouseMove;

    void SetCaption(const std::string& sjis);
    std::string Caption() const;
};

}  // namespace vesk::ui

// A label takes the size its text needs (its caption in its font), whatever size it is given;
// only its place follows the bounds.
class TLabel : public vesk::ui::TMouseControl {
public:
    explicit TLabel(TControl* parent);
    void SetBounds(int left, int top, int width, int height);
    void SetSize(int width, int height);
    // A click with the left button released over the label.
    std::function<void()> OnClick;
};

class TEdit : public vesk::ui::TMouseControl {
public:
    explicit TEdit(TControl* parent);
    // Characters that Shift-JIS cannot hold read as '?'.
    std::string Text() const { return Caption(); }
    void SetText(const std::string& sjis) { SetCaption(sjis); }
};

// A push button. Enter or Space on the focused button clicks it; it is never a default button
// that Enter reaches from elsewhere.
class TButton : public vesk::ui::TMouseControl {
public:
    explicit TButton(TControl* parent);
    // What a click does: the user's, or Click() from code.
    void Click();

    std::function<void()> OnClick;
};

// A push button of a kind that shows the kind's glyph beside its caption (the toolkit's own
// dialog-button icons).
enum TBitBtnKind { bkOK, bkCancel };
class TBitBtn : public TButton {
public:
    TBitBtn(TControl* parent, TBitBtnKind kind);
    TBitBtnKind Kind() const { return kind_; }
    bool HasGlyph() const;

private:
    TBitBtnKind kind_;
};

// A check box. Changing Checked, by the user or from code, runs OnClick; setting the state it
// already has does nothing.
class TCheckBox : public vesk::ui::TMouseControl {
public:
    explicit TCheckBox(TControl* parent);
    bool Checked() const;
    void SetChecked(bool on);

    std::function<void()> OnClick;
};

// A radio button; the radio buttons of one parent form one group, so selecting one clears the
// others. Becoming selected, by the user or from code, runs OnClick; clearing one runs nothing.
class TRadioButton : public vesk::ui::TMouseControl {
public:
    explicit TRadioButton(TControl* parent);
    bool Checked() const;
    void SetChecked(bool on);

    std::function<void()> OnClick;
};

// A framed box with a caption; its controls are placed relative to its top left corner. The
// etched frame runs through the middle of the caption line, the caption stands 8 pixels in.
class TGroupBox : public vesk::ui::TMouseControl {
public:
    explicit TGroupBox(TControl* parent);
};

// A multi-line text, without scroll bars, lines wrapped at the edge.
class TMemo : public vesk::ui::TMouseControl {
public:
    explicit TMemo(TControl* parent);
    void SetLines(const std::vector<std::string>& sjisLines);
    std::vector<std::string> Lines() const;
    void SetReadOnly(bool on);
};
