// What the save, load and title windows share beside the boxes' font and texts: their buttons
// and captions made of file names.
#pragma once

#include <string>

#include "engine/windows/boxcommon.h"
#include "platform/controls.h"

namespace vesk::windows {

using vesk::boxes::Sjis;

inline void UseWindowFont(TControl& window) { vesk::boxes::UseCommonFont(window); }

// A button of an engine window at its bounds, with its caption (Shift-JIS) and tab order.
inline TButton* NewButton(TControl* parent, int left, int top, int width, int height, const std::string& caption,
                          int tabOrder) {
    auto* button = new TButton(parent);
    button->SetBounds(left, top, width, height);
    button->SetCaption(caption);
    button->SetTabOrder(tabOrder);
    return button;
}

// An OK or Cancel button of an engine window, with the glyph of its kind.
inline TBitBtn* NewKindButton(TControl* parent, int left, int top, int width, int height, const std::string& caption,
                              int tabOrder, TBitBtnKind kind) {
    auto* button = new TBitBtn(parent, kind);
    button->SetBounds(left, top, width, height);
    button->SetCaption(caption);
    button->SetTabOrder(tabOrder);
    return button;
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
