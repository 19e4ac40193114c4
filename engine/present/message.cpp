// The message window: pages of MESSAGELINE lines over a saved copy of the screen beneath them,
// new lines typed glyph by glyph, and the wait that follows a page.
#include "engine/present/message.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/base/clock.h"
#include "platform/base/sjis.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"

namespace vesk::text {

namespace {
bool IsLineEnd(uint8_t b) { return b == 0 || b == '\n'; }
}  // namespace

PageLayout LayoutPage(const char* text, size_t start, int maxLines, int bytesPerLine) {
    PageLayout out;
    if (!text) {
        out.ended = true;
        return out;
    }
    // A line longer than the page buffer could never be shown; such a setting is held to it.
    const size_t perLine = static_cast<size_t>(std::max(0, std::min<int>(bytesPerLine, kPageBytes - 2)));
    const auto at = [text](size_t i) { return static_cast<uint8_t>(text[i]); };
    size_t p = start;
    int lines = 0;
    while (lines < maxLines) {
        if (at(p) == 0) {
            out.ended = true;
            break;
        }
        const size_t lineStart = p;
        std::string line;
        if (at(p) != '\n') {
            while (line.size() < perLine) {
                if (vesk::IsScriptLeadByte(at(p)) && !IsLineEnd(at(p + 1))) {
                    line.append(text + p, 2);
                    p += 2;
                } else {
                    line.push_back(text[p]);
                    p += 1;
                }
                if (IsLineEnd(at(p))) break;
            }
        }
        const bool lastOfText = at(p) == 0;
        if (out.page.size() + line.size() + (lastOfText ? 0 : 1) > kPageBytes) {
            // The page buffer is full: this line starts the next page instead.
            p = lineStart;
            break;
        }
        out.page += line;
        if (lastOfText) {
            out.ended = true;
            break;
        }
        if (at(p) == '\n') ++p;
        out.page.push_back('\n');
        ++lines;
        if (lines == 1) out.second = p;
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t lf = text.find('\n', from);
        if (lf == std::string::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, lf - from));
        from = lf + 1;
    }
    return lines;
}

std::string FirstPageBytes(const char* text) {
    if (!text) return std::string();
    const size_t len = std::strlen(text);
    return std::string(text, vesk::SjisFitLength(text, len, kPageBytes));
}

}  // namespace vesk::text

namespace {

// "ＭＳ ゴシック", the face of every text the engine draws.
const std::string& MessageFontFace() {
    static const std::string face =
        vesk::Utf8ToSjis("\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF");
    return face;
}

// The size in points of a font given by its pixel height, at 96 pixels per inch.
int PointSizeOf(int pixelHeight) { return (std::abs(pixelHeight) * 72 + 48) / 96; }

}  // namespace

void TForm1::SetMessageFont(TCanvas* canvas, int colour) {
    canvas->Font.Name = MessageFontFace();
    canvas->Font.Height = vesk::text::kTextHeight;
    canvas->Font.Style = 0;
    canvas->Font.Color = colour;
    canvas->Brush.Style = bsClear;
}

int TForm1::LayoutMessagePage(int p) {
    if (p < 0 || static_cast<size_t>(p) >= sizeof MessageText) return -1;
    SetMessageFont(Image2->Canvas(), textcolor);
    const vesk::text::PageLayout layout =
        vesk::text::LayoutPage(MessageText, static_cast<size_t>(p), MESSAGELINE, MESSAGEMOJISUU);
    DrawMessageText(layout.page.c_str(), static_cast<uint32_t>(TELOWAIT));
    MessageContinues = layout.ended ? 0 : 1;
    adv_mode = PageWait;
    return layout.second == vesk::text::kNoOffset ? -1 : static_cast<int>(layout.second);
}

void TForm1::ShowPageWaitIcon() {
    if (MessageContinues != 0) {
        adv_mode = PageWait;
        wait_bmp = WaitIconNext;
    } else {
        if (adv_mode != Ready) adv_mode = TextWait;
        wait_bmp = WaitIconEnd;
    }
    ShowWaitIcon();
}

void TForm1::RestoreMessageBackground() {
    if (message_exist == 0) return;
    Image2->Canvas()->Draw(MESSAGEX, MESSAGEY, *bMESSAAGE_BAK);
    Image2->Invalidate();
    message_exist = 0;
}

void TForm1::DrawMessageText(const char* text, uint32_t delay) {
    const std::string page = vesk::text::FirstPageBytes(text);
    select_y = MESSAGEY;
    RestoreMessageBackground();
    if (page.empty()) return;
    const int height = vesk::text::kTextHeight * MESSAGELINE;
    bMESSAAGE_BAK->SetSize(MESSAGEWIDTH, height);
    bMESSAAGE_BAK->Canvas()->CopyRect(Rect(0, 0, MESSAGEWIDTH, height), *Image2->Canvas(),
                                      Rect(MESSAGEX, MESSAGEY, MESSAGEX + MESSAGEWIDTH, MESSAGEY + height));
    TCanvas* screen = Image2->Canvas();
    SetMessageFont(screen, textcolor);
    TypingSkip = TypingRunning;
    message_exist = 0;
    int offset = 0;
    const std::vector<std::string> lines = vesk::text::SplitLines(page);
    for (size_t i = 0; i < lines.size(); ++i) {
        ++message_exist;
        const bool lastLine = i + 1 == lines.size();
        const bool typed = TypingSkip != TypingSkipAsked && delay != 0 && (MessageContinues != 1 || lastLine);
        if (!typed || TypeTextLine(MESSAGEX, MESSAGEY + offset, lines[i].c_str()) == 1)
            screen->TextOut(MESSAGEX, MESSAGEY + offset, lines[i]);
        offset += vesk::text::kTextHeight;
    }
    Image2->Invalidate();
    select_y = MESSAGEY + offset;
    TypingSkip = TypingIdle;
}

int TForm1::TypeTextLine(int x, int y, const char* text) {
    if (!text || !*text) return 0;
    const std::string s(text);
    TBitmap* cell = Image_FONT->Picture();
    SetMessageFont(cell->Canvas(), textcolor);
    const int W = PointSizeOf(cell->Canvas()->Font.Height) + 5;
    const int H = std::abs(cell->Canvas()->Font.Height);
    TBitmap glyph(W + 10, H + 10);
    cell->SetSize(W + 10, H + 10);
    Image_FONT->SetSize(W + 10, H + 10);
    // Red one step away from the text colour's red, so no glyph pixel can take the key colour.
    const TColor key = (textcolor + 1) & 255;
    cell->Canvas()->Brush.Color = key;
    cell->Canvas()->Brush.Style = bsSolid;
    cell->Canvas()->FillRect(Rect(0, 0, W + 10, H + 10));
    int column = 0, row = 0, singles = 0;
    for (size_t i = 0; i < s.size();) {
        if (SkipKeyHeld()) return 1;
        const uint8_t b = static_cast<uint8_t>(s[i]);
        if (b == '\n') {
            column = 0;
            ++row;
            singles = 0;
            ++i;
            continue;
        }
        // A lead byte before a line break or the end is a character of its own: the break stays.
        const bool doubleByte = IsLeadByte(b) && i + 1 < s.size() && s[i + 1] != '\n';
        const size_t n = doubleByte ? 2 : 1;
        // Only single-byte characters take the half-pixel correction; a lone lead byte does not.
        if (!IsLeadByte(b)) ++singles;
        cell->Canvas()->Brush.Style = bsSolid;
        cell->Canvas()->FillRect(Rect(0, 0, W + 10, H + 10));
        cell->Canvas()->Brush.Style = bsClear;
        cell->Canvas()->TextOut(0, 0, s.substr(i, n));
        glyph.Canvas()->CopyRect(Rect(0, 0, W + 10, H + 10), *cell->Canvas(), Rect(0, 0, W + 10, H + 10));
        FadeInBitmap(x + vesk::text::GlyphOffsetX(column, singles, W), y + row * H, &glyph,
                     static_cast<uint32_t>(TELOWAIT));
        column += doubleByte ? 2 : 1;
        i += n;
    }
    return 0;
}
