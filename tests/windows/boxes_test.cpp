/*
 * Checks the engine's pop-up menu, question, quit and version boxes for layout, captions, tab
 * order and focus, and drives each box through the BoxTest fixture's modal hook. That hook runs a
 * test's answer inside the modal run and closes by the close box whatever the answer leaves open.
 * Results are read back from the engine form, whose DialogRequest, AskAnswer and SCREEN_FULL
 * fields the boxes write, and from the boxes' global pointers, which several tests expect to be
 * null once a box is gone. Every test sets its hook before the box is shown, because the hook acts
 * only when the modal run starts.
 */
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QGuiApplication>
#include <string>
#include <vector>

#include "engine/windows/menubox.h"
#include "engine/windows/questionbox.h"
#include "engine/windows/quitbox.h"
#include "engine/windows/versionbox.h"
#include "platform/base/sjis.h"
#include "platform/ui/placement.h"
#include "windows/boxes_fixture.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::ClickAsUser;
using vesk::testsupport::Widget;

namespace vesk::test {
namespace {

// Turns a UTF-8 literal into the Shift-JIS bytes the captions hold, so expectations can be written
// readably.
std::string S(const char* utf8) { return vesk::Utf8ToSjis(utf8); }

// One expected menu button: a member pointer into TForm7 lets one table check every button of a
// fresh box, with its client geometry, caption and tab order.
struct ButtonRow {
    TButton* TForm7::*button;
    int left, top, width, height;
    const char* caption;
    int tabOrder;
};

// ---- pop-up menu -------------------------------------------------------------------------------

TEST_F(BoxTest, MenuLayoutCaptionsAndTabOrder) {
    TForm7 menu;
    EXPECT_EQ(menu.Caption(), S("めにゅ～"));
    EXPECT_EQ(menu.OuterWidth(), 129);
    EXPECT_EQ(menu.OuterHeight(), 211);
    // Tab order does not follow the top-to-bottom order: the version button comes first, which is
    // why Return on a freshly opened menu presses it.
    const ButtonRow rows[] = {
        {&TForm7::Button_FILE, 8, 8, 105, 25, "ロード・セーブ", 2},
        {&TForm7::Button_HELP, 8, 40, 105, 25, "バージョン情報", 0},
        {&TForm7::Button_EXIT, 8, 72, 105, 25, "ゲーム終了", 1},
        {&TForm7::Button_SCREEN, 8, 104, 105, 25, "スクリーン", 4},
        {&TForm7::Button_CLOSE, 8, 152, 105, 25, "戻る", 3},
    };
    for (const ButtonRow& row : rows) {
        TButton* b = menu.*row.button;
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(Widget(*b)->geometry(), QRect(row.left, row.top, row.width, row.height));
        EXPECT_EQ(b->Caption(), S(row.caption));
        EXPECT_EQ(b->TabOrder(), row.tabOrder);
    }
    EXPECT_EQ(Widget(*menu.Label1)->pos(), QPoint(8, 136));
    EXPECT_EQ(menu.Label1->Caption(), "");
}

TEST_F(BoxTest, MenuOpensAtThePointerEvenPartlyOffTheScreen) {
    QCursor::setPos(1000, 750);
    // Some platforms ignore setPos, so the test skips there instead of failing.
    if (QCursor::pos() != QPoint(1000, 750)) GTEST_SKIP() << "this platform cannot place the pointer";
    TForm7 menu;
    // At 1000,750 on a 1024 by 768 desktop the 129 by 211 menu reaches past both edges, yet it
    // keeps the pointer's position without being pulled back.
    EXPECT_EQ(Widget(menu)->pos(), QPoint(1000, 750));
}

TEST_F(BoxTest, MenuButtonsLeaveTheirRequest) {
    struct Case {
        TButton* TForm7::*button;
        int request;
    };
    // The screen button is left out because it leaves the menu open; the screen tests below cover
    // it.
    const Case cases[] = {
        {&TForm7::Button_FILE, DialogSaveOrFile},
        {&TForm7::Button_HELP, DialogLoadOrHelp},
        {&TForm7::Button_EXIT, DialogExitBox},
        {&TForm7::Button_CLOSE, DialogNothing},
    };
    for (const Case& c : cases) {
        // Reset for every case so that a request left by the previous case cannot pass for this
        // one.
        form->DialogRequest = DialogNothing;
        bool closedByButton = false;
        Answer<TForm7>([&](TForm7& menu) {
            ClickAsUser(*(menu.*c.button));
            // Read inside the hook, before the fixture's fallback close, so it shows that the
            // button itself closed the box.
            closedByButton = !Widget(menu)->isVisible();
        });
        form->RunMenuBox();
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(closedByButton);
        EXPECT_EQ(form->DialogRequest, c.request);
    }
}

TEST_F(BoxTest, MenuCloseBoxLeavesNoRequest) {
    form->DialogRequest = DialogNothing;
    Answer<TForm7>([](TForm7& menu) { Widget(menu)->close(); });
    form->RunMenuBox();
    EXPECT_EQ(form->DialogRequest, DialogNothing);
    // The global menu pointer is cleared once RunMenuBox returns.
    EXPECT_EQ(Form7, nullptr);
}

TEST_F(BoxTest, MenuEnterAtOncePressesTheVersionButton) {
    form->DialogRequest = DialogNothing;
    Answer<TForm7>([](TForm7& menu) {
        EXPECT_EQ(Widget(menu)->focusWidget(), Widget(menu.Button_HELP));
        PressKeyInBox(menu, Qt::Key_Return);
    });
    form->RunMenuBox();
    EXPECT_EQ(form->DialogRequest, DialogLoadOrHelp);
}

TEST_F(BoxTest, MenuEscapeDoesNotCloseIt) {
    bool openAfterEsc = false;
    Answer<TForm7>([&](TForm7& menu) {
        // Escape goes both to the focused control and to the box itself, and neither route closes
        // it; the fixture then closes it by its close box.
        PressKeyInBox(menu, Qt::Key_Escape);
        PressKey(Widget(menu), Qt::Key_Escape);
        openAfterEsc = Widget(menu)->isVisible();
    });
    form->RunMenuBox();
    EXPECT_TRUE(openAfterEsc);
}

TEST_F(BoxTest, MenuScreenButtonTogglesAndNamesTheSwitch) {
    struct Case {
        int desktopWidth, fullBefore, presses;
        int fullAfter;
        const char* label;
    };
    // Fields in order: desktop width, SCREEN_FULL before, presses of the screen button,
    // SCREEN_FULL after, and the label shown. A second press toggles back and clears the label.
    const Case cases[] = {
        {1024, 0, 1, 1, "フルスクリーンに変更"},
        {1024, 0, 2, 0, ""},
        {640, 1, 1, 0, "ウインドウ表示に変更"},
        {640, 0, 1, 1, ""},                       // the display already runs at 640: nothing to switch
        {1024, 1, 1, 0, "ウインドウ表示に変更"},  // full screen: the engine's screen is 640 wide
    };
    for (const Case& c : cases) {
        // Names the case by width times ten plus the starting mode, so 10241 is a 1024 desktop
        // starting in full screen.
        SCOPED_TRACE(c.desktopWidth * 10 + c.fullBefore);
        vesk::ui::SetDesktopSizeForTests(c.desktopWidth, 480);
        form->SCREEN_FULL = c.fullBefore;
        // A case that starts in full screen must really be in it, so that the form's screen
        // matches the flag.
        if (c.fullBefore == 1) form->EnterFullScreen();
        form->DialogRequest = DialogNothing;
        std::string label;
        bool stayedOpen = false;
        Answer<TForm7>([&](TForm7& menu) {
            for (int i = 0; i < c.presses; ++i) ClickAsUser(*menu.Button_SCREEN);
            label = menu.Label1->Caption();
            stayedOpen = Widget(menu)->isVisible();
            // Closing by the back button leaves DialogNothing, so only the screen presses are
            // checked.
            ClickAsUser(*menu.Button_CLOSE);
        });
        form->RunMenuBox();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(form->SCREEN_FULL, c.fullAfter);
        EXPECT_EQ(label, S(c.label));
        EXPECT_EQ(form->DialogRequest, DialogNothing);
        // Back to windowed so that the next case starts from there.
        if (c.fullBefore == 1) form->LeaveFullScreen();
    }
}

TEST_F(BoxTest, MenuScreenThenLoadSaveLeavesBoth) {
    form->SCREEN_FULL = 0;
    Answer<TForm7>([](TForm7& menu) {
        ClickAsUser(*menu.Button_SCREEN);
        // The screen button keeps the menu open, so the load-save button can still be clicked and
        // both results remain.
        ClickAsUser(*menu.Button_FILE);
    });
    form->RunMenuBox();
    EXPECT_EQ(form->SCREEN_FULL, 1);
    EXPECT_EQ(form->DialogRequest, DialogSaveOrFile);
}

// ---- question box ------------------------------------------------------------------------------

TEST_F(BoxTest, QuestionLayoutAndPrefill) {
    // The box fills its label and edit from AskPrompt and AskAnswer when it is constructed, so
    // these are stored first.
    StoreText(form->AskPrompt, S("お名前は？").c_str());
    StoreText(form->AskAnswer, S("太郎").c_str());
    TForm4 box;
    EXPECT_EQ(box.Caption(), S("質問"));
    EXPECT_EQ(box.OuterWidth(), 295);
    EXPECT_EQ(box.OuterHeight(), 120);
    EXPECT_EQ(Widget(*box.Label_MESSAGE)->pos(), QPoint(8, 8));
    EXPECT_EQ(Widget(*box.Label_MESSAGE)->font().pixelSize(), 21);
    EXPECT_EQ(box.Label_MESSAGE->Caption(), S("お名前は？"));
    EXPECT_EQ(Widget(*box.Edit_PARAM)->geometry(), QRect(8, 40, 273, 20));
    EXPECT_EQ(box.Edit_PARAM->Text(), S("太郎"));
    EXPECT_EQ(Widget(*box.Button_OK)->geometry(), QRect(224, 72, 57, 17));
    EXPECT_EQ(box.Button_OK->Caption(), "OK");
    EXPECT_EQ(Widget(*box.Button_CANCEL)->geometry(), QRect(160, 72, 59, 17));
    EXPECT_EQ(box.Button_CANCEL->Caption(), "CANCEL");
    EXPECT_EQ(box.Edit_PARAM->TabOrder(), 2);
    // Focus opens on OK, not on the edit, even though the edit has tab order 2.
    EXPECT_EQ(Widget(box)->focusWidget(), Widget(box.Button_OK));
}

// The question, quit and version boxes stand centred by the outer size they have on the screen,
// frame included (the offscreen platform frames them with two pixels a side, not with the frame
// they were designed with).
TEST_F(BoxTest, BoxesAreCentredByTheirOuterSizeWhenShown) {
    // Odd desktop sizes make the integer halving of the centring visible.
    vesk::ui::SetDesktopSizeForTests(1001, 701);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TDialog>()> make;
    };
    const Case cases[] = {
        {"question box", [] { return std::unique_ptr<TDialog>(new TForm4); }},
        {"quit box", [] { return std::unique_ptr<TDialog>(new TForm6); }},
        {"version box", [] { return std::unique_ptr<TDialog>(new TAboutBox); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRect outer, client;
        vesk::ui::SetModalHook([&](TDialog& box) {
            QElapsedTimer waited;
            waited.start();
            while (vesk::ui::PlacementPending(box) && waited.elapsed() < 5000) Application->ProcessMessagesAndIdle(5);
            outer = Widget(box)->frameGeometry();
            client = Widget(box)->geometry();
            Widget(box)->close();
        });
        std::unique_ptr<TDialog> box = c.make();
        box->ShowModal();
        // If the frame did not differ from the client area, the check below could not tell outer
        // centring from client centring.
        EXPECT_NE(outer.size(), client.size());
        // With integer division, an outer width of 299 on this 1001-pixel desktop would give a
        // left edge of 351.
        EXPECT_EQ(outer.topLeft(), QPoint((1001 - outer.width()) / 2, (701 - outer.height()) / 2));
    }
}

TEST_F(BoxTest, QuestionAnswers) {
    struct Case {
        const char* name;
        std::function<void(BoxTest&, TForm4&)> act;
        std::string answer;
    };
    // AskAnswer starts as this text in every case; only OK replaces it with the edit's text, even
    // when that text is empty.
    const std::string prefilled = "Taro";
    const Case cases[] = {
        {"ok with typed text",
         [](BoxTest&, TForm4& b) {
             b.Edit_PARAM->SetText(S("花子"));
             ClickAsUser(*b.Button_OK);
         },
         S("花子")},
        {"ok with the edit emptied",
         [](BoxTest&, TForm4& b) {
             b.Edit_PARAM->SetText("");
             ClickAsUser(*b.Button_OK);
         },
         ""},
        {"cancel",
         [](BoxTest&, TForm4& b) {
             b.Edit_PARAM->SetText("x");
             ClickAsUser(*b.Button_CANCEL);
         },
         prefilled},
        {"close box",
         [](BoxTest&, TForm4& b) {
             b.Edit_PARAM->SetText("x");
             Widget(b)->close();
         },
         prefilled},
        {"enter at once", [](BoxTest& t, TForm4& b) { t.PressKeyInBox(b, Qt::Key_Return); }, prefilled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreText(form->AskAnswer, prefilled.c_str());
        bool closed = false;
        Answer<TForm4>([&](TForm4& box) {
            c.act(*this, box);
            closed = !Widget(box)->isVisible();
        });
        // Constructed after Answer, because the hook acts only once ShowModal runs.
        TForm4 box;
        box.ShowModal();
        EXPECT_TRUE(closed);
        EXPECT_EQ(std::string(form->AskAnswer), c.answer);
    }
}

TEST_F(BoxTest, QuestionLongAnswerIsCutAtACharacterBoundary) {
    Answer<TForm4>([](TForm4& box) {
        // 201 single-byte characters followed by double-byte ones, more bytes in all than the
        // answer keeps.
        box.Edit_PARAM->SetText("a" + S(std::string(200, 'x').c_str()) + std::string() +
                                S("漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字"
                                  "漢字漢字漢字漢字漢字漢字漢字"));
        ClickAsUser(*box.Button_OK);
    });
    TForm4 box;
    box.ShowModal();
    const std::string answer = form->AskAnswer;
    EXPECT_EQ(answer.size(), 255u);  // 201 single bytes and 27 double-byte characters
    // Converting to UTF-8 and back returns the same bytes only if the cut split no double-byte
    // character.
    EXPECT_EQ(vesk::Utf8ToSjis(vesk::SjisToUtf8(answer)), answer);
}

// ---- quit box ----------------------------------------------------------------------------------

TEST_F(BoxTest, QuitLayout) {
    TForm6 box;
    EXPECT_EQ(box.Caption(), S("ゲームをやめますか？"));
    EXPECT_EQ(box.OuterWidth(), 189);
    EXPECT_EQ(box.OuterHeight(), 95);
    EXPECT_EQ(Widget(*box.Image1)->geometry(), QRect(4, 10, 60, 52));
    EXPECT_EQ(Widget(*box.Button_END)->geometry(), QRect(72, 8, 105, 25));
    EXPECT_EQ(box.Button_END->Caption(), S("ゲームをやめる"));
    EXPECT_EQ(Widget(*box.Button_CANCEL)->geometry(), QRect(72, 40, 105, 25));
    EXPECT_EQ(box.Button_CANCEL->Caption(), S("考え直す"));
    EXPECT_EQ(Widget(box)->focusWidget(), Widget(box.Button_END));
    // (1024-189)/2 = 417 and (768-95)/2 = 336: already at construction the quit box stands centred
    // by its designed outer size.
    EXPECT_EQ(Widget(box)->pos(), QPoint((1024 - 189) / 2, (768 - 95) / 2));
}

TEST_F(BoxTest, QuitAnswers) {
    struct Case {
        const char* name;
        std::function<void(TForm6&)> act;
        int before, after;
    };
    // The before and after values of DialogRequest; the arbitrary 7 and 5 show that think again
    // and escape leave the request as it was.
    const Case cases[] = {
        {"end", [](TForm6& b) { ClickAsUser(*b.Button_END); }, DialogNothing, DialogQuit},
        {"think again", [](TForm6& b) { ClickAsUser(*b.Button_CANCEL); }, 7, 7},
        {"close box", [](TForm6& b) { Widget(b)->close(); }, DialogExitBox, DialogExitBox},
        {"escape does nothing",
         [](TForm6& b) {
             // After this the box is still open; the fixture closes it by its close box, which, as
             // the third case shows, also leaves the request alone.
             BoxTest::PressKey(Widget(b), Qt::Key_Escape);
             EXPECT_TRUE(Widget(b)->isVisible());
         },
         5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->DialogRequest = c.before;
        Answer<TForm6>(c.act);
        TForm6 box;
        box.ShowModal();
        EXPECT_EQ(form->DialogRequest, c.after);
    }
}

// Counts the close events that reach the main form and swallows them, so the closing sequence can
// be seen without the fixture's form actually closing.
class CloseWatcher : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            ++closes;
            // Ignoring the event and returning true stops the close, so the form survives for the
            // later steps and TearDown.
            e->ignore();
            return true;
        }
        return false;
    }
};

TEST_F(BoxTest, ConfirmQuitRunsTheClosingSequenceOnlyWhenConfirmed) {
    CloseWatcher watcher;
    Widget(*form)->installEventFilter(&watcher);
    form->DialogRequest = DialogNothing;
    Answer<TForm6>([](TForm6& b) { ClickAsUser(*b.Button_CANCEL); });
    form->ConfirmQuit();
    // Delivers any close still queued before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(watcher.closes, 0);
    // The quit box's global pointer is cleared after the box ends.
    EXPECT_EQ(Form6, nullptr);

    Answer<TForm6>([](TForm6& b) { ClickAsUser(*b.Button_END); });
    form->ConfirmQuit();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->DialogRequest, DialogQuit);
    EXPECT_EQ(watcher.closes, 1);
    Widget(*form)->removeEventFilter(&watcher);
}

// ---- version box -------------------------------------------------------------------------------

TEST_F(BoxTest, VersionShowsTheMainWindowsNameAndVersionAtOpening) {
    // The version box takes these form texts when it opens; the hook reads them while it is shown.
    StoreText(form->SystemName, S("テスト システム").c_str());
    StoreText(form->VersionText, "1.23");
    std::string name, version;
    Answer<TAboutBox>([&](TAboutBox& box) {
        name = box.ProductName->Caption();
        version = box.Label_version->Caption();
    });
    form->ShowAboutBox();
    EXPECT_EQ(name, S("テスト システム"));
    EXPECT_EQ(version, "1.23");
    EXPECT_EQ(AboutBox, nullptr);
}

TEST_F(BoxTest, VersionLayout) {
    TAboutBox box;
    EXPECT_EQ(box.Caption(), S("バージョン情報"));
    // Here the client size is fixed, not the outer size as for the other boxes.
    EXPECT_EQ(Widget(box)->size(), QSize(382, 166));
    EXPECT_EQ(Widget(*box.Panel1)->geometry(), QRect(8, 8, 369, 105));
    EXPECT_EQ(Widget(*box.ProgramIcon)->geometry(), QRect(8, 8, 98, 85));
    EXPECT_EQ(Widget(*box.ProductName)->pos(), QPoint(120, 10));
    EXPECT_EQ(Widget(*box.Version)->pos(), QPoint(120, 24));
    EXPECT_EQ(box.Version->Caption(), "Version");
    EXPECT_EQ(Widget(*box.Label_version)->pos(), QPoint(200, 24));
    EXPECT_EQ(Widget(*box.Label_program)->pos(), QPoint(120, 48));
    EXPECT_EQ(box.Label_program->Caption(), "Program");
    EXPECT_EQ(Widget(*box.Label_illustrate)->pos(), QPoint(120, 64));
    EXPECT_EQ(box.Label_illustrate->Caption(), "Illustrate");
    EXPECT_EQ(Widget(*box.Label4)->pos(), QPoint(120, 80));
    EXPECT_EQ(box.Label4->Caption(), "HOMEPAGE");
    // The whole address shows: the label takes the size of its text.
    EXPECT_EQ(Widget(*box.Label5)->pos(), QPoint(200, 80));
    // The label takes its own size hint, so it grows to hold the whole address.
    EXPECT_EQ(Widget(*box.Label5)->size(), Widget(*box.Label5)->sizeHint());
    EXPECT_GE(Widget(*box.Label5)->width(),
              Widget(*box.Label5)->fontMetrics().horizontalAdvance(QString::fromLatin1(kHomePageAddress)));
    EXPECT_EQ(box.Label5->Caption(), kHomePageAddress);
    // And it stays in the label's 145 pixels, well inside the panel's edge.
    EXPECT_LE(Widget(*box.Label5)->fontMetrics().horizontalAdvance(QString::fromLatin1(kHomePageAddress)), 145);
    EXPECT_EQ(Widget(*box.Label5)->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Widget(*box.OKButton)->geometry(), QRect(303, 140, 75, 25));
    EXPECT_EQ(box.OKButton->Caption(), "OK");
}

// A dialog border keeps the size; the panel is framed by a lowered outer and a raised inner bevel.
TEST_F(BoxTest, VersionBoxHasAFixedSizeAndADoubleBevel) {
    TAboutBox box;
    EXPECT_EQ(Widget(box)->minimumSize(), QSize(382, 166));
    EXPECT_EQ(Widget(box)->maximumSize(), QSize(382, 166));
    EXPECT_EQ(box.Panel1->BevelOuter(), bvLowered);
    EXPECT_EQ(box.Panel1->BevelInner(), bvRaised);
    QWidget* panelWidget = Widget(*box.Panel1);
    // grab renders the panel off-screen, so its bevel pixels can be read without a visible window.
    const QImage panel = panelWidget->grab().toImage();
    const QColor dark = panelWidget->palette().color(QPalette::Dark);
    const QColor light = panelWidget->palette().color(QPalette::Light);
    // With equal Dark and Light colours the probes could not tell the bevels apart.
    ASSERT_NE(dark, light);
    // The panel is 369 by 105, so columns 0 and 368 and rows 0 and 104 lie on the outer bevel, and
    // one pixel further in (1, 367, 103) on the inner one.
    struct Probe {
        int x, y;
        QColor colour;
    } probes[] = {
        {0, 0, dark},     {20, 0, dark},    {0, 50, dark},   // outer, lowered: dark top and left
        {368, 50, light}, {20, 104, light},                  // light bottom and right
        {1, 1, light},    {20, 1, light},   {1, 50, light},  // inner, raised: light top and left
        {367, 50, dark},  {20, 103, dark},                   // dark bottom and right
    };
    // QColor::rgb carries full alpha, matching the opaque pixels of the grab.
    for (const Probe& p : probes) EXPECT_EQ(panel.pixel(p.x, p.y), p.colour.rgb()) << p.x << "," << p.y;
}

TEST_F(BoxTest, VersionClosesOnOkEnterAndCloseBox) {
    const std::vector<std::function<void(TAboutBox&)>> ways = {
        [](TAboutBox& b) { ClickAsUser(*b.OKButton); },
        [](TAboutBox& b) { BoxTest::PressKey(Widget(b), Qt::Key_Return); },
        [](TAboutBox& b) { Widget(b)->close(); },
    };
    for (const auto& way : ways) {
        bool closed = false;
        Answer<TAboutBox>([&](TAboutBox& b) {
            way(b);
            closed = !Widget(b)->isVisible();
        });
        form->ShowAboutBox();
        EXPECT_TRUE(closed);
    }
}

TEST_F(BoxTest, VersionLinkOpensTheHomePageAndStaysOpen) {
    std::vector<std::string> opened;
    vesk::ui::SetUrlOpenerForTests([&](const std::string& url) { opened.push_back(url); });
    bool openAfterClick = false;
    Answer<TAboutBox>([&](TAboutBox& b) {
        // Calls the label's click handler directly rather than through a synthetic click.
        b.Label5Click();
        openAfterClick = Widget(b)->isVisible();
    });
    form->ShowAboutBox();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], kHomePageAddress);
    EXPECT_TRUE(openAfterClick);
}

TEST(WebLink, OnlyHttpAndHttpsLinksAreOpened) {
    // A plain test without the BoxTest fixture, so it sets up the application itself and clears
    // the opener before its check.
    TestApplication();
    std::vector<std::string> opened;
    vesk::ui::SetUrlOpenerForTests([&](const std::string& url) { opened.push_back(url); });
    // Schemes match regardless of case; file, javascript, ftp and the empty string are all
    // refused.
    for (const char* url : {"http://a.example/", "HTTPS://b.example/x", "file:///etc/passwd", "javascript:alert(1)", "",
                            "ftp://c.example/"})
        vesk::ui::OpenWebLink(url);
    vesk::ui::SetUrlOpenerForTests(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://a.example/", "HTTPS://b.example/x"}));
}

}  // namespace
}  // namespace vesk::test
