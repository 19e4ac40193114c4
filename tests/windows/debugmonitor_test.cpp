/*
 * Tests the engine's debug monitor: first its pure text helpers, then its window, driven by
 * explicit Timer1Timer calls on an engine form whose timer is stopped. A tick turns
 * MonitorRequested into MonitorOpen, and a later tick turns MonitorToClose into MonitorNone;
 * between the two, Form_DEBUG and DebugMonitorWindow point at the open window. While the window is
 * open it refreshes its labels and its variable grid from the form on its own 200 ms timer, which
 * the tests fire by advancing the clock. Its encoder writes the loaded scenario to a file that
 * LoadScenario reads back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "engine/windows/debugmonitor.h"
#include "platform/base/atomicfile.h"
#include "platform/base/files.h"
#include "platform/base/sjis.h"
#include "shared/letterpair.h"
#include "shared/resolvepath.h"
#include "platform/testsupport/widgets.h"
#include "support/engine_form.h"

using vesk::testsupport::Widget;

using namespace vesk::debugmonitor;
using vesk::test::EngineForm;
using vesk::test::TempFolder;

namespace {

std::string Sjis(const char* utf8) { return vesk::Utf8ToSjis(utf8); }

// The idle text is the label followed by ten ideographic spaces (U+3000), each converted to
// Shift-JIS.
std::string IdleWaitText() {
    std::string text = Sjis("待機状態");
    for (int i = 0; i < 10; ++i) text += Sjis("\u3000");
    return text;
}

TEST(DebugMonitorTexts, ScriptExcerptEndsBeforeTheNextCommandLine) {
    struct Case {
        const char* what;
        std::string script;
        size_t pos;
        std::string want;
    };
    const Case cases[] = {
        {"up to the next command", "[text]\nhello\nworld\n[end]\n", 0, "[text]\nhello\nworld"},
        {"from the position", "#A\n[text]\nhi\n[end]\n", 3, "[text]\nhi"},
        {"comment when no command follows", "[text]\nhi\n//note\nmore\n", 0, "[text]\nhi"},
        {"a command wins over an earlier comment", "a\n//c\nb\n[x]\n", 0, "a\n//c\nb"},
        {"nothing behind", "[end]", 0, "[end]"},
        {"no position", "[end]\n", kNoPosition, ""},
        {"position at the end", "[end]\n", 6, ""},
    };
    // The excerpt starts at the position and stops before the next line that opens with a
    // bracketed command or, only when none follows, with a comment; no position, or one at the
    // end, gives an empty text.
    for (const Case& c : cases) EXPECT_EQ(ScriptExcerpt(c.script, c.pos), c.want) << c.what;

    const std::string longText = std::string(2000, 'a') + "\n[end]\n";
    // 2000 characters with no line break are cut to 1023.
    EXPECT_EQ(ScriptExcerpt(longText, 0), std::string(1023, 'a'));
}

TEST(DebugMonitorTexts, BareFileNameAndWaitState) {
    // Only the part after the last backslash or drive colon is kept; a trailing backslash leaves
    // nothing.
    EXPECT_EQ(BareFileName("pic\\bg\\room.bmp"), "room.bmp");
    EXPECT_EQ(BareFileName("D:room.bmp"), "room.bmp");
    EXPECT_EQ(BareFileName("room.bmp"), "room.bmp");
    EXPECT_EQ(BareFileName("pic\\"), "");

    // Both numbers are right-aligned in eight columns, so 1500 becomes four spaces and four
    // digits.
    EXPECT_EQ(WaitStateText(1500, 3000), Sjis("待機：") + "    1500 /    3000");
    // Zero or negative remaining time shows the idle text, whatever the mark.
    EXPECT_EQ(WaitStateText(0, 3000), IdleWaitText());
    EXPECT_EQ(WaitStateText(-5, 0), IdleWaitText());
}

TEST(DebugMonitorTexts, EncodedFileHasOneLetterLinePerScriptLine) {
    using vesk::EncodeLetterPairs;
    // The marker X comes first; each script line, its LF included, is encoded on its own and
    // followed by CRLF, so an empty script gives the marker alone.
    EXPECT_EQ(EncodedScenarioFile(""), "X");
    EXPECT_EQ(EncodedScenarioFile("#A\n\n[end]\n"), "X" + EncodeLetterPairs("#A\n") + "\r\n" + EncodeLetterPairs("\n") +
                                                        "\r\n" + EncodeLetterPairs("[end]\n") + "\r\n");
    // A last line without its LF gets one.
    EXPECT_EQ(EncodedScenarioFile("[end]"), "X" + EncodeLetterPairs("[end]\n") + "\r\n");
}

class DebugMonitorTest : public ::testing::Test, public EngineForm {
protected:
    // With the form's timer off, ticks happen only when a test calls Timer1Timer.
    void SetUp() override { form->Timer1->SetEnabled(false); }
    // Frees any monitor a test left open, so the next test starts without one.
    void TearDown() override { form->FreeDebugMonitor(); }

    void OpenByTick() {
        form->DebugMonitorState = MonitorRequested;
        form->Timer1Timer();
        ASSERT_NE(Form_DEBUG, nullptr);
    }
    // The monitor's own 200 ms timer.
    void RunRefresh() {
        // Advancing by the monitor's interval lets its timer fire once during ProcessMessages.
        vesk::clock::Advance(200);
        Application->ProcessMessages();
    }
    std::string ScriptBufferText() const { return form->ScriptText(); }
};

TEST_F(DebugMonitorTest, TickOpensTheMonitorAtItsPlaceAndClosesItAtStateThree) {
    form->DEBUG_X = 140;
    form->DEBUG_Y = 75;
    OpenByTick();
    EXPECT_EQ(form->DebugMonitorState, MonitorOpen);
    EXPECT_EQ(form->DebugMonitorWindow, Form_DEBUG);
    EXPECT_TRUE(Widget(*Form_DEBUG)->isVisible());
    EXPECT_FALSE(Widget(*Form_DEBUG)->isModal());
    EXPECT_EQ(Widget(*Form_DEBUG)->x(), 140);
    EXPECT_EQ(Widget(*Form_DEBUG)->y(), 75);
    EXPECT_EQ(Widget(*Form_DEBUG)->windowTitle(), "Form_DEBUG");
    EXPECT_EQ(Form_DEBUG->Button_ENCODE->Caption(), Sjis("暗号化"));
    EXPECT_EQ(Form_DEBUG->Edit_ENCODE->Text(), Sjis("暗号化スクリプトファイル名"));
    EXPECT_EQ(Form_DEBUG->Label6->Caption(), Sjis("現在読みこまれているシナリオを暗号化して出力します。"));
    EXPECT_EQ(Form_DEBUG->Timer1->Interval(), 200u);

    // Further ticks leave the open monitor alone.
    TForm_DEBUG* monitor = Form_DEBUG;
    form->Timer1Timer();
    // A tick while the window is open neither reopens it nor replaces it.
    EXPECT_EQ(Form_DEBUG, monitor);

    form->DebugMonitorState = MonitorToClose;
    form->Timer1Timer();
    EXPECT_EQ(form->DebugMonitorState, MonitorNone);
    EXPECT_EQ(Form_DEBUG, nullptr);
    EXPECT_EQ(form->DebugMonitorWindow, nullptr);
}

TEST_F(DebugMonitorTest, RefreshShowsTheEngineState) {
    OpenByTick();
    StoreText(form->script, "scenario\\main.zns");
    StoreText(form->scene, "#ROOM");
    StoreText(form->picture, "pic\\room.bmp");
    StoreText(form->chara, "girl.bmp");
    StoreText(form->bgm, "bgm\\theme.mid");
    StoreText(form->wav, "se\\door.wav");
    form->BGMLOOP = 1;
    form->WAVLOOP = 0;
    form->SavePermission = SaveNotOffered;
    form->WaitRemaining = 1500;
    form->UntilMark = 3000;
    const std::string script = "#ROOM\n[text]\nline\n[end]\n";
    form->ScriptBuffer.assign(script.begin(), script.end());
    form->ScriptBuffer.push_back(0);
    // Position 6 lies just past "#ROOM\n", so the excerpt starts at "[text]" and stops before
    // "[end]".
    form->ScriptPos = 6;
    form->TickTime = 4321;

    RunRefresh();
    TForm_DEBUG& m = *Form_DEBUG;
    EXPECT_EQ(m.Label_TIME->Caption(), "    4321");
    EXPECT_EQ(m.Label_UNTIL->Caption(), Sjis("待機：") + "    1500 /    3000");
    EXPECT_EQ(m.Label_SAVE->Caption(), Sjis("セーブ禁止"));
    EXPECT_EQ(m.Label_SENARIO->Caption(), "#ROOM");
    EXPECT_EQ(m.Label_SCRIPT->Caption(), "[text]\nline");
    EXPECT_EQ(m.Label_PICTURE->Caption(), "room.bmp");
    EXPECT_EQ(m.Label_CHARA->Caption(), "girl.bmp");
    // CharaCount is still zero here, shown in parentheses with a trailing space.
    EXPECT_EQ(m.Label_EXIST->Caption(), "(0) ");
    EXPECT_EQ(m.Label_BGM->Caption(), "theme.mid");
    EXPECT_EQ(m.Label_BGMLOOP->Caption(), "LOOP ON ");
    EXPECT_EQ(m.Label_WAV->Caption(), "door.wav");
    EXPECT_EQ(m.Label_WAVLOOP->Caption(), "LOOP OFF");
    EXPECT_EQ(m.Label_SCRIPTFILE->Caption(), "main.zns");

    form->WaitRemaining = 0;
    form->SavePermission = SaveOfferedOnce;
    form->CharaCount = 2;
    form->ScriptPos = kNoPosition;  // the script text stays as last shown
    RunRefresh();
    EXPECT_EQ(m.Label_UNTIL->Caption(), IdleWaitText());
    EXPECT_EQ(m.Label_SAVE->Caption(), Sjis("セーブ可能"));
    EXPECT_EQ(m.Label_EXIST->Caption(), "(2) ");
    EXPECT_EQ(m.Label_SCRIPT->Caption(), "[text]\nline");
}

TEST_F(DebugMonitorTest, GridListsTheVariablesInSlotOrder) {
    OpenByTick();
    RunRefresh();
    TStringGrid& grid = *Form_DEBUG->StringGrid1;
    ASSERT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.ColWidth(0), 64);
    EXPECT_EQ(grid.ColWidth(1), 104);
    EXPECT_EQ(grid.ColWidth(2), 156);
    // With no variables the grid keeps its header row and one empty row.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), Sjis("変数名"));
    EXPECT_EQ(grid.Cell(1, 0), Sjis("内容"));
    EXPECT_EQ(grid.Cell(2, 0), Sjis("変更"));
    EXPECT_EQ(grid.Cell(0, 1), "");

    form->SetVariableNumber("A", 1);
    form->SetVariableNumber("B", 22);
    form->SetVariableNumber("C", -3);
    RunRefresh();
    // Three variables give the header plus three rows; the change column stays empty.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cell(0, 1), "A");
    EXPECT_EQ(grid.Cell(1, 1), "1");
    EXPECT_EQ(grid.Cell(0, 3), "C");
    EXPECT_EQ(grid.Cell(1, 3), "-3");
    EXPECT_EQ(grid.Cell(2, 2), "");

    // A slot freed in the middle: the others close up, still in slot order.
    form->VariableTable[form->FindVariableSlot("B")].name[0] = 0;
    RunRefresh();
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(0, 2), "C");

    // After a reset no variable exists: the header and one empty row, nothing of the old ones.
    form->ResetGameState();
    RunRefresh();
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), Sjis("変数名"));
    for (int col = 0; col < 3; ++col) EXPECT_EQ(grid.Cell(col, 1), "") << "column " << col;
}

TEST_F(DebugMonitorTest, EncoderWritesAFileThatLoadsAsTheSameScript) {
    const std::string longLine(3000, 'b');  // longer than a fixed line buffer would hold
    // An empty line, double-byte text and the long line, each of which must survive the round
    // trip.
    const std::string script = "#START\n\n[text]\n\x82\xb1\x82\xf1\n" + longLine + "\n[end]";
    Write("plain.txt", script);
    // LoadScenario returns 0 when it succeeds.
    ASSERT_EQ(form->LoadScenario("plain.txt"), 0);
    ASSERT_EQ(ScriptBufferText(), script);
    OpenByTick();

    Form_DEBUG->Edit_ENCODE->SetText("story");
    Form_DEBUG->Button_ENCODE->Click();
    const std::string file = Read("story.zns");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file[0], 'X');

    ASSERT_EQ(form->LoadScenario("story.zns"), 0);
    // The last line had no LF, so the encoder added one.
    EXPECT_EQ(ScriptBufferText(), script + "\n");
    // An encoded scenario switches the monitor off at the next tick.
    EXPECT_EQ(form->DebugMonitorState, MonitorToClose);
    form->Timer1Timer();
    EXPECT_EQ(Form_DEBUG, nullptr);
}

TEST_F(DebugMonitorTest, EncoderAlwaysAppendsTheExtension) {
    OpenByTick();
    Form_DEBUG->Edit_ENCODE->SetText("story.zns");
    Form_DEBUG->Button_ENCODE->Click();
    // The extension is added even when the name already ends with it; with no scenario loaded the
    // file holds the marker alone.
    EXPECT_EQ(Read("story.zns.zns"), "X");  // no script loaded: the marker alone

    TempFolder other;
    // A full path is used as given, so the file lands in the other folder while the earlier one
    // stays unchanged.
    Form_DEBUG->Edit_ENCODE->SetText(other.Path() + "a");
    Form_DEBUG->Button_ENCODE->Click();
    EXPECT_EQ(Read("story.zns.zns"), "X");
    std::string bytes;
    EXPECT_TRUE(vesk::ReadWholeFile(other / "a.zns", bytes));
    EXPECT_EQ(bytes, "X");

    // A folder that does not exist: nothing is written and nothing is shown.
    Form_DEBUG->Edit_ENCODE->SetText("missing\\b");
    Form_DEBUG->Button_ENCODE->Click();
    EXPECT_FALSE(vesk::ReadWholeFile(folder / "missing/b.zns", bytes));
}

TEST_F(DebugMonitorTest, ExitWritesTheMonitorsPositionAndFreesIt) {
    // DEBUG=1 makes ReadSettings request the monitor, and DEBUG_X and DEBUG_Y give its place.
    Write("razezivi.ini", "[SYSTEM]\r\nDEBUG=1\r\nDEBUG_X=120\r\nDEBUG_Y=90\r\n");
    form->ReadSettings();
    ASSERT_EQ(form->DebugMonitorState, MonitorRequested);
    form->Timer1Timer();
    ASSERT_NE(Form_DEBUG, nullptr);
    EXPECT_EQ(Widget(*Form_DEBUG)->x(), 120);
    EXPECT_EQ(Widget(*Form_DEBUG)->y(), 90);
    Form_DEBUG->SetPosition(300, 40);  // moved by the user

    // FormDestroy writes the monitor's current place, not the one read at the start, and frees the
    // window.
    form->FormDestroy();
    EXPECT_EQ(Form_DEBUG, nullptr);
    EXPECT_EQ(form->DebugMonitorWindow, nullptr);
    const std::string ini = Read("razezivi.ini");
    EXPECT_NE(ini.find("DEBUG_X=300\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DEBUG_Y=40\r\n"), std::string::npos) << ini;
}

TEST_F(DebugMonitorTest, FreeingTheMainWindowTakesTheMonitorWithIt) {
    OpenByTick();
    // Freeing the main form also frees the monitor and clears Form_DEBUG.
    form.reset();
    EXPECT_EQ(Form_DEBUG, nullptr);
    // Gives the fixture a form again, since TearDown calls through it.
    NewForm();
}

}  // namespace
