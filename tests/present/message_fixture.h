// An offscreen TForm1 on the virtual clock set up as FormCreate leaves it for text: the message
// window settings at their defaults, four plain wait icons, and a patterned screen and back
// buffer, so that any pixel the text code leaves behind shows. Input goes in as Qt events through
// the real handlers.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstring>
#include <memory>
#include <string>

#include "platform/base/sjis.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/testsupport/widgets.h"
#include "support/engine_form.h"

using vesk::testsupport::Widget;

namespace vesk::test {

// Icon colours: each icon a solid square, so a test can tell which one is on the screen.
constexpr TColor kNextIconColour = 0x00C000;
constexpr TColor kEndIconColour = 0x0000C0;
constexpr TColor kSelectIconColour = 0xC00000;
constexpr TColor kMouseIconColour = 0xC0C000;

inline TColor PatternColour(int x, int y) {
    return RGBColor(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x + 2 * y));
}

inline std::string Sjis(const char* utf8) { return vesk::Utf8ToSjis(utf8); }

class TextTest : public ::testing::Test, public EngineForm {
protected:
    void SetUp() override {
        form->CreateWorkBitmaps();
        form->ResetGameState();
        UseDefaultMessageWindow();
        form->select_x = 32;
        form->select_y = 348;
        form->TELOWAIT = 0;
        SolidIcon(form->WaitIconNext, kNextIconColour);
        SolidIcon(form->WaitIconEnd, kEndIconColour);
        SolidIcon(form->WaitIconSelect, kSelectIconColour);
        SolidIcon(form->WaitIconMouse, kMouseIconColour);
        TBitmap pattern(640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pattern.Canvas()->SetPixel(x, y, PatternColour(x, y));
        form->Image1->Assign(pattern);
        form->Image2->Assign(pattern);
        form->adv_mode = Ready;
        form->Timer1->SetEnabled(false);
    }
    void TearDown() override { form->FreeWorkBitmaps(); }

    static void SolidIcon(TBitmap* icon, TColor colour) {
        icon->SetSize(32, 32);
        icon->Canvas()->Brush.Color = colour;
        icon->Canvas()->Brush.Style = bsSolid;
        icon->Canvas()->FillRect(Rect(0, 0, 32, 32));
    }

    // Lets the event loop run a few passes, as it does between ticks: showing a wait icon drops
    // the input queued until the loop has come round.
    static void Settle() {
        for (int i = 0; i < 4; ++i) Application->ProcessMessages();
    }
    // One tick of the main loop, then the 50 ms to the next one. The test drives the ticks, so
    // the window's own timer (which a click starts again) stays off.
    void Tick() {
        form->Timer1->SetEnabled(false);
        form->Timer1Timer();
        Settle();
        vesk::clock::Advance(50);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }

    // Input as the window system delivers it.
    void Key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Settle();
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
        QCoreApplication::sendEvent(Widget(form.get()), &press);
    }
    void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        Settle();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), Widget(*form->Image2)->mapToGlobal(QPointF(x, y)),
                          button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget(form->Image2), &press);
    }
    void MoveMouse(int x, int y) {
        Settle();
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Widget(*form->Image2)->mapToGlobal(QPointF(x, y)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget(form->Image2), &move);
    }

    // Pixels of a rectangle of a bitmap, for byte-exact comparisons.
    static std::string Area(const TBitmap& b, int left, int top, int width, int height) {
        std::string out;
        for (int y = top; y < top + height; ++y)
            out.append(reinterpret_cast<const char*>(b.ScanLine(y)) + left * 3, static_cast<size_t>(width) * 3);
        return out;
    }
    // Pixels that are exactly the colour, inside a rectangle.
    static int CountColour(const TBitmap& b, TRect r, TColor c) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += b.Canvas()->GetPixel(x, y) == c;
        return n;
    }
    // First column (from left) in the rectangle holding a pixel of the colour; -1 when none.
    static int FirstColumnOf(const TBitmap& b, TRect r, TColor c) {
        for (int x = r.Left; x < r.Right; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                if (b.Canvas()->GetPixel(x, y) == c) return x;
        return -1;
    }
    bool IconShown(TColor colour) { return ScreenPixel(form->MESSAGEPX + 16, form->MESSAGEPY + 16) == colour; }

    void SavePng(const TBitmap& b, const std::string& name) {
        QImage view(b.Bits(), b.Width(), b.Height(), b.RowBytes(), QImage::Format_BGR888);
        view.save(QString::fromStdString(std::string(VESK_BINARY_DIR) + "/" + name));
    }
};

}  // namespace vesk::test
