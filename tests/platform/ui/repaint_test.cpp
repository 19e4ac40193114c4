// The picture control's repaint rule on a real window: a repaint is skipped only when the window
// already shows every pixel of the bitmap as it is now. What the window shows is read from its
// backing store, which reading does not paint.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <functional>

#include "platform/ui/forms.h"
#include "platform/ui/image.h"
#include "platform/testsupport/widgets.h"
#include "support/qt_app.h"

namespace vesk::test {
namespace {

using vesk::testsupport::Widget;

constexpr int kWidth = 40, kHeight = 30;
constexpr TColor kRed = RGBColor(220, 20, 20), kBlue = RGBColor(20, 20, 220), kGreen = RGBColor(20, 200, 20),
                 kYellow = RGBColor(230, 230, 10);

TBitmap Solid(TColor colour, int width = kWidth, int height = kHeight) {
    TBitmap b(width, height);
    b.Canvas()->Brush.Color = colour;
    b.Canvas()->FillRect(Rect(0, 0, width, height));
    return b;
}

class RepaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        image.SetBounds(0, 0, kWidth, kHeight);
        image.Assign(Solid(kRed));
        image.SetVisible(true);
        // The window is on the screen once its first paint has reached the backing store.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && !ShowsEverywhere(kRed)) Application->ProcessMessagesAndIdle(10);
        ASSERT_TRUE(ShowsEverywhere(kRed));
        Settle();
    }

    // Lets every pending paint happen, so that a step shows only what it paints itself.
    void Settle() {
        Application->ProcessMessages();
        image.RepaintIfChanged();
        Application->ProcessMessages();
    }

    // The window's pixels as they were last painted.
    QImage Shown() const {
        QWidget* w = Widget(image);
        QWidget* top = w->window();
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        return QGuiApplication::primaryScreen()->grabWindow(top->winId(), at.x(), at.y(), kWidth, kHeight).toImage();
    }
    static TColor Of(const QColor& c) {
        return RGBColor(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
    }
    TColor ShownAt(int x, int y) const { return Of(Shown().pixelColor(x, y)); }
    bool ShowsEverywhere(TColor colour) const {
        const QImage shown = Shown();
        if (shown.width() < kWidth || shown.height() < kHeight) return false;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Of(shown.pixelColor(x, y)) != colour) return false;
        return true;
    }

    struct ApplicationFirst {
        ApplicationFirst() { TestApplication(); }
    } application_;
    TImage image;
};

TEST_F(RepaintTest, AnUnchangedBitmapIsNotPaintedAgain) {
    // Pixels written behind the bitmap's back (no access that counts as a change) stay unshown:
    // the rule really skips, so the cases below show that each change is seen.
    TBitmap* picture = image.Picture();
    uint8_t* row = const_cast<uint8_t*>(static_cast<const TBitmap*>(picture)->ScanLine(0));
    row[0] = 0;
    row[1] = 255;
    row[2] = 0;
    image.RepaintIfChanged();
    EXPECT_EQ(ShownAt(0, 0), kRed);
}

// Each way of giving the control's bitmap new pixels, followed by the repaint that should show
// them: the window shows the new pixels everywhere.
TEST_F(RepaintTest, EveryChangeOfTheBitmapIsShownByTheNextRepaint) {
    const struct {
        const char* what;
        TColor colour;
        std::function<void(TImage&)> change;
    } cases[] = {
        {"swapped with another bitmap", kBlue,
         [](TImage& i) {
             TBitmap other = Solid(kBlue);
             i.Picture()->Swap(other);
         }},
        {"assigned from another bitmap", kGreen,
         [](TImage& i) {
             const TBitmap other = Solid(kGreen);
             i.Picture()->Assign(&other);
         }},
        {"assigned through the control", kYellow, [](TImage& i) { i.Assign(Solid(kYellow)); }},
        {"drawn on", kBlue,
         [](TImage& i) {
             i.Picture()->Canvas()->Brush.Color = kBlue;
             i.Picture()->Canvas()->FillRect(Rect(0, 0, kWidth, kHeight));
         }},
        {"written row by row", kGreen,
         [](TImage& i) {
             for (int y = 0; y < kHeight; ++y)
                 for (int x = 0; x < kWidth; ++x) {
                     uint8_t* p = i.Picture()->ScanLine(y) + x * 3;
                     p[0] = BlueOf(kGreen), p[1] = GreenOf(kGreen), p[2] = RedOf(kGreen);
                 }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(image);
        image.RepaintIfChanged();
        EXPECT_TRUE(ShowsEverywhere(c.colour));
        Settle();
    }
}

// A paint of a part of the control is no paint of the whole: the next repaint still shows the
// rest of a changed bitmap.
TEST_F(RepaintTest, APartialPaintLeavesTheRestToTheNextRepaint) {
    image.Picture()->Canvas()->Brush.Color = kBlue;
    image.Picture()->Canvas()->FillRect(Rect(0, 0, kWidth, kHeight));
    image.RepaintArea(Rect(0, 0, 8, 6));
    EXPECT_EQ(ShownAt(2, 2), kBlue);
    EXPECT_EQ(ShownAt(30, 20), kRed) << "only the part was painted";
    image.RepaintIfChanged();
    EXPECT_TRUE(ShowsEverywhere(kBlue));
}

// While a picture lies over the bitmap (a playing movie), each repaint shows the overlay as it
// is now, although the bitmap below has not changed.
TEST_F(RepaintTest, EveryRepaintShowsTheOverlayAsItIsNow) {
    const TBitmap first = Solid(kGreen, 10, 10);
    image.Overlay()->Assign(&first);
    image.ShowOverlay(5, 5);
    image.RepaintIfChanged();
    EXPECT_EQ(ShownAt(7, 7), kGreen);
    Settle();
    for (TColor colour : {kBlue, kYellow, kGreen}) {
        const TBitmap next = Solid(colour, 10, 10);
        image.Overlay()->Assign(&next);
        image.RepaintIfChanged();
        EXPECT_EQ(ShownAt(7, 7), colour);
        EXPECT_EQ(ShownAt(30, 20), kRed);
        Application->ProcessMessages();
    }
    image.HideOverlay();
    image.RepaintIfChanged();
    EXPECT_TRUE(ShowsEverywhere(kRed));
}

}  // namespace
}  // namespace vesk::test
