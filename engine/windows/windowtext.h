// What the engine windows share without the toolkit: their font, buttons and Shift-JIS texts.
#pragma once

#include <string>

#include "platform/base/sjis.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

namespace vesk::windows {

// Texts are written here in UTF-8 and held as Shift-JIS, like all engine text.
inline std::string Sjis(const char* utf8) { return vesk::Utf8ToSjis(utf8); }

// The engine windows' common font: the proportional Gothic face, 12 pixels high.
inline void UseWindowFont(TDialog& window) { window.SetFontFace(Sjis("ＭＳ Ｐゴシック"), 12); }

// A button of an engine window at its bounds, with its caption (Shift-JIS) and tab order.
inline TButton* NewButton(QWidget* parent, int left, int top, int width, int height, const std::string& caption,
                          int tabOrder) {
    auto* button = new TButton(parent);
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
