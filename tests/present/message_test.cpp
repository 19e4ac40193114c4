// The message window: page layout, glyph positions, typing, page turns over the saved screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QFont>
#include <QFontInfo>

#include "engine/present/message.h"
#include "engine/present/pixelwork.h"
#include "platform/picture/fonts.h"
#include "present/message_fixture.h"

namespace vesk::test {
namespace {

using vesk::text::LayoutPage;
using vesk::text::PageLayout;

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// "あ" in Shift-JIS.
const std::string kA = "\x82\xA0";

struct LayoutCase {
    const char* what;
    std::string text;
    std::string page;
    bool ended;
};

TEST(MessageLayout, LinesAsTheWindowShowsThem) {
    const std::vector<LayoutCase> cases = {
        {"55 single bytes then a double-byte character make one line of 57 bytes", Repeat('x', 55) + kA + "y",
         Repeat('x', 55) + kA + "\ny", true},
        {"56 single bytes push the double-byte character to the next line", Repeat('x', 56) + kA,
         Repeat('x', 56) + "\n" + kA, true},
        {"a line break right after a full line is absorbed", Repeat('x', 56) + "\ny", Repeat('x', 56) + "\ny", true},
        {"two line breaks leave one empty line", "a\n\nb", "a\n\nb", true},
        {"a break at the end shows no empty last line", "abc\n", "abc\n", true},
        {"a lead byte before a line break stands alone and keeps the break", "a\x82\nb", "a\x82\nb", true},
        {"a lead byte at the end stands alone", "ab\x82", "ab\x82", true},
        {"exactly six lines end the text", "1\n2\n3\n4\n5\n6", "1\n2\n3\n4\n5\n6", true},
        {"six lines and a break continue", "1\n2\n3\n4\n5\n6\n", "1\n2\n3\n4\n5\n6\n", false},
        {"eight lines fill the first page", "1\n2\n3\n4\n5\n6\n7\n8", "1\n2\n3\n4\n5\n6\n", false},
        {"an empty text is an ended empty page", "", "", true},
    };
    for (const LayoutCase& c : cases) {
        const PageLayout page = LayoutPage(c.text.c_str(), 0, 6, 56);
        EXPECT_EQ(page.page, c.page) << c.what;
        EXPECT_EQ(page.ended, c.ended) << c.what;
    }
}

TEST(MessageLayout, EachPageStartsAtTheSecondLineOfThePageBefore) {
    const std::string text = "1\n2\n3\n4\n5\n6\n7\n8";
    PageLayout page = LayoutPage(text.c_str(), 0, 6, 56);
    ASSERT_EQ(page.second, 2u);
    page = LayoutPage(text.c_str(), page.second, 6, 56);
    EXPECT_EQ(page.page, "2\n3\n4\n5\n6\n7\n");
    EXPECT_FALSE(page.ended);
    page = LayoutPage(text.c_str(), page.second, 6, 56);
    EXPECT_EQ(page.page, "3\n4\n5\n6\n7\n8");
    EXPECT_TRUE(page.ended);
    // A page whose first line ends the text has no next page.
    EXPECT_EQ(LayoutPage("last", 0, 6, 56).second, vesk::text::kNoOffset);
}

TEST(MessageLayout, PageNeverOutgrowsItsBuffer) {
    // Settings beyond the buffer (40 lines of 56 bytes): the page is cut before the line that
    // does not fit, and the rest follows on the next page.
    std::string text;
    for (int i = 0; i < 40; ++i) text += Repeat(static_cast<char>('a' + i % 26), 56);
    const PageLayout page = LayoutPage(text.c_str(), 0, 40, 56);
    EXPECT_LE(page.page.size(), vesk::text::kPageBytes);
    EXPECT_FALSE(page.ended);
    EXPECT_EQ(page.page.size() % 57, 0u);
}

// ---- on the screen -------------------------------------------------------------------------------

TEST(MessageFont, GameFacesResolveToTheIpaGothicFonts) {
    TestApplication();
    vesk::fonts::RegisterFontSubstitutions();
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "IPAGothic"},
        {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "IPAPGothic"},
    };
    for (const Case& c : cases) {
        QFont font(QString::fromUtf8(c.face));
        font.setPixelSize(21);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family) << c.family;
    }
    EXPECT_TRUE(vesk::fonts::IsFixedPitchFace(Sjis(cases[0].face)));
    EXPECT_FALSE(vesk::fonts::IsFixedPitchFace(Sjis(cases[1].face)));
}

class MessageWindow : public TextTest {
protected:
    void BlackScreen() {
        Screen().Canvas()->Brush.Color = clBlack;
        Screen().Canvas()->Brush.Style = bsSolid;
        Screen().Canvas()->FillRect(Rect(0, 0, 640, 480));
    }
    // Where the ink of the last character of text begins when text is typed (or drawn at once)
    // at the window's corner, counted from the corner.
    int InkOfLast(const std::string& text, bool typed) {
        BlackScreen();
        form->textcolor = clWhite;
        form->TELOWAIT = 50;
        if (typed) {
            form->SetMessageFont(form->Image2->Canvas(), form->textcolor);
            form->TypeTextLine(form->MESSAGEX, form->MESSAGEY, text.c_str());
        } else {
            form->SetMessageFont(form->Image2->Canvas(), form->textcolor);
            form->Image2->Canvas()->TextOut(form->MESSAGEX, form->MESSAGEY, text);
        }
        return FirstColumnOf(Screen(), Rect(form->MESSAGEX, form->MESSAGEY, 640, form->MESSAGEY + 31), clWhite) -
               form->MESSAGEX;
    }
};

TEST_F(MessageWindow, GlyphsStandOnTheirGrid) {
    // Blanks carry no ink, so the first inked column is the one of the last character.
    struct GridCase {
        std::string text, alone;
        int shift;
    } cases[] = {
        {"ab", "a", 0},                         // 'a' at x
        {" b", "b", 11},                        // 'b' of "ab" at x + 11
        {"  b", "b", 22},                       // single-byte characters 11 apart
        {Sjis("\xE3\x80\x80") + "a", "a", 21},  // after a double-byte character at x + 21
        {"  " + kA, kA, 22},                    // two single bytes before a double-byte one
        {" " + kA, kA, 10},                     // after one single byte the half pixel is not yet made up
    };
    for (const GridCase& c : cases) {
        const int alone = InkOfLast(c.alone, true);
        ASSERT_GE(alone, 0) << c.alone;
        EXPECT_EQ(InkOfLast(c.text, true), alone + c.shift) << "typed '" << c.text << "'";
        EXPECT_EQ(InkOfLast(c.text, false), alone + c.shift) << "drawn at once '" << c.text << "'";
    }
}

// A lead byte that ends the text is typed as a glyph of its own, and like a double-byte
// character it takes no half-pixel correction: after "a" it stands at x + 10, not x + 11.
TEST_F(MessageWindow, ALoneLeadByteAtTheEndStandsWithoutTheHalfPixel) {
    const std::string lead = "\x82";
    const int alone = InkOfLast(lead, true);
    ASSERT_GE(alone, 0) << "a lone lead byte draws a glyph";
    const struct {
        std::string text;
        int shift;
    } cases[] = {
        {" " + lead, 10},
        {"  " + lead, 22},
        {"   " + lead, 32},
    };
    for (const auto& c : cases) EXPECT_EQ(InkOfLast(c.text, true), alone + c.shift) << "typed '" << c.text << "'";
}

TEST_F(MessageWindow, TypedLineEqualsTheLineDrawnAtOnce) {
    const std::string line =
        Sjis("\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF cat \xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B\xE3\x80\x82 Name?");
    BlackScreen();
    form->TELOWAIT = 0;
    form->DrawMessageText(line.c_str(), 0);
    const std::string atOnce = Area(Screen(), 0, 348, 640, 126);
    BlackScreen();
    form->MessageContinues = 0;
    form->TELOWAIT = 50;
    form->DrawMessageText(line.c_str(), 50);
    EXPECT_EQ(Area(Screen(), 0, 348, 640, 126), atOnce);
    // The glyphs are crisp: only the text colour and the background are on the screen.
    const int ink = CountColour(Screen(), Rect(0, 348, 640, 474), clWhite);
    EXPECT_GT(ink, 100);
    EXPECT_EQ(ink + CountColour(Screen(), Rect(0, 348, 640, 474), clBlack), 640 * 126);
}

// Each glyph begins its own fade at nothing when it is drawn and runs it to its end: a fade
// that runs over (here the frames come in coarse steps) is not made up by the next glyph.
TEST_F(MessageWindow, TypedLineTakesOneFadeLengthPerGlyph) {
    struct Case {
        int wait;
        uint32_t frameStep;
    };
    const Case cases[] = {{10, 4}, {50, 20}, {100, 30}, {30, 1}};
    const std::string text = "abcdefgh";
    for (const Case& c : cases) {
        BlackScreen();
        int glyphs = 0;
        vesk::present::SetFadeFrameObserver([&](uint32_t ratio) {
            if (ratio == 0) ++glyphs;
            vesk::clock::Advance(c.frameStep);
        });
        form->TELOWAIT = c.wait;
        const uint32_t start = timeGetTime();
        EXPECT_EQ(form->TypeTextLine(100, 100, text.c_str()), 0);
        const uint32_t took = timeGetTime() - start;
        // a glyph's last frame comes on the first step at or after its fade's length
        const uint32_t fade = vesk::present::FadeLastFrameMs(c.wait);
        const uint32_t glyphTime = (fade + c.frameStep - 1) / c.frameStep * c.frameStep;
        EXPECT_EQ(glyphs, static_cast<int>(text.size())) << "TELOWAIT " << c.wait;
        EXPECT_EQ(took, static_cast<uint32_t>(text.size()) * glyphTime) << "TELOWAIT " << c.wait;
    }
    vesk::present::SetFadeFrameObserver(nullptr);
}

TEST_F(MessageWindow, LeadByteBeforeLineBreakKeepsTheBreak) {
    BlackScreen();
    form->TELOWAIT = 50;
    form->textcolor = clWhite;
    form->TypeTextLine(100, 100, "\x82\nb");
    // The 'b' is typed on the second row, at x.
    const int alone = InkOfLast("b", true);
    BlackScreen();
    form->TypeTextLine(100, 100, "\x82\nb");
    EXPECT_EQ(FirstColumnOf(Screen(), Rect(100, 121, 140, 152), clWhite), 100 + alone);
}

TEST_F(MessageWindow, PagesTurnLineByLineAndTheWindowComesBackExactly) {
    const std::string before = Area(Screen(), 0, 0, 640, 480);
    int glyphs = 0;
    vesk::present::SetFadeFrameObserver([&](uint32_t ratio) {
        if (ratio == 0) ++glyphs;
        vesk::clock::Advance(20);
    });
    form->TELOWAIT = 50;
    form->ShowText("L1\nL2\nL3\nL4\nL5\nL6\nL7\nL8");
    EXPECT_EQ(glyphs, 12) << "page 1: all six lines typed";
    EXPECT_EQ(form->adv_mode, PageWait);
    EXPECT_TRUE(IconShown(kNextIconColour));
    EXPECT_EQ(form->message_exist, 6);
    EXPECT_EQ(form->select_y, 348 + 6 * 21);

    glyphs = 0;
    form->TurnMessagePage();
    EXPECT_EQ(glyphs, 2) << "page 2: only line 7 typed";
    EXPECT_EQ(form->adv_mode, PageWait);

    glyphs = 0;
    form->TurnMessagePage();
    EXPECT_EQ(glyphs, 2) << "page 3: only line 8 typed";
    EXPECT_EQ(form->adv_mode, TextWait);
    EXPECT_TRUE(IconShown(kEndIconColour));

    // Page 3 shows lines 3 to 8: the window equals a fresh drawing of that page at once.
    const std::string page3 = Area(Screen(), 12, 348, 590, 126);
    form->HideWaitIcon();
    form->RestoreMessageBackground();
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), before) << "the screen under the window is back byte for byte";
    form->MessageContinues = 0;
    form->DrawMessageText("L3\nL4\nL5\nL6\nL7\nL8", 0);
    EXPECT_EQ(Area(Screen(), 12, 348, 590, 126), page3);
}

TEST_F(MessageWindow, ExactlyFullPageEndsOrContinuesByItsLastBreak) {
    form->ShowText("1\n2\n3\n4\n5\n6");
    EXPECT_EQ(form->adv_mode, TextWait);
    EXPECT_EQ(form->MessageRest, 2);
    form->HideWaitIcon();
    form->ShowText("1\n2\n3\n4\n5\n6\n");
    EXPECT_EQ(form->adv_mode, PageWait);
    form->TurnMessagePage();
    EXPECT_EQ(form->adv_mode, TextWait);
    EXPECT_EQ(form->message_exist, 5);
}

TEST_F(MessageWindow, SkipKeyDrawsTheRestAtOnce) {
    form->TELOWAIT = 0;
    form->ShowText("first line\nsecond line");
    const std::string atOnce = Area(Screen(), 0, 348, 640, 126);
    form->HideWaitIcon();
    form->RestoreMessageBackground();

    int glyphs = 0;
    vesk::present::SetFadeFrameObserver([&](uint32_t ratio) {
        if (ratio == 0) ++glyphs;
        vesk::clock::Advance(20);
    });
    vesk::keys::SetKeyDown(VK_SHIFT, true);
    form->TELOWAIT = 50;
    form->MessageContinues = 0;
    form->ShowText("first line\nsecond line");
    vesk::keys::SetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(glyphs, 0);
    EXPECT_EQ(Area(Screen(), 0, 348, 640, 126), atOnce);
    EXPECT_EQ(form->TypingSkip, 0);
}

TEST_F(MessageWindow, ShiftPressedDuringALineEndsItsGlyphAndDrawsTheRestAtOnce) {
    const std::string text = "first line\nsecond line\nthird line\nfourth\nfifth\nsixth\nseventh";
    form->TELOWAIT = 0;
    form->ShowText(text.c_str());
    const std::string atOnce = Area(Screen(), 0, 348, 640, 126);
    form->HideWaitIcon();
    form->RestoreMessageBackground();

    int glyphs = 0;
    bool pressAtThird = true;
    vesk::present::SetFadeFrameObserver([&](uint32_t ratio) {
        if (ratio == 0 && ++glyphs == 3 && pressAtThird) vesk::keys::SetKeyDown(VK_SHIFT, true);
        vesk::clock::Advance(20);
    });
    form->TELOWAIT = 50;
    form->MessageContinues = 0;
    form->ShowText(text.c_str());
    EXPECT_EQ(glyphs, 3) << "the third glyph completes, nothing more is typed while Shift is held";
    EXPECT_EQ(Area(Screen(), 0, 348, 640, 126), atOnce) << "no half-faded glyph is left";
    EXPECT_EQ(form->TypingSkip, 0);

    // Released, the next page types its new line again.
    vesk::keys::SetKeyDown(VK_SHIFT, false);
    pressAtThird = false;
    glyphs = 0;
    form->TurnMessagePage();
    EXPECT_EQ(glyphs, 7);
}

TEST_F(MessageWindow, EmptyMessageOnlyRestores) {
    const std::string before = Area(Screen(), 0, 0, 640, 480);
    form->DrawMessageText("some words", 0);
    EXPECT_NE(Area(Screen(), 0, 0, 640, 480), before);
    form->select_y = 0;
    form->DrawMessageText("", 0);
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), before);
    EXPECT_EQ(form->select_y, 348);
    EXPECT_EQ(form->message_exist, 0);
}

// "x,y" of the first pixel in which two screen areas of 640 pixels a row differ, or "none".
std::string FirstDifference(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return std::to_string(i / 3 % 640) + "," + std::to_string(i / 3 / 640);
    return a.size() == b.size() ? "none" : "size";
}

TEST_F(MessageWindow, WindowOutsideTheScreenIsClippedAndComesBackExactly) {
    // Hand-edited settings may put the window partly or wholly off the screen, or make it far
    // larger than the page: drawing stays inside the bitmaps and the screen comes back whole.
    struct Case {
        int x, y, lines, bytes, width;
    } cases[] = {
        {600, 460, 6, 56, 630},
        {-50, -30, 6, 56, 630},
        {2000, 2000, 6, 56, 630},
        {12, 348, 200, 2000, 5000},
    };
    const std::string before = Area(Screen(), 0, 0, 640, 480);
    form->TELOWAIT = 50;
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.lines) + "x" +
                                 std::to_string(c.bytes) + " w" + std::to_string(c.width);
        form->MESSAGEX = c.x;
        form->MESSAGEY = c.y;
        form->MESSAGELINE = c.lines;
        form->MESSAGEMOJISUU = c.bytes;
        form->MESSAGEWIDTH = c.width;
        form->MessageContinues = 0;
        form->ShowText((Sjis("\xE6\x96\x87\xE5\xAD\x97") + "abc\n1\n2\n3\n4\n5\n6\n7").c_str());
        if (form->adv_mode == PageWait) form->TurnMessagePage();
        form->HideWaitIcon();
        form->RestoreMessageBackground();
        EXPECT_EQ(FirstDifference(Area(Screen(), 0, 0, 640, 480), before), "none") << what << ": pages";
        // A short message, so that the list stands inside the window it saves.
        form->ShowText("question?");
        form->ShowSelection("yes\nno");
        form->HighlightSelection(2);
        form->HighlightSelection(0);
        form->HideWaitIcon();
        form->RestoreMessageBackground();
        EXPECT_EQ(Screen().Width(), 640) << what;
        EXPECT_EQ(Screen().Height(), 480) << what;
        EXPECT_EQ(FirstDifference(Area(Screen(), 0, 0, 640, 480), before), "none") << what << ": choice";
        form->Image2->Canvas()->CopyRect(Rect(0, 0, 640, 480), *form->Image1->Canvas(), Rect(0, 0, 640, 480));
    }
}

TEST_F(MessageWindow, JapaneseMessageAsPicture) {
    form->textcolor = clWhite;
    form->ShowText(Sjis("\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81\xE4\xB8\x96\xE7\x95"
                        "\x8C\xEF\xBC\x81 Hello, world!\n"
                        "\xE4\xBA\x8C\xE8\xA1\x8C\xE7\x9B\xAE abcdefghijklmnopqrstuvwxyz 0123456789")
                       .c_str());
    SavePng(Screen(), "message_sample.png");
    EXPECT_EQ(form->adv_mode, TextWait);
}

}  // namespace
}  // namespace vesk::test
