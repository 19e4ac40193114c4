// What the engine's small boxes share: the common font and the Shift-JIS texts they show.
#pragma once

#include <QFont>
#include <QWidget>
#include <string>

#include "platform/base/sjis.h"

namespace vesk::boxes {

// Texts of the boxes are written here in UTF-8 and held as Shift-JIS, like all engine text.
inline std::string Sjis(const char* utf8) { return vesk::Utf8ToSjis(utf8); }

// The engine windows' common font: the proportional Gothic face, 12 pixels high.
inline QFont CommonFont(int pixels = 12) {
    QFont font(QString::fromStdString(vesk::SjisToUtf8(Sjis("ＭＳ Ｐゴシック"))));
    font.setPixelSize(pixels);
    return font;
}

inline void UseCommonFont(QWidget* window) { window->setFont(CommonFont()); }

}  // namespace vesk::boxes
