#include "platform/picture/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <cstdio>

#include "platform/base/sjis.h"

namespace vesk::fonts {
namespace {

// The two faces as the games write them ("ＭＳ ゴシック", "ＭＳ Ｐゴシック"), in UTF-8.
const char kFixedFace[] = "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
const char kProportionalFace[] =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
const char kFixedSubstitute[] = "IPAGothic";
const char kProportionalSubstitute[] = "IPAPGothic";

bool g_registered = false;

}  // namespace

void RegisterFontSubstitutions() {
    // The font database needs the GUI application; before it exists there is nothing to map yet.
    if (g_registered || !QGuiApplication::instance()) return;
    g_registered = true;
    QFont::insertSubstitution(QString::fromUtf8(kFixedFace), QString::fromLatin1(kFixedSubstitute));
    QFont::insertSubstitution(QString::fromUtf8(kProportionalFace), QString::fromLatin1(kProportionalSubstitute));
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QString::fromLatin1(kFixedSubstitute)) ||
        !families.contains(QString::fromLatin1(kProportionalSubstitute))) {
        std::fprintf(stderr,
                     "veskadv: the fonts IPAGothic and IPAPGothic (package fonts-ipafont-gothic) are not "
                     "installed; Japanese text is drawn with a fallback font and may not line up.\n");
    }
}

bool IsFixedPitchFace(const std::string& sjisFace) { return SjisToUtf8(sjisFace) == kFixedFace; }

}  // namespace vesk::fonts
