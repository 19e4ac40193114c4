// What the save, load and title windows share beside the boxes' font and texts: their buttons
// and captions made of file names.
#pragma once

#include <string>

#include "engine/windows/boxcommon.h"
#include "platform/ui/controls.h"

namespace vesk::windows {

using vesk::boxes::Sjis;

inline void UseWindowFont(TControl& window) { vesk::boxes::UseCommonFont(window); }

// A button of an engine window put at its bounds, with its caption (Shift-JIS) and tab order.
template <class Button>
Button* Placed(Button* button, int left, int top, int width, int height, const std::string& caption, int tabOrder) {
    button->SetBounds(left, top, width, height);
    button->SetCaption(caption);
    button->SetTabOrder(tabOrder);
    return button;
}

inline TButton* NewButton(TControl* parent, int left, int top, int width, int height, const std::string& caption,
                          int tabOrder) {
    return Placed(new TButton(parent), left, top, width, height, caption, tabOrder);
}

// An OK or Cancel button of an engine window, with the glyph of its kind.
inline TBitBtn* NewKindButton(TControl* parent, int left, int top, int width, int height, const std::string& caption,
                              int tabOrder, TBitBtnKind kind) {
    return Placed(new TBitBtn(parent, kind), left, top, width, height, caption, tabOrder);
}

// A button caption that shows every '&' of a name as it is (a single '&' would mark a shortcut
// letter and vanish).
inline std::string LiteralCaption(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

}  // namespace vesk::windows
