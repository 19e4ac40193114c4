// ResetGameState on the real engine window: what a new game starts from, and what it keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/engine_form.h"

namespace {

// Fixture for ResetGameState tests: gtest plus EngineForm, which supplies form, folder-free
// helpers such as StoreText and the engine window the tests change directly.
class ResetTest : public ::testing::Test, public vesk::test::EngineForm {
protected:
    // With the timer off, no tick can run a step or touch the form between the test's own calls,
    // so each test sees only what ResetGameState did.
    void SetUp() override { form->Timer1->SetEnabled(false); }
    // Every field the reset touches, and many it must leave alone, away from their start values.
    void DirtyEveryField() {
        TForm1& f = *form;
        f.SavePermission = SaveNotOffered;
        f.MouseVarX = 3;
        f.MouseVarY = 4;
        f.soundfadetime = 9;
        f.MusicFadeDirection = 1;
        f.MusicFadeCounter = 40;
        StoreText(f.QueuedMusic, "bgm\\next.mid");
        f.StartTime = 1;
        f.UntilMark = 2;
        f.WaitRemaining = 3;
        f.BGMLOOP = f.WAVLOOP = 1;
        f.TypingSkip = TypingRunning;
        f.MessageContinues = 1;
        // Each of the five text buffers gets a non-empty value, so the empty-string checks after
        // the reset prove it cleared them.
        for (char* t : {f.scene, f.picture, f.bgm, f.wav, f.chara}) std::strcpy(t, "#x");
        f.FRAME = f.skip_mode = f.select_number = f.select_now = f.wait_mode = 1;
        f.CharaCount = f.message_exist = f.SelectLinesDrawn = 2;
        f.CharaCenterX[0] = f.CharaCenterX[1] = f.CharaCenterX[2] = 320;
        f.textcolor = f.bgtextcolor = f.selectcolor = f.selectbackcolor = f.selecttextcolor = 0x123456;
        f.graphicbrushcolor = f.graphicpencolor = 0x123456;
        // The built-ins SELECT, MUSIC and TIME are set with an ordinary variable, to show the
        // reset empties the whole table and not only user variables.
        f.SetVariableNumber("SELECT", 2);
        f.SetVariableNumber("MUSIC", 1);
        f.SetVariableNumber("TIME", 7);
        f.SetVariableNumber("n", 5);
        // Left alone by the reset.
        f.adv_mode = SelectWait;
        StoreText(f.JumpRequest, "#MENU");
        f.WindowRequest = WindowLoad;
        StoreText(f.script, "story.zns");
        f.NormalVolume = 80;
        f.TELOWAIT = 30;
        StoreText(f.EndingSound, "se\\end.wav");
        StoreText(f.EndingPicture, "end.bmp");
        StoreText(f.MessageText, "message");
        StoreText(f.select_text, "a\nb");
        f.select_x = 40;
        f.select_y = 200;
        f.SCREEN_FULL = 1;
        f.DebugMonitorState = MonitorOpen;
        f.DialogRequest = DialogQuit;
        StoreText(f.RequestFileName, "save1.znd");
        StoreText(f.AskAnswer, "answer");
        StoreText(f.MAIN_SCENARIO, "first.zns");
    }
};

// Every field set by DirtyEveryField before the comment is checked against its new-game value;
// sums of several fields stand for "all of them are 0".
TEST_F(ResetTest, StartValuesForANewGame) {
    DirtyEveryField();
    form->ResetGameState();
    const TForm1& f = *form;
    EXPECT_EQ(f.SavePermission, SaveOffered);
    EXPECT_EQ(f.MouseVarX, -1);
    EXPECT_EQ(f.MouseVarY, -1);
    EXPECT_EQ(f.soundfadetime, 2000);
    EXPECT_EQ(f.MusicFadeDirection, 0) << "a running fade-out goes on as a fade-in";
    EXPECT_EQ(f.MusicFadeCounter, 40) << "the fade itself is not stopped";
    EXPECT_STREQ(f.QueuedMusic, "");
    EXPECT_EQ(f.StartTime, 0u);
    EXPECT_EQ(f.UntilMark, 0);
    EXPECT_EQ(f.WaitRemaining, 0);
    EXPECT_EQ(f.BGMLOOP + f.WAVLOOP + f.TypingSkip + f.MessageContinues, 0);
    for (const char* t : {f.scene, f.picture, f.bgm, f.wav, f.chara}) EXPECT_STREQ(t, "");
    EXPECT_EQ(f.FRAME + f.skip_mode + f.select_number + f.select_now + f.wait_mode, 0);
    EXPECT_EQ(f.CharaCount + f.message_exist + f.SelectLinesDrawn, 0);
    EXPECT_EQ(f.CharaCenterX[0] + f.CharaCenterX[1] + f.CharaCenterX[2], 0);
    // Colours pack one byte per channel, low byte first, so 255 + 255*256 + 255*65536 is 0xFFFFFF;
    // the later values differ only in which of the three bytes are 255.
    EXPECT_EQ(f.textcolor, 255 + 255 * 256 + 255 * 65536);
    EXPECT_EQ(f.bgtextcolor, 0);
    EXPECT_EQ(f.selectcolor, 255 * 256 + 255 * 65536);
    EXPECT_EQ(f.selectbackcolor, 255 * 65536);
    EXPECT_EQ(f.selecttextcolor, 255 + 255 * 256);
    EXPECT_EQ(f.graphicbrushcolor, 255 * 65536);
    EXPECT_EQ(f.graphicpencolor, 255 * 256);
    // ASSERT stops at the first slot that still has a name or value, so one leftover variable
    // gives one failure, not one per slot.
    for (const VariableSlot& s : f.VariableTable) {
        ASSERT_EQ(s.name[0], 0) << "the built-ins SELECT, MUSIC and TIME go too";
        ASSERT_EQ(s.value[0], 0);
    }
}

// The fields after the comment in DirtyEveryField must survive the reset unchanged: run state,
// pending requests, settings and texts handed between parts of the engine.
TEST_F(ResetTest, KeepsRunStateSettingsAndHandOverFields) {
    DirtyEveryField();
    form->ResetGameState();
    const TForm1& f = *form;
    EXPECT_EQ(f.adv_mode, SelectWait) << "the caller sets the run state itself";
    EXPECT_STREQ(f.JumpRequest, "#MENU");
    EXPECT_EQ(f.WindowRequest, WindowLoad);
    EXPECT_STREQ(f.script, "story.zns");
    EXPECT_EQ(f.NormalVolume, 80);
    EXPECT_EQ(f.TELOWAIT, 30);
    EXPECT_STREQ(f.EndingSound, "se\\end.wav");
    EXPECT_STREQ(f.EndingPicture, "end.bmp");
    EXPECT_STREQ(f.MessageText, "message");
    EXPECT_STREQ(f.select_text, "a\nb");
    EXPECT_EQ(f.select_x, 40);
    EXPECT_EQ(f.select_y, 200);
    EXPECT_EQ(f.SCREEN_FULL, 1);
    EXPECT_EQ(f.DebugMonitorState, MonitorOpen);
    EXPECT_EQ(f.DialogRequest, DialogQuit);
    EXPECT_STREQ(f.RequestFileName, "save1.znd");
    EXPECT_STREQ(f.AskAnswer, "answer");
    EXPECT_STREQ(f.MAIN_SCENARIO, "first.zns");
}

// Reading TIME on the emptied table creates MUSIC and then TIME in slots 0 and 1, and TIME yields
// kClockStart; SELECT reads as 0 after the reset cleared its 2.
TEST_F(ResetTest, TheBuiltInsComeBackOnFirstUse) {
    DirtyEveryField();
    form->ResetGameState();
    EXPECT_EQ(form->EvaluateExpression("TIME"), static_cast<int>(kClockStart));
    EXPECT_STREQ(form->VariableTable[0].name, "MUSIC");
    EXPECT_STREQ(form->VariableTable[1].name, "TIME");
    EXPECT_EQ(form->GetVariableNumber("SELECT"), 0);
}

// Each call of draws resets the game and records eight RND(1000) results as text such as
// "a,b,c,...," so two runs compare as one string.
TEST_F(ResetTest, ResetsInTheSameSecondSeedTheSameSequence) {
    auto draws = [this] {
        form->ResetGameState();
        std::string seq;
        for (int i = 0; i < 8; ++i) seq += std::to_string(form->EvaluateExpression("RND(1000)")) + ",";
        return seq;
    };
    // The seed is the calendar second; a run that crosses a second boundary just tries again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        int64_t before = vesk::clock::CalendarSeconds();
        std::string first = draws(), second = draws();
        // If the calendar second moved, the two resets may have seeded differently, so this
        // attempt proves nothing and the loop tries again, at most five times before skipping.
        if (vesk::clock::CalendarSeconds() != before) continue;
        EXPECT_EQ(first, second);
        return;
    }
    GTEST_SKIP() << "the calendar second changed during every attempt";
}

}  // namespace
