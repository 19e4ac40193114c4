// Text drawn on a bitmap against the toolkit drawing the same text given in UTF-16 by the test:
// the first draw, a draw again, and a draw after very many other texts show the same glyphs.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <string>

#include "platform/picture/graphics.h"
#include "support/qt_app.h"

namespace vesk::test {
namespace {

constexpr int kWidth = 200, kHeight = 24;
const char kFace[] = "IPAPGothic";  // a face whose Shift-JIS name is plain ASCII, laid out as the toolkit does

struct Text {
    std::string sjis;
    const char* utf8;
};
const Text kTexts[] = {
    {"Abc xyz 123", "Abc xyz 123"},
    {"\x93\xFA\x96\x7B\x8C\xEA", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},                         // 日本語
    {"\x82\xA0\x82\xA2\x82\xA4", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86"},                         // あいう
    {"\x82\xA0\x82\xA2\x82\xA6", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x88"},                         // あいえ
    {"\xB1\xB2\xB3", "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3"},                                     // ｱｲｳ
    {"A\x82\xA0" "B", "A\xE3\x81\x82" "B"},                                                        // AあB
};

// The text as the test's own painter draws it: same face, size and hinting, from UTF-16.
QImage Reference(const char* utf8) {
    QImage image(kWidth, kHeight, QImage::Format_BGR888);
    image.fill(Qt::white);
    QFont font(QString::fromLatin1(kFace));
    font.setPixelSize(16);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(QPoint(2, 2 + QFontMetrics(font).ascent()), QString::fromUtf8(utf8));
    return image;
}

QImage Drawn(const std::string& sjis) {
    TBitmap b(kWidth, kHeight);
    TCanvas* c = b.Canvas();
    c->Font.Name = kFace;
    c->Font.Height = 16;
    c->Font.Color = clBlack;
    c->Brush.Style = bsClear;
    c->TextOut(2, 2, sjis);
    QImage image(kWidth, kHeight, QImage::Format_BGR888);
    for (int y = 0; y < kHeight; ++y) std::memcpy(image.scanLine(y), b.ScanLine(y), kWidth * 3);
    return image;
}

TEST(TextOut, GlyphsAreTheTextsWhetherDrawnFirstAgainOrAfterManyOthers) {
    TestApplication();
    for (int round = 0; round < 3; ++round) {
        if (round == 2) {
            // Far more distinct texts than any store of converted texts keeps.
            TBitmap other(8, 8);
            for (int i = 0; i < 20000; ++i)
                other.Canvas()->TextWidth("\x82\xA0 text number " + std::to_string(i) + std::string(40, 'x'));
        }
        for (const Text& t : kTexts) {
            SCOPED_TRACE(std::string(t.utf8) + ", round " + std::to_string(round));
            const QImage reference = Reference(t.utf8);
            EXPECT_TRUE(Drawn(t.sjis) == reference);
        }
    }
}

}  // namespace
}  // namespace vesk::test
