// What the engine's small boxes share: the common font and the Shift-JIS texts they show.
#pragma once

#include <string>

#include "platform/base/sjis.h"
#include "platform/ui/control.h"
#include "platform/picture/graphics.h"

namespace vesk::boxes {

// Texts of the boxes are written here in UTF-8 and held as Shift-JIS, like all engine text.
inline std::string Sjis(const char* utf8) { return vesk::Utf8ToSjis(utf8); }

// The engine windows' common font: the proportional Gothic face, 12 pixels high.
inline TFont CommonFont(int pixels = 12) {
    TFont font;
    font.Name = Sjis("ＭＳ Ｐゴシック");
    font.Height = pixels;
    return font;
}

inline void UseCommonFont(TControl& window) { window.SetFont(CommonFont()); }

}  // namespace vesk::boxes
