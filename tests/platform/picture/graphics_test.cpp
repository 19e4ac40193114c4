// Bitmaps, BMP decoding of every depth, JPEG decoding and encoding, canvas drawing, key state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/picture/jpeg.h"
#include "platform/ui/keys.h"

#include "support/little_endian.h"
#include "support/qt_app.h"
#include "platform/testsupport/barejpeg.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::Widget;

namespace {

using vesk::test::Le16;
using vesk::test::Le32;

// Palette entry i, with the index multiplied differently per channel so neighbouring entries
// differ in red, green and blue; the uint8_t casts wrap, so i = 3 gives (111, 17, 44), since 3 *
// 91 = 273 wraps to 17.
TColor PaletteColour(int i) {
    return RGBColor(static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91), static_cast<uint8_t>(i * 13 + 5));
}

// The colour the test pictures have at (x, y) for a depth.
TColor Expected(int bits, int x, int y) {
    // For indexed depths the palette index runs along x + 2y and wraps at the palette size; e.g.
    // at 4 bits, (5, 6) gives (5 + 12) % 16 = 1, so every entry is used and each row starts two
    // entries on.
    if (bits <= 8) return PaletteColour((x + 2 * y) % (1 << bits));
    // Above 8 bits the picture is a checkerboard of two colours that differ in every channel, so a
    // swapped channel or a shifted pixel changes the result.
    const bool on = (x + y) % 2 == 0;
    // values a 5-bit channel holds exactly: 31 of 31 is full, 1 of 31 is 8
    return on ? RGBColor(255, 0, 255) : RGBColor(0, 255, 8);
}

// A Windows bitmap file of the given depth (BI_RGB), rows bottom-up or top-down.
std::string MakeBmp(int w, int h, int bits, bool topDown) {
    // Only indexed depths carry a palette; 16, 24 and 32 bits get zero entries, which also makes
    // the colours-used field zero.
    const int colours = bits <= 8 ? 1 << bits : 0;
    // Rows are padded to whole 32-bit words: 13 pixels at 24 bits is 312 bits, (312 + 31) / 32 =
    // 10 words, so 40 bytes with one byte of padding.
    const int stride = ((w * bits + 31) / 32) * 4;
    std::string pixels;
    for (int row = 0; row < h; ++row) {
        // File rows are written in storage order: bottom-up files store the last picture row
        // first, so y is the picture row that each file row holds.
        const int y = topDown ? row : h - 1 - row;
        std::string line(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < w; ++x) {
            const TColor c = Expected(bits, x, y);
            if (bits <= 8) {
                // The same index that Expected uses, so the palette written below turns it back
                // into the expected colour.
                const int index = (x + 2 * y) % colours;
                // Pixels are packed from the high bits down: at 4 bits, x = 1 gives bit 4 and a
                // shift of 8 - 4 - 4 = 0, the low nibble of byte 0; at 1 bit, x = 0 shifts by 7.
                // OR-ing works because the line starts zeroed.
                const int bit = x * bits;
                line[static_cast<size_t>(bit / 8)] = static_cast<char>(
                    static_cast<uint8_t>(line[static_cast<size_t>(bit / 8)]) | (index << (8 - bits - bit % 8)));
            } else if (bits == 16) {
                // 16 bits as 5-5-5: the top five bits of red go to bits 10 to 14, green to 5 to 9,
                // blue to 0 to 4; (0, 255, 8) becomes (31 << 5) | 1 = 0x03E1.
                const uint16_t v =
                    static_cast<uint16_t>(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3));
                // Stored little-endian, low byte first.
                line[static_cast<size_t>(x * 2)] = static_cast<char>(v & 0xFF);
                line[static_cast<size_t>(x * 2 + 1)] = static_cast<char>(v >> 8);
            } else {
                // 24 and 32 bits store blue, green, red; at 32 bits the fourth byte stays zero
                // from the zeroed line.
                const int n = bits / 8;
                line[static_cast<size_t>(x * n)] = static_cast<char>(BlueOf(c));
                line[static_cast<size_t>(x * n + 1)] = static_cast<char>(GreenOf(c));
                line[static_cast<size_t>(x * n + 2)] = static_cast<char>(RedOf(c));
            }
        }
        pixels += line;
    }
    // Each palette entry is four bytes: blue, green, red and a zero byte.
    std::string palette;
    for (int i = 0; i < colours; ++i) {
        const TColor c = PaletteColour(i);
        palette += static_cast<char>(BlueOf(c));
        palette += static_cast<char>(GreenOf(c));
        palette += static_cast<char>(RedOf(c));
        palette += '\0';
    }
    std::string file = "BM";
    // Pixel data starts after the 14-byte file header, the 40-byte info header and the palette; at
    // 8 bits that is 54 + 1024 = 1078.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
    // File size, a zero 32-bit word covering both reserved fields, then the pixel data offset.
    Le32(file, offset + static_cast<uint32_t>(pixels.size()));
    Le32(file, 0);
    Le32(file, offset);
    // Info header size, width, and a negative height for top-down rows.
    Le32(file, 40);
    Le32(file, static_cast<uint32_t>(w));
    Le32(file, static_cast<uint32_t>(topDown ? -h : h));
    // One plane, the bit depth, compression 0 (BI_RGB) and the size of the pixel data.
    Le16(file, 1);
    Le16(file, static_cast<uint32_t>(bits));
    Le32(file, 0);
    Le32(file, static_cast<uint32_t>(pixels.size()));
    Le32(file, 2835);
    Le32(file, 2835);
    // Colours used, then zero important colours.
    Le32(file, static_cast<uint32_t>(colours));
    Le32(file, 0);
    return file + palette + pixels;
}

// Loads into a fresh bitmap; whatever LoadFromBytes throws passes straight to the caller.
TBitmap Decode(const std::string& bytes) {
    TBitmap b;
    b.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return b;
}

// 13 pixels leave row padding at 1, 4, 8, 16 and 24 bits (e.g. 26 bytes padded to 28 at 16 bits).
// Expected is the one source of truth for both the written file and the check.
TEST(BmpDecoding, EveryDepthInBothRowOrders) {
    TestApplication();
    struct Case {
        int bits;
        TPixelFormat format;
    } cases[] = {{1, pf1bit}, {4, pf4bit}, {8, pf8bit}, {16, pf16bit}, {24, pf24bit}, {32, pf32bit}};
    for (const Case& c : cases) {
        for (bool topDown : {false, true}) {
            const TBitmap b = Decode(MakeBmp(13, 7, c.bits, topDown));
            ASSERT_EQ(b.Width(), 13) << c.bits;
            ASSERT_EQ(b.Height(), 7) << c.bits;
            EXPECT_EQ(b.PixelFormat(), c.format) << c.bits;
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 13; ++x)
                    ASSERT_EQ(b.Canvas()->GetPixel(x, y), Expected(c.bits, x, y))
                        << c.bits << " top-down " << topDown << " at " << x << "," << y;
        }
    }
}

TEST(BmpDecoding, DamagedFilesAreRefusedWithoutHugeAllocations) {
    TestApplication();
    // Bytes 18 and 22 are the info header's width and height. Setting both to 100000 gives a small
    // file whose header claims 10^10 pixels, so the decoder must refuse it from the header alone.
    std::string huge = MakeBmp(4, 4, 24, false);
    const uint32_t side = 100000;
    std::memcpy(&huge[18], &side, 4);
    std::memcpy(&huge[22], &side, 4);
    std::string zeroWide = MakeBmp(4, 4, 24, false);
    std::memset(&zeroWide[18], 0, 4);
    // Empty, signature only, wrong signature, huge, zero width, 24-bit pixel data cut at 300
    // bytes, and an 8-bit file cut at 1200 bytes: past the 1078-byte header and palette but only
    // 122 bytes into the pixels.
    const std::string bad[] = {"",
                               "BM",
                               "XX" + MakeBmp(4, 4, 24, false).substr(2),
                               huge,
                               zeroWide,
                               MakeBmp(64, 64, 24, false).substr(0, 300),
                               MakeBmp(64, 64, 8, false).substr(0, 1200)};
    for (const std::string& bytes : bad) {
        // A 3 x 3 bitmap beforehand, so the check below can see that a failed load left it
        // unchanged.
        TBitmap b(3, 3);
        EXPECT_THROW(b.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), EngineError)
            << bytes.size();
        EXPECT_EQ(b.Width(), 3);  // untouched
    }
}

// (1, 1) is never set, so it also shows that a new bitmap starts white and that this survives
// saving.
TEST(BitmapFile, SavedFilesDecodeToTheSamePixels) {
    TestApplication();
    TBitmap b(5, 3);
    b.Canvas()->SetPixel(4, 2, RGBColor(1, 2, 3));
    b.Canvas()->SetPixel(0, 0, RGBColor(250, 0, 7));
    const std::vector<uint8_t> bytes = b.SaveToBytes();
    const TBitmap back = Decode(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(back.Canvas()->GetPixel(4, 2), RGBColor(1, 2, 3));
    EXPECT_EQ(back.Canvas()->GetPixel(0, 0), RGBColor(250, 0, 7));
    EXPECT_EQ(back.Canvas()->GetPixel(1, 1), clWhite);
}

// Besides row size: SetSize keeps the overlapping pixels, GetPixel outside the bitmap gives -1,
// Assign makes a copy that later drawing on b does not change, and Assign(nullptr) empties.
TEST(Bitmap, SizesRowsAndCopies) {
    TBitmap b(5, 2);
    EXPECT_EQ(b.RowBytes(), 16);  // 15 rounded up to 4
    b.Canvas()->SetPixel(1, 1, clBlack);
    b.SetSize(3, 3);
    EXPECT_EQ(b.Canvas()->GetPixel(1, 1), clBlack);  // kept
    EXPECT_EQ(b.Canvas()->GetPixel(2, 2), clWhite);  // new pixels are white
    EXPECT_EQ(b.Canvas()->GetPixel(3, 0), -1);
    TBitmap copy;
    copy.Assign(&b);
    b.Canvas()->SetPixel(1, 1, clWhite);
    EXPECT_EQ(copy.Canvas()->GetPixel(1, 1), clBlack);
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    // A negative side empties the bitmap, while an oversized side alone is clamped to
    // kMaxBitmapSide, as the last check shows.
    b.SetSize(-5, 100000);
    EXPECT_TRUE(b.Empty());
    TBitmap big(kMaxBitmapSide + 10, 1);
    EXPECT_EQ(big.Width(), kMaxBitmapSide);
}

TEST(Canvas, CopyRectClipsBothSidesAndHandlesOverlap) {
    TBitmap src(4, 4), dst(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.Canvas()->SetPixel(x, y, RGBColor(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0));
    // The destination starts at (-1, -1), so the first column and row are cut and the source is
    // cut with them: dst (0, 0) gets src (1, 1), and (3, 3) lies outside the rectangle and stays
    // white.
    dst.Canvas()->CopyRect(Rect(-1, -1, 3, 3), *src.Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(dst.Canvas()->GetPixel(0, 0), RGBColor(1, 1, 0));
    EXPECT_EQ(dst.Canvas()->GetPixel(2, 2), RGBColor(3, 3, 0));
    EXPECT_EQ(dst.Canvas()->GetPixel(3, 3), clWhite);
    // Runs past the right and bottom edges; only a 2 x 2 corner lands, so dst (3, 3) gets src (1,
    // 1).
    dst.Canvas()->CopyRect(Rect(2, 2, 6, 6), *src.Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(dst.Canvas()->GetPixel(3, 3), RGBColor(1, 1, 0));
    // Shifting a row right by one within the same bitmap must read the source before overwriting
    // it; copying left to right in place would repeat (0, 0, 0) across the row.
    src.Canvas()->CopyRect(Rect(1, 0, 4, 1), *src.Canvas(), Rect(0, 0, 3, 1));  // overlapping, same bitmap
    EXPECT_EQ(src.Canvas()->GetPixel(1, 0), RGBColor(0, 0, 0));
    EXPECT_EQ(src.Canvas()->GetPixel(3, 0), RGBColor(2, 0, 0));
    // No expectation: the call only has to finish without overflowing while it clips a rectangle
    // at the edge of the int range.
    src.Canvas()->CopyRect(Rect(INT32_MAX - 1, 0, INT32_MAX, 1), *dst.Canvas(), Rect(0, 0, 1, 1));  // far outside
}

TEST(Canvas, TextIsDrawnInTheFontColourOverAClearOrSolidBrush) {
    TestApplication();
    TBitmap b(120, 40);
    TCanvas& c = *b.Canvas();
    c.Font.Name = vesk::Utf8ToSjis("ＭＳ ゴシック");
    c.Font.Height = 21;
    c.Font.Color = RGBColor(255, 0, 0);
    c.Brush.Style = bsClear;
    // With a clear brush only the glyphs are drawn, so every pixel is either the font colour or
    // the bitmap's original white.
    c.TextOut(2, 2, vesk::Utf8ToSjis("あA"));
    int red = 0, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const TColor p = c.GetPixel(x, y);
            if (p == RGBColor(255, 0, 0)) ++red;
            else if (p != clWhite) ++other;  // no antialiasing: only the two colours
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0);
    EXPECT_GT(c.TextWidth(vesk::Utf8ToSjis("あA")), 20);
    // With a solid brush the text cell is filled with the brush colour, so even a space shows blue
    // at (61, 5), inside the cell that starts at x = 60.
    c.Brush.Style = bsSolid;
    c.Brush.Color = RGBColor(0, 0, 255);
    c.TextOut(60, 2, " ");
    EXPECT_EQ(c.GetPixel(61, 5), RGBColor(0, 0, 255));
}

// Left half red, right half blue, at quality 90, so after lossy compression each half can still be
// told apart by its dominant channel.
std::string Jpeg(int w, int h) {
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Canvas()->SetPixel(x, y, x < w / 2 ? RGBColor(250, 10, 10) : RGBColor(10, 10, 250));
    const std::vector<uint8_t> bytes = vesk::jpeg::Encode(b, 90);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Jpeg, EncodesBaselineAndDecodesTo24Bits) {
    const std::string bytes = Jpeg(64, 32);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_NE(bytes.find("\xFF\xC0"), std::string::npos);  // baseline frame
    EXPECT_EQ(bytes.find("\xFF\xC2"), std::string::npos);  // not progressive
    TBitmap b;
    // Decode reports success with 0.
    ASSERT_EQ(vesk::jpeg::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b), 0);
    EXPECT_EQ(b.Width(), 64);
    EXPECT_EQ(b.Height(), 32);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    // Sampled well inside each half, away from the colour edge at x = 32 where compression blurs
    // the colours.
    const TColor left = b.Canvas()->GetPixel(5, 16), right = b.Canvas()->GetPixel(60, 16);
    EXPECT_GT(RedOf(left), 200);
    EXPECT_LT(BlueOf(left), 60);
    EXPECT_GT(BlueOf(right), 200);
    // An empty bitmap encodes to no bytes at all.
    EXPECT_TRUE(vesk::jpeg::Encode(TBitmap(), 90).empty());
}

// A grayscale JPEG written straight with libjpeg: one component, as scanners and editors save them.
std::string GrayJpeg(int w, int h) {
    // One row buffer serves every scanline: the callback ignores the row number it is given.
    std::vector<uint8_t> row(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) row[static_cast<size_t>(x)] = x < w / 2 ? 40 : 220;
    return vesk::testsupport::BareJpegEncode(w, h, 1, JCS_GRAYSCALE, 95, [&](int) { return row.data(); });
}

TEST(Jpeg, GrayscaleDecodesToEqualChannels) {
    const std::string bytes = GrayJpeg(32, 16);
    TBitmap b;
    ASSERT_EQ(vesk::jpeg::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b), 0);
    ASSERT_EQ(b.Width(), 32);
    const TColor dark = b.Canvas()->GetPixel(4, 8), light = b.Canvas()->GetPixel(28, 8);
    // A single-component picture must expand to equal red, green and blue; the tolerance of 4
    // allows for lossy coding.
    EXPECT_EQ(RedOf(dark), BlueOf(dark));
    EXPECT_EQ(RedOf(dark), GreenOf(dark));
    EXPECT_NEAR(RedOf(dark), 40, 4);
    EXPECT_NEAR(GreenOf(light), 220, 4);
}

TEST(Jpeg, DamagedDataRaisesTheJpegErrorWithItsNumber) {
    // In a baseline frame header, the marker is followed by a 2-byte length and a 1-byte
    // precision, so sof + 5 and sof + 7 are the big-endian height and width.
    std::string oversized = Jpeg(16, 16);
    const size_t sof = oversized.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    oversized[sof + 5] = '\xEA', oversized[sof + 6] = '\x60';  // 60000 high
    oversized[sof + 7] = '\xEA', oversized[sof + 8] = '\x60';  // 60000 wide
    const std::string whole = Jpeg(256, 256);
    const std::string cutInTheScan = whole.substr(0, whole.size() * 2 / 3);
    // Uses the offset found in the other 16 x 16 file, which relies on the encoder laying out both
    // files identically; the scan holds only 16 x 16 pixels of data.
    std::string claimsMore = Jpeg(16, 16);  // a whole file whose header claims 2000 x 2000
    claimsMore[sof + 5] = '\x07', claimsMore[sof + 6] = '\xD0', claimsMore[sof + 7] = '\x07',
                     claimsMore[sof + 8] = '\xD0';
    // The 40-byte prefix ends inside the headers.
    const std::string bad[] = {"", "not a jpeg", Jpeg(16, 16).substr(0, 40), oversized, cutInTheScan, claimsMore};
    for (const std::string& bytes : bad) {
        TJPEGImage image;
        try {
            image.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const EngineError& e) {
            // rfind(prefix, 0) == 0 tests that the message starts with the Shift-JIS prefix.
            EXPECT_EQ(std::string(e.what()).rfind(vesk::Utf8ToSjis("JPEG エラー #"), 0), 0u) << e.what();
        }
        // A failed load leaves the image empty.
        EXPECT_TRUE(image.Empty());
    }
    // only the closing marker missing: every row is there, so it decodes
    TJPEGImage image;
    // Only the last two bytes, the closing marker, are dropped.
    EXPECT_NO_THROW(image.LoadFromBytes(reinterpret_cast<const uint8_t*>(whole.data()), whole.size() - 2));
    EXPECT_EQ(image.Width(), 256);
}

TEST(PictureControl, PaintsItsBitmapUnscaledAndForwardsTheMouse) {
    TestApplication();
    TImage image;
    image.SetBounds(0, 0, 40, 30);
    TBitmap picture(20, 10);
    picture.Canvas()->SetPixel(19, 9, RGBColor(10, 200, 30));
    picture.Canvas()->SetPixel(0, 0, RGBColor(200, 10, 30));
    image.Assign(picture);
    image.SetVisible(true);
    // The control is 40 x 30 but the 20 x 10 picture is drawn at its top-left at 1:1, so picture
    // pixels appear at their own coordinates.
    const QImage shown = Widget(image)->grab().toImage();
    EXPECT_EQ(shown.pixelColor(19, 9), QColor(10, 200, 30));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(200, 10, 30));
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(255, 255, 255));

    std::vector<std::string> calls;
    image.OnMouseDown = [&](int button, unsigned shift, int x, int y) {
        calls.push_back("down " + std::to_string(button) + " " + std::to_string(shift) + " " + std::to_string(x) + "," +
                        std::to_string(y));
        if (button == mbMiddle) throw EngineError("boom");
    };
    image.OnMouseMove = [&](unsigned shift, int x, int y) {
        calls.push_back("move " + std::to_string(shift) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    std::vector<std::string> boxes;
    // Message boxes are captured as text instead of being shown; the hook is cleared again before
    // the checks.
    vesk::ui::SetMessageHook([&](const std::string& text, bool) { boxes.push_back(text); });
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 6), QPointF(5, 6), Qt::RightButton, Qt::RightButton,
                      Qt::ShiftModifier);
    QCoreApplication::sendEvent(Widget(image), &right);
    QMouseEvent move(QEvent::MouseMove, QPointF(7, 8), QPointF(7, 8), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Widget(image), &move);
    QMouseEvent middle(QEvent::MouseButtonPress, QPointF(1, 2), QPointF(1, 2), Qt::MiddleButton, Qt::MiddleButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(Widget(image), &middle);  // the handler's error is shown, never thrown into Qt
    vesk::ui::SetMessageHook(nullptr);
    // The shift value includes held mouse buttons as well as modifier keys: the move has no
    // modifier, only the left button held, yet reads 8.
    const std::vector<std::string> expected = {"down 1 17 5,6", "move 8 7,8", "down 2 32 1,2"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(boxes, std::vector<std::string>{"boom"});
}

TEST(Keys, TheKeyTableAnswersWithTheHighBit) {
    TestApplication();
    vesk::keys::ReleaseAllKeys();
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    vesk::keys::SetKeyDown(VK_SHIFT, true);
    vesk::keys::SetKeyDown(VK_MBUTTON, true);
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_MBUTTON) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE) & 0x8000, 0);
    // Codes outside the key table, negative or far too large, read 0.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(100000), 0);
    vesk::keys::ReleaseAllKeys();
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
}

}  // namespace
