// Wait icons: loading, showing over saved pixels, blinking, hiding, and the input purge.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "present/pictures_fixture.h"
#include "shared/archive.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::Widget;

namespace vesk::test {
namespace {

// Names the four icon files, puts the icon's top left at (604, 442) and sets a blink interval of
// 500 ms, measured on the clock that timeGetTime reads.
class WaitIconsTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        StoreText(form->WaitIconNextFile, "wait_next.bmp");
        StoreText(form->WaitIconEndFile, "wait_ent.bmp");
        StoreText(form->WaitIconMouseFile, "wait_mouse.bmp");
        StoreText(form->WaitIconSelectFile, "wait_q.bmp");
        form->MESSAGEPX = 604;
        form->MESSAGEPY = 442;
        form->MESSAGE_INTERVAL = 500;
    }
    // 16 x 16: red, with a white (transparent) pixel at (3, 3).
    std::string RedIcon() {
        return BmpFile(16, 16, [](int x, int y) { return x == 3 && y == 3 ? clWhite : RGBColor(255, 0, 0); });
    }
};

// Only the mouse icon exists on disk, so the other three match the built-in pictures of
// Image_WAIT_NEXT, Image_WAIT_END and Image_WAIT_SELECT. The source rectangle and the saved
// background stay 32 wide, although the mouse icon is 16.
TEST_F(WaitIconsTest, BuiltInIconsStandInForMissingFiles) {
    Write("wait_mouse.bmp", RedIcon());
    form->LoadWaitIcons();
    EXPECT_TRUE(SamePixels(*form->WaitIconNext, *form->Image_WAIT_NEXT->Picture()));
    EXPECT_TRUE(SamePixels(*form->WaitIconEnd, *form->Image_WAIT_END->Picture()));
    EXPECT_TRUE(SamePixels(*form->WaitIconSelect, *form->Image_WAIT_SELECT->Picture()));
    EXPECT_EQ(form->WaitIconNext->Width(), 32);
    EXPECT_EQ(form->WaitIconMouse->Width(), 16);
    EXPECT_EQ(form->WaitIconMouse->Canvas()->GetPixel(0, 0), RGBColor(255, 0, 0));
    EXPECT_EQ(form->WaitIconSourceRect.Right, 32);
    EXPECT_EQ(form->WaitIconBackground->Width(), 32);
    // the built-in pictures differ from each other and are not blank
    EXPECT_FALSE(SamePixels(*form->WaitIconNext, *form->WaitIconEnd));
    EXPECT_FALSE(SamePixels(*form->WaitIconNext, TBitmap(32, 32)));
    EXPECT_EQ(form->Image_CLOSE->Picture()->Width(), 322);
    EXPECT_EQ(form->Image_CLOSE->Picture()->Height(), 229);
}

TEST_F(WaitIconsTest, AnIconInTheArchiveIsPreferredOverTheLooseFile) {
    const std::string archived = BmpFile(8, 8, [](int, int) { return RGBColor(0, 0, 255); });
    Write("veskadv.dat", vesk::ArchiveEntryLines("WAIT_NEXT.BMP", static_cast<uint32_t>(archived.size())) + archived);
    Write("wait_next.bmp", RedIcon());
    Write("wait_ent.bmp", RedIcon());
    StoreText(form->FILE_DATA, "veskadv.dat");
    form->LoadWaitIcons();
    EXPECT_EQ(form->WaitIconNext->Width(), 8);
    EXPECT_EQ(form->WaitIconNext->Canvas()->GetPixel(0, 0), RGBColor(0, 0, 255));
    EXPECT_EQ(form->WaitIconEnd->Width(), 16);
}

TEST_F(WaitIconsTest, ShownBlinkedAndHiddenWithTheScreenRestoredExactly) {
    Write("wait_next.bmp", RedIcon());
    form->LoadWaitIcons();
    PatternBack();
    form->FlipBackBuffer();
    const TBitmap screen = Screen();
    form->wait_bmp = form->WaitIconNext;
    form->ShowWaitIcon();
    EXPECT_EQ(form->wait_mode, 1);
    EXPECT_EQ(form->WaitIconRect.Left, 604);
    // The icon's bottom edge is 442 + 16 = 458, and its white pixel at (3, 3) lets the screen at
    // (607, 445) show through.
    EXPECT_EQ(form->WaitIconRect.Bottom, 458);
    EXPECT_EQ(ScreenPixel(604, 442), RGBColor(255, 0, 0));
    EXPECT_EQ(ScreenPixel(607, 445), screen.Canvas()->GetPixel(607, 445));  // white shows the screen
    struct Tick {
        uint32_t at;
        bool iconVisible;
        int mode;
    } ticks[] = {{100, true, 2}, {499, true, 2}, {500, false, 1}, {950, false, 1}, {1000, true, 2}, {1600, false, 1}};
    // Times are milliseconds since WaitIconShownAt. The icon shows with wait_mode 2 while elapsed
    // / 500 is even (100, 499, 1000), and is hidden with mode 1 while it is odd (500, 950, 1600).
    for (const Tick& t : ticks) {
        // Advances the mock clock by whatever is still missing, so the time since the icon was
        // shown equals t.at; because the ticks rise, the difference stays non-negative.
        vesk::clock::Advance(t.at - (timeGetTime() - form->WaitIconShownAt));
        form->BlinkWaitIcon();
        EXPECT_EQ(form->wait_mode, t.mode) << t.at;
        if (t.iconVisible) EXPECT_EQ(ScreenPixel(604, 442), RGBColor(255, 0, 0)) << t.at;
        else EXPECT_TRUE(SamePixels(Screen(), screen)) << t.at;
    }
    // Hiding sets mode 0 and puts the saved pixels back exactly.
    form->HideWaitIcon();
    EXPECT_EQ(form->wait_mode, 0);
    EXPECT_TRUE(SamePixels(Screen(), screen));
    form->HideWaitIcon();  // without an icon: nothing drawn
    EXPECT_TRUE(SamePixels(Screen(), screen));
}

// The second show must first restore what the red icon covered. The white icon is wholly
// transparent, so only then does the screen equal the original; otherwise the later hide would
// bring the red icon back.
TEST_F(WaitIconsTest, ASecondIconFirstPutsTheScreenBack) {
    Write("wait_next.bmp", RedIcon());
    Write("wait_ent.bmp", SolidBmp(16, 16, clWhite));  // wholly transparent
    form->LoadWaitIcons();
    PatternBack();
    form->FlipBackBuffer();
    const TBitmap screen = Screen();
    form->wait_bmp = form->WaitIconNext;
    form->ShowWaitIcon();
    form->wait_bmp = form->WaitIconEnd;
    form->ShowWaitIcon();
    EXPECT_TRUE(SamePixels(Screen(), screen));
    form->HideWaitIcon();
    EXPECT_TRUE(SamePixels(Screen(), screen));
}

// With MESSAGE_INTERVAL at 0, BlinkWaitIcon leaves the icon shown and wait_mode at 1, even 700 ms
// later.
TEST_F(WaitIconsTest, AZeroIntervalKeepsTheIconWithoutDividingByZero) {
    form->LoadWaitIcons();
    form->MESSAGE_INTERVAL = 0;
    form->wait_bmp = form->WaitIconMouse;
    form->ShowWaitIcon();
    const TBitmap shown = Screen();
    vesk::clock::Advance(700);
    form->BlinkWaitIcon();
    EXPECT_EQ(form->wait_mode, 1);
    EXPECT_TRUE(SamePixels(Screen(), shown));
}

// ShowWaitIcon drops key and mouse presses already posted to the main window and Image2, but not
// the key press posted to another widget. The counters count and swallow whatever gets through,
// and several processEvents rounds deliver the posted events.
TEST_F(WaitIconsTest, InputQueuedBeforeTheIconIsDropped) {
    form->LoadWaitIcons();
    InputCounter counter;
    Widget(*form)->installEventFilter(&counter);
    Widget(*form->Image2)->installEventFilter(&counter);
    auto postInput = [this] {
        QCoreApplication::postEvent(Widget(form.get()),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(Widget(form->Image2),
                                    new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    };
    postInput();
    // another window's input is not the main window's to drop
    QWidget other;
    InputCounter otherCounter;
    other.installEventFilter(&otherCounter);
    QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    form->wait_bmp = form->WaitIconNext;
    form->ShowWaitIcon();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(otherCounter.count, 1);
    postInput();  // input after the purge is handled as usual
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // The second batch, one key press and one mouse press, arrives whole.
    EXPECT_EQ(counter.count, 2);
    Widget(*form)->removeEventFilter(&counter);
    Widget(*form->Image2)->removeEventFilter(&counter);
}

}  // namespace
}  // namespace vesk::test
