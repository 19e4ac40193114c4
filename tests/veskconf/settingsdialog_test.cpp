// The settings dialog on a game folder in a temporary folder: what it reads into its controls,
// what OK writes (and keeps), Cancel, the screen-mode and debug rules, the help memos, failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/base/sjis.h"
#include "platform/ui/desktop.h"
#include "platform/tempfolder.h"
#include "shared/resolvepath.h"
#include "tools/veskconf/settingsdialog.h"
#include "support/qt_app.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::ClickAsUser;
using vesk::testsupport::Widget;
using vesk::testsupport::WidgetAs;
using vesk::testsupport::Widgets;

namespace {

using veskconf::TForm1;

// Reads a file under VESK_SOURCE_DIR in binary mode, so CR LF pairs compare byte for byte. A
// missing file yields an empty string, so the golden comparison then fails instead of crashing.
std::string ReadSourceFile(const std::string& name) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets a fresh temporary game folder as the program folder. The message hook records
// every box instead of showing it: boxes keeps each text in order, and errors counts the error
// boxes among them.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        vesk::ui::SetDesktopSizeForTests(1024, 768);
        vesk::ui::SetMessageHook([this](const std::string& text, bool isError) {
            boxes.push_back(text);
            // Adds 1 for an error box and 0 for any other box.
            errors += isError;
        });
        // This is set before any Open, so FormCreate and OK resolve razezivi.ini inside the
        // temporary folder.
        vesk::SetProgramFolder(game.Path());
    }
    void TearDown() override {
        // The form is destroyed first, while the hook and the desktop size are still those it was
        // made with. The hook, which captures this fixture, is cleared before the fixture itself
        // goes away.
        form.reset();
        vesk::ui::SetMessageHook(nullptr);
        vesk::ui::SetDesktopSizeForTests(0, 0);
    }

    // The dialog as the program opens it: created, FormCreate run, shown.
    TForm1& Open() {
        // Replaces any earlier form, so tests that call Open in a loop destroy the previous dialog
        // before making the next.
        form = std::make_unique<TForm1>();
        RunHandler([this] { form->FormCreate(); });
        Widget(*form)->show();
        return *form;
    }
    std::string Ini() const { return game.Read("razezivi.ini"); }
    void WriteIni(const std::string& text) const { game.Write("razezivi.ini", text); }
    // Sends a mouse move with no buttons straight to the control's widget, at local point (x, y).
    // The global point comes from mapToGlobal, so the event matches a real move over that spot.
    static void MoveMouse(TControl* control, int x, int y) {
        QWidget* w = Widget(control);
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Memos come out in the fixed order Memo1 to Memo5, so expected vectors must use that order.
    std::vector<TMemo*> VisibleMemos() const {
        std::vector<TMemo*> shown;
        for (TMemo* m : {form->Memo1, form->Memo2, form->Memo3, form->Memo4, form->Memo5})
            if (m->Visible()) shown.push_back(m);
        return shown;
    }

    vesk::test::TempFolder game;
    std::unique_ptr<TForm1> form;
    std::vector<std::string> boxes;
    int errors = 0;
};

// Lets expected captions be written as UTF-8 literals while the form holds Shift-JIS text.
std::string Utf8(const std::string& sjis) { return vesk::SjisToUtf8(sjis); }

TEST_F(SettingsDialog, WindowControlsStandWhereTheFormPutsThem) {
    TForm1& f = Open();
    EXPECT_EQ(f.ClientWidth(), 232);
    EXPECT_EQ(f.ClientHeight(), 318);
    // The title goes through Utf8ToSjis and back, so the check also requires it to survive a
    // Shift-JIS round trip.
    EXPECT_EQ(Utf8(vesk::Utf8ToSjis(Widget(f)->windowTitle().toStdString())), "VESK設定プログラム Ver.1.04");
    EXPECT_EQ(Widget(f)->font().pixelSize(), 12);

    struct Place {
        TControl* control;
        TControl* parent;
        QRect bounds;
        std::string caption;
    };
    // Bounds are x, y, width and height relative to the parent. Panels, edits and memos have no
    // caption checked, so their entry is "".
    const Place places[] = {
        {f.Panel1, &f, {8, 8, 217, 41}, ""},
        {f.Label1, f.Panel1, {8, 13, 81, 12}, Utf8(f.Label1->Caption())},
        {f.Edit_CDDRIVE, f.Panel1, {104, 12, 49, 20}, ""},
        {f.GroupBox1, &f, {8, 56, 217, 57}, Utf8(f.GroupBox1->Caption())},
        {f.RadioButton_full, f.GroupBox1, {16, 16, 129, 17}, Utf8(f.RadioButton_full->Caption())},
        {f.RadioButton_win, f.GroupBox1, {16, 32, 113, 17}, Utf8(f.RadioButton_win->Caption())},
        {f.Panel2, &f, {8, 120, 217, 49}, ""},
        {f.Label2, f.Panel2, {8, 5, 90, 12}, Utf8(f.Label2->Caption())},
        {f.Edit_SCRIPT, f.Panel2, {8, 21, 201, 20}, ""},
        {f.CheckBox_SCRIPTSET, f.Panel2, {120, 2, 73, 17}, Utf8(f.CheckBox_SCRIPTSET->Caption())},
        {f.Check_DEBUG, &f, {16, 176, 97, 17}, Utf8(f.Check_DEBUG->Caption())},
        {f.Memo1, &f, {8, 200, 217, 81}, ""},
        {f.Memo5, &f, {8, 200, 217, 81}, ""},
        {f.Button_CANCEL, &f, {72, 288, 75, 25}, Utf8(f.Button_CANCEL->Caption())},
        {f.Button_OK, &f, {152, 288, 75, 25}, Utf8(f.Button_OK->Caption())},
    };
    // Parallel to places: captions[i] is the expected UTF-8 caption of places[i].
    const char* const captions[] = {
        "", "ＣＤのドライブ名",   "",    "スクリーンモード", "フルスクリーン表示", "ウインドウ表示",
        "", "スクリプトファイル", "",    "名前保存",         "デバッグモード",     "",
        "", "キャンセル",         "ＯＫ"};
    for (size_t i = 0; i < std::size(places); ++i) {
        EXPECT_EQ(Widget(places[i].control)->parentWidget(), Widget(places[i].parent)) << i;
        // Only a label's position is fixed by the form. Its size must equal sizeHint, which
        // follows from its text and font.
        if (dynamic_cast<TLabel*>(places[i].control)) {
            // A label stands at its place with the size its text needs.
            EXPECT_EQ(Widget(places[i].control)->pos(), places[i].bounds.topLeft()) << i;
            EXPECT_EQ(Widget(places[i].control)->size(), Widget(places[i].control)->sizeHint()) << i;
        } else {
            EXPECT_EQ(Widget(places[i].control)->geometry(), places[i].bounds) << i;
        }
        EXPECT_EQ(places[i].caption, captions[i]) << i;
    }
    EXPECT_EQ(f.Panel1->BevelOuter(), bvLowered);
    EXPECT_EQ(f.Panel2->BevelOuter(), bvLowered);
}

TEST_F(SettingsDialog, CentredOnTheScreenByHalvingWithAShift) {
    struct Case {
        int screenW, screenH, left, top;
    };
    // The left edge is (screen width - client width 232) shifted right by one. For 1024 this is
    // 792 >> 1 = 396, and the top is (768 - 318) >> 1 = 225. For 1025x769 the odd pixel drops,
    // giving the same 396 and 225. For 200x100 the results are -32 >> 1 = -16 and -218 >> 1 =
    // -109, so the window is not clamped to the screen.
    const Case cases[] = {{1024, 768, 396, 225}, {1025, 769, 396, 225}, {200, 100, -16, -109}};
    for (const Case& c : cases) {
        vesk::ui::SetDesktopSizeForTests(c.screenW, c.screenH);
        form = std::make_unique<TForm1>();
        // Only FormCreate runs here; the position is already set before the window is shown.
        form->FormCreate();
        EXPECT_EQ(Widget(*form)->frameGeometry().topLeft(), QPoint(c.left, c.top)) << c.screenW;
    }
}

TEST_F(SettingsDialog, TabOrderRunsFromOkThroughTheFormInItsOrder) {
    TForm1& f = Open();
    const std::vector<QWidget*> want =
        Widgets({f.Button_OK, f.Button_CANCEL, f.RadioButton_full, f.RadioButton_win, f.Memo1, f.Memo2, f.Edit_CDDRIVE,
                 f.Memo3, f.Edit_SCRIPT, f.CheckBox_SCRIPTSET, f.Memo4, f.Check_DEBUG, f.Memo5});
    std::vector<QWidget*> got;
    QWidget* w = Widget(f.Button_OK);
    // Walks Qt's focus chain from OK until it wraps back, keeping only the listed widgets. Panels,
    // labels and other chain members are therefore ignored. The cap of 20 ends a chain that never
    // returns to OK.
    do {
        if (std::find(want.begin(), want.end(), w) != want.end()) got.push_back(w);
        w = w->nextInFocusChain();
    } while (w != Widget(f.Button_OK) && got.size() < 20);
    EXPECT_EQ(got, want);
}

TEST_F(SettingsDialog, TabKeyVisitsTheShownControlsFromOkAndComesBack) {
    TForm1& f = Open();
    // The dialog must be the active window, or focusWidget would not be one of its controls.
    QApplication::setActiveWindow(Widget(f));
    QApplication::processEvents();
    // Only the selected radio button is a stop; hidden memos are none, nor is the window itself.
    const std::vector<QWidget*> want =
        Widgets({f.Button_OK, f.Button_CANCEL, f.RadioButton_full, f.Memo2, f.Edit_CDDRIVE, f.Memo3, f.Edit_SCRIPT,
                 f.CheckBox_SCRIPTSET, f.Memo4, f.Check_DEBUG, f.Button_OK});
    std::vector<QWidget*> got;
    for (size_t i = 0; i < want.size(); ++i) {
        QWidget* w = QApplication::focusWidget();
        got.push_back(w);
        // A null focus is recorded and ends the walk, so the comparison fails instead of
        // dereferencing null.
        if (!w) break;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(w, &tab);
    }
    EXPECT_EQ(got, want);
}

TEST_F(SettingsDialog, WithoutASettingsFileTheDefaultsShowAndOkWritesAllElevenKeys) {
    TForm1& f = Open();
    EXPECT_EQ(f.Edit_CDDRIVE->Text(), "");
    EXPECT_TRUE(f.RadioButton_full->Checked());
    EXPECT_FALSE(f.RadioButton_win->Checked());
    EXPECT_FALSE(f.Check_DEBUG->Checked());
    EXPECT_EQ(f.Edit_SCRIPT->Text(), "story.zns");
    EXPECT_FALSE(f.CheckBox_SCRIPTSET->Checked());

    // With no file present, OK creates one. Its bytes must match the golden defaults_written.ini
    // exactly.
    ClickAsUser(*f.Button_OK);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(Widget(f)->isVisible());
    EXPECT_EQ(Ini(), ReadSourceFile("tests/veskconf/data/defaults_written.ini"));
}

TEST_F(SettingsDialog, ValuesReadIntoTheControlsAndWrittenBackInPlaceWithEveryOtherKeyKept) {
    // The lower-case [screen] and full are matched without regard to case. The key is written back
    // as FULL in place, while the section name keeps its case.
    WriteIni(
        "; game settings\r\n"
        "[screen]\r\nfull=0\r\n"
        "[POS]\r\nTOP=-20\r\nLEFT=0x10\r\nMESSAGEX=30\r\nMESSAGEY=300\r\n"
        "[BGM]\r\nCDDRIVE= Q: \r\n"
        "[MAIN]\r\nSCENARIO=data\\start.zns\r\nSCENARIOSET=1\r\n"
        "[END]\r\nBGM=se\\bye.wav\r\nPIC=end.bmp\r\n"
        "[SYSTEM]\r\nDEBUG_X=$20\r\nDEBUG_Y=junk\r\n"
        "[TEXT]\r\nTELOWAIT=10\r\n"
        "[FILE]\r\nDATA=other.dat\r\n"
        "[TITLE]\r\nTIME=5\r\n");
    TForm1& f = Open();
    // LEFT=0x10 reads as 16 and DEBUG_X=$20 as 32, so both hex spellings are read. DEBUG_Y=junk
    // falls back to 100. All of them are written back in decimal.
    EXPECT_EQ(f.KeptTop, -20);
    EXPECT_EQ(f.KeptLeft, 16);
    EXPECT_EQ(f.KeptDebugX, 32);
    EXPECT_EQ(f.KeptDebugY, 100);
    EXPECT_STREQ(f.KeptEndBgm, "se\\bye.wav");
    EXPECT_STREQ(f.KeptEndPic, "end.bmp");
    // " Q: " is read trimmed to "Q:".
    EXPECT_EQ(f.Edit_CDDRIVE->Text(), "Q:");
    EXPECT_TRUE(f.RadioButton_win->Checked());
    EXPECT_FALSE(f.RadioButton_full->Checked());
    EXPECT_FALSE(f.Check_DEBUG->Checked());
    EXPECT_EQ(f.Edit_SCRIPT->Text(), "data\\start.zns");
    EXPECT_TRUE(f.CheckBox_SCRIPTSET->Checked());

    // Text set on the QLineEdit itself, as typing would set it, must reach the file as CDDRIVE=E:.
    WidgetAs<QLineEdit>(*f.Edit_CDDRIVE)->setText(QStringLiteral("E:"));
    f.Edit_SCRIPT->SetText(vesk::Utf8ToSjis("第二話.zns"));
    // The box was ticked from SCENARIOSET=1, so this click writes 0.
    ClickAsUser(*f.CheckBox_SCRIPTSET);
    ClickAsUser(*f.Button_OK);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Ini(),
              "; game settings\r\n"
              "[screen]\r\nFULL=0\r\n"
              "[POS]\r\nTOP=-20\r\nLEFT=16\r\nMESSAGEX=30\r\nMESSAGEY=300\r\n"
              "[BGM]\r\nCDDRIVE=E:\r\n"
              "[MAIN]\r\nSCENARIO=" +
                  vesk::Utf8ToSjis("第二話.zns") +
                  "\r\nSCENARIOSET=0\r\n"
                  "[END]\r\nBGM=se\\bye.wav\r\nPIC=end.bmp\r\n"
                  "[SYSTEM]\r\nDEBUG_X=32\r\nDEBUG_Y=100\r\nDEBUG=0\r\n"
                  "[TEXT]\r\nTELOWAIT=10\r\n"
                  "[FILE]\r\nDATA=other.dat\r\n"
                  "[TITLE]\r\nTIME=5\r\n");
}

// An edit box opens on the start of its text: a long drive path shows its folder first.
TEST_F(SettingsDialog, EditBoxesOpenOnTheStartOfTheirText) {
    WriteIni("[BGM]\r\nCDDRIVE=cd\\disc-image-of-the-game.cue\r\n[MAIN]\r\nSCENARIO=scenario\\chapter-one-start.zns\r\n");
    TForm1& f = Open();
    for (TEdit* edit : {f.Edit_CDDRIVE, f.Edit_SCRIPT}) {
        auto* line = WidgetAs<QLineEdit>(*edit);
        // Both texts are longer than 12 characters, so a cursor left at the end would scroll their
        // start out of view.
        EXPECT_EQ(line->cursorPosition(), 0) << line->text().toStdString();
        EXPECT_GT(line->text().size(), 12);
    }
}

TEST_F(SettingsDialog, QuotedValuesShowWithoutTheirQuotes) {
    // Double and single quotes are both stripped, and '1' counts as ticked.
    WriteIni("[MAIN]\r\nSCENARIO=\"story.zns\"\r\nSCENARIOSET='1'\r\n[BGM]\r\nCDDRIVE='Q:'\r\n");
    TForm1& f = Open();
    EXPECT_EQ(f.Edit_SCRIPT->Text(), "story.zns");
    EXPECT_TRUE(f.CheckBox_SCRIPTSET->Checked());
    EXPECT_EQ(f.Edit_CDDRIVE->Text(), "Q:");
}

TEST_F(SettingsDialog, DebugModeAndScreenModeAsRead) {
    struct Case {
        const char* file;
        bool debug;
        bool full;
    };
    // Any nonzero number ticks debug, including 0x1 and -3. An empty or non-numeric value leaves
    // it off. FULL=0 selects window mode, and any other value, even "no" or empty, selects full
    // screen. Debug wins over FULL=1, so the first case shows window mode.
    const Case cases[] = {
        {"[SYSTEM]\nDEBUG=1\n[SCREEN]\nFULL=1\n", true, false},
        {"[SYSTEM]\nDEBUG=0x1\n", true, false},
        {"[SYSTEM]\nDEBUG=-3\n[SCREEN]\nFULL=0\n", true, false},
        {"[SYSTEM]\nDEBUG=0\n[SCREEN]\nFULL=0\n", false, false},
        {"[SYSTEM]\nDEBUG=\n[SCREEN]\nFULL=2\n", false, true},
        {"[SYSTEM]\nDEBUG=yes\n[SCREEN]\nFULL=no\n", false, true},
        {"[SCREEN]\nFULL=\n", false, true},
    };
    for (const Case& c : cases) {
        WriteIni(c.file);
        TForm1& f = Open();
        EXPECT_EQ(f.Check_DEBUG->Checked(), c.debug) << c.file;
        EXPECT_EQ(f.RadioButton_full->Checked(), c.full) << c.file;
        EXPECT_EQ(f.RadioButton_win->Checked(), !c.full) << c.file;
    }
}

TEST_F(SettingsDialog, DebugAndFullScreenOnOkWriteFullZero) {
    WriteIni("[SYSTEM]\r\nDEBUG=1\r\n[SCREEN]\r\nFULL=1\r\n");
    // OK is clicked without any edit. Since debug is on, the written file has FULL=0 next to
    // DEBUG=1.
    ClickAsUser(*Open().Button_OK);
    const std::string ini = Ini();
    EXPECT_NE(ini.find("[SYSTEM]\r\nDEBUG=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[SCREEN]\r\nFULL=0\r\n"), std::string::npos) << ini;
}

TEST_F(SettingsDialog, DebugModeAndFullScreenExcludeEachOther) {
    TForm1& f = Open();
    ASSERT_TRUE(f.RadioButton_full->Checked());
    ClickAsUser(*f.Check_DEBUG);  // ticking debug mode moves the selection to window mode
    EXPECT_TRUE(f.Check_DEBUG->Checked());
    EXPECT_TRUE(f.RadioButton_win->Checked());
    ClickAsUser(*f.RadioButton_full);  // full screen unticks debug mode
    EXPECT_TRUE(f.RadioButton_full->Checked());
    EXPECT_FALSE(f.Check_DEBUG->Checked());

    ClickAsUser(*f.RadioButton_win);  // window mode and unticking change nothing else
    EXPECT_FALSE(f.Check_DEBUG->Checked());
    ClickAsUser(*f.Check_DEBUG);
    ClickAsUser(*f.Check_DEBUG);
    EXPECT_FALSE(f.Check_DEBUG->Checked());
    EXPECT_TRUE(f.RadioButton_win->Checked());

    // SetChecked from code runs the same handlers as a click, so selecting full screen unticks
    // debug.
    f.Check_DEBUG->SetChecked(true);  // from code the handlers run too
    f.RadioButton_full->SetChecked(true);
    EXPECT_FALSE(f.Check_DEBUG->Checked());
}

TEST_F(SettingsDialog, EachAreaShowsItsOwnHelpMemoAndTheGeneralNoteNeverReturns) {
    TForm1& f = Open();
    // At open three memos show. Memo4, the general note, is later in the children list, so it is
    // painted above the other two.
    EXPECT_EQ(VisibleMemos(), (std::vector<TMemo*>{f.Memo2, f.Memo3, f.Memo4}));
    const QObjectList& stack = Widget(f)->children();
    EXPECT_GT(stack.indexOf(Widget(f.Memo4)), stack.indexOf(Widget(f.Memo2)));  // the general note lies on top
    EXPECT_GT(stack.indexOf(Widget(f.Memo4)), stack.indexOf(Widget(f.Memo3)));
    EXPECT_EQ(Utf8(f.Memo4->Lines()[0]), "説明");

    struct Case {
        TControl* over;
        TMemo* shown;
    };
    // Each area shows only its own memo. The last case returns to Panel1 and gets Memo1, not
    // Memo4, so the general note does not come back once hidden.
    const Case cases[] = {{f.Panel1, f.Memo1},
                          {f.GroupBox1, f.Memo2},
                          {f.Panel2, f.Memo3},
                          {f.Check_DEBUG, f.Memo5},
                          {f.Panel1, f.Memo1}};
    for (const Case& c : cases) {
        MoveMouse(c.over, 2, 2);
        EXPECT_EQ(VisibleMemos(), std::vector<TMemo*>{c.shown}) << Widget(c.over)->geometry().y();
    }
    // Over the controls inside an area the help stays as it was.
    for (TControl* inner :
         std::initializer_list<TControl*>{f.Label1, f.Edit_CDDRIVE, f.RadioButton_full, f.RadioButton_win, f.Label2,
                                          f.Edit_SCRIPT, f.CheckBox_SCRIPTSET, f.Memo1, f.Button_OK}) {
        // Memo5 is shown first, so any change caused by the inner control would be visible in the
        // check below.
        MoveMouse(f.Check_DEBUG, 1, 1);
        MoveMouse(inner, 2, 2);
        EXPECT_EQ(VisibleMemos(), std::vector<TMemo*>{f.Memo5}) << Widget(*inner)->geometry().x();
    }
    EXPECT_EQ(Utf8(f.Memo5->Lines().back()), "トにはデバッグモードは使えません。");
    EXPECT_EQ(f.Memo3->Lines().size(), 6u);
}

TEST_F(SettingsDialog, CancelAndTheCloseButtonWriteNothing) {
    // The text mixes LF, CRLF and a blank line. It must come back byte for byte, so Cancel and the
    // close button do not rewrite the file even to normalise line endings.
    const std::string before = "[POS]\nTOP=7\n\n[MAIN]\r\nSCENARIO=a.zns\n";
    for (int viaCloseButton = 0; viaCloseButton < 2; ++viaCloseButton) {
        WriteIni(before);
        TForm1& f = Open();
        f.Edit_SCRIPT->SetText("b.zns");
        ClickAsUser(*f.Check_DEBUG);
        if (viaCloseButton) Widget(f)->close();
        else ClickAsUser(*f.Button_CANCEL);
        EXPECT_FALSE(Widget(f)->isVisible());
        EXPECT_EQ(Ini(), before);
    }
    std::filesystem::remove(game / "razezivi.ini");
    // With no file present, Cancel does not create one.
    ClickAsUser(*Open().Button_CANCEL);
    EXPECT_FALSE(std::filesystem::exists(game / "razezivi.ini"));
}

TEST_F(SettingsDialog, AFailedWriteIsReportedLeavesTheFileAsItWasAndKeepsTheDialogOpen) {
    // The 3000 semicolons make the rewrite larger than the 1000-byte limit below, so OK's write
    // fails part-way. The old file must still be whole afterwards.
    const std::string before = "[MAIN]\r\nSCENARIO=a.zns\r\n" + std::string(3000, ';') + "\r\n";
    WriteIni(before);
    TForm1& f = Open();
    f.Edit_SCRIPT->SetText("b.zns");
    {
        // The limit lasts only for this block, so the second OK click below writes freely.
        vesk::test::FileSizeLimit limit(1000);
        ClickAsUser(*f.Button_OK);
    }
    EXPECT_EQ(errors, 1);
    ASSERT_EQ(boxes.size(), 1u);
    // The error box names the settings file.
    EXPECT_NE(boxes[0].find("razezivi.ini"), std::string::npos) << boxes[0];
    EXPECT_TRUE(Widget(f)->isVisible());
    EXPECT_EQ(Ini(), before);

    ClickAsUser(*f.Button_OK);  // once the disk takes it, OK goes through
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(Widget(f)->isVisible());
    EXPECT_NE(Ini().find("SCENARIO=b.zns"), std::string::npos);
}

TEST_F(SettingsDialog, AMissingFolderOrAnUnreadableSettingsFileGivesDefaultsAndIsNeverOverwritten) {
    // The program folder does not exist. Reading gives the defaults, and OK reports one error
    // without creating the folder.
    vesk::SetProgramFolder(game / "gone");
    TForm1& f = Open();
    EXPECT_EQ(f.Edit_SCRIPT->Text(), "story.zns");
    ClickAsUser(*f.Button_OK);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(Widget(f)->isVisible());
    EXPECT_FALSE(std::filesystem::exists(game / "gone"));

    // A folder where the file should be cannot be read as settings: defaults, and OK refuses.
    vesk::SetProgramFolder(game.Path());
    // A folder stands where razezivi.ini should be. Reading it gives the defaults, OK brings the
    // error count to 2, and the folder's content is left untouched.
    game.MakeFolder("razezivi.ini");
    game.Write("razezivi.ini/keep", "x");
    TForm1& g = Open();
    EXPECT_TRUE(g.RadioButton_full->Checked());
    ClickAsUser(*g.Button_OK);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(game.Read("razezivi.ini/keep"), "x");
}

TEST_F(SettingsDialog, EndingValuesLongerThanTheirFieldsStayInTheFileWhole) {
    // The 600-byte BGM is longer than its field, while 511 bytes still fit, as KeptEndPic shows.
    // Both must be written back whole.
    const std::string longBgm(600, 'b');
    const std::string fits(511, 'p');
    WriteIni("[END]\r\nBGM=" + longBgm + "\r\nPIC=" + fits + "\r\n");
    TForm1& f = Open();
    EXPECT_EQ(std::string(f.KeptEndPic), fits);
    ClickAsUser(*f.Button_OK);
    const std::string ini = Ini();
    EXPECT_NE(ini.find("BGM=" + longBgm + "\r\n"), std::string::npos);
    EXPECT_NE(ini.find("PIC=" + fits + "\r\n"), std::string::npos);
    // The file had no SCENARIOSET, so OK adds it with the box's value, 0.
    EXPECT_NE(ini.find("SCENARIOSET=0"), std::string::npos);
}

}  // namespace
