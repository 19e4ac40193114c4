// The 50 ms tick: one line per tick on the real timer, jumps, the "#MENU" reset and the blink.
#include <gtest/gtest.h>

#include <string>

#include "present/message_fixture.h"

namespace vesk::test {
namespace {

using MainLoop = TextTest;

TEST_F(MainLoop, EveryLineCostsOneTick) {
    // Comments, empty lines, label lines and unknown commands all take their tick.
    std::string script;
    const char* kinds[] = {"// comment\n", "\n", "#LABEL\n", "[Set]a=1\n", "plain text\n"};
    const int lines = 40;
    for (int i = 0; i < lines; ++i) script += kinds[i % 5];
    script += "[set]done=1\n";
    Load(script);
    const uint32_t start = timeGetTime();
    form->Timer1->SetEnabled(true);
    while (Var("done") != "1" && timeGetTime() - start < 10000) Application->ProcessMessagesAndIdle(1);
    form->Timer1->SetEnabled(false);
    EXPECT_EQ(timeGetTime() - start, static_cast<uint32_t>((lines + 1) * 50) + 1);
}

TEST_F(MainLoop, NoStepWhileWaiting) {
    Load("[set]a=1\n");
    for (int mode : {PageWait, TextWait, SelectWait, Busy, MouseWait}) {
        form->adv_mode = mode;
        Tick();
        EXPECT_EQ(form->ScriptPos, 0u) << mode;
        EXPECT_EQ(form->adv_mode, mode);
    }
    // Without a scenario nothing runs, and a jump finds nothing.
    form->ScriptBuffer.clear();
    form->adv_mode = Ready;
    StoreText(form->JumpRequest, "#X");
    Tick();
    EXPECT_STREQ(form->JumpRequest, "");
}

TEST_F(MainLoop, JumpIsCarriedOutInTheSameTick) {
    Load("[go]#THERE\n[set]skipped=1\n#THERE\n[set]here=1\n");
    Tick();
    EXPECT_EQ(Line(), 3);
    EXPECT_STREQ(form->JumpRequest, "");
    Ticks(2);
    EXPECT_EQ(Var("here"), "1");
    EXPECT_EQ(Var("skipped"), "<none>");
    // A label that does not exist: the line after the jump runs next.
    Load("[go]#NOWHERE\n[set]next=1\n");
    Tick();
    EXPECT_EQ(Line(), 2);
}

TEST_F(MainLoop, TickAfterAQuitDoesNothingMore) {
    Load("[set]a=1\n#THERE\n");
    StoreText(form->JumpRequest, "#THERE");
    form->WindowRequest = WindowLoad;
    Application->Terminate();
    Tick();
    Application->ResetTerminated();
    EXPECT_EQ(Var("a"), "<none>");
    EXPECT_EQ(form->ScriptPos, 0u);
    EXPECT_STREQ(form->JumpRequest, "#THERE");
    EXPECT_EQ(form->WindowRequest, WindowLoad);
}

TEST_F(MainLoop, MenuJumpResetsTheScreen) {
    Load("[text]waiting\n#MENU\n[set]menu=1\n");
    Tick();
    ASSERT_EQ(form->adv_mode, TextWait);
    form->CharaCount = 2;
    StoreText(form->chara, "girl.bmp");
    // As the F1 key asks for it, in any run state.
    StoreText(form->JumpRequest, "#MENU");
    Tick();
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(form->CharaCount, 0);
    EXPECT_STREQ(form->chara, "");
    EXPECT_EQ(form->wait_mode, 0);
    EXPECT_EQ(form->message_exist, 0);
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(CountColour(Back(), Rect(0, 0, 640, 480), clWhite), 640 * 480);
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), Area(Back(), 0, 0, 640, 480));
    Ticks(2);
    EXPECT_EQ(Var("menu"), "1");
}

TEST_F(MainLoop, FailedMenuResetIsReportedOnceAndStillJumps) {
    // A damaged frame picture: the reset raises an error, which must not come back at every tick
    // (each one would open another error box inside the one before).
    folder.Write("frame/frame2.bmp", "BM damaged");
    Load("[text]waiting\n[set]x=1\n#MENU\n[set]menu=1\n");
    Tick();
    ASSERT_EQ(form->adv_mode, TextWait);
    StoreText(form->JumpRequest, "#MENU");
    // Through the timer's own handler, which shows the error and abandons the tick.
    form->Timer1->OnTimer();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_STREQ(form->JumpRequest, "");
    EXPECT_EQ(Line(), 3) << "the jump is carried out all the same";
    for (int i = 0; i < 3; ++i) form->Timer1->OnTimer();
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(MainLoop, MenuLabelInOtherCaseIsAnOrdinaryJump) {
    Load("[go]#menu\n#menu\n");
    const std::string screen = Area(Screen(), 0, 0, 640, 480);
    Tick();
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), screen);
}

TEST_F(MainLoop, IconBlinksInHalfPeriods) {
    struct Case {
        int interval;
        const char* pattern;  // at 0, 250, 500, ... ms after it was shown: '#' shown, '.' hidden
    } cases[] = {
        {500, "##..##..##"},
        {1000, "####....##"},
        {0, "##########"},   // no blink instead of a division by zero
        {-1, "##########"},  // a huge unsigned interval
    };
    for (const Case& c : cases) {
        form->MESSAGE_INTERVAL = c.interval;
        form->wait_bmp = form->WaitIconNext;
        form->ShowWaitIcon();
        std::string seen;
        for (int i = 0; i < 10; ++i) {
            form->Timer1Timer();
            seen += IconShown(kNextIconColour) ? '#' : '.';
            vesk::clock::Advance(250);
        }
        EXPECT_EQ(seen, c.pattern) << c.interval;
        form->HideWaitIcon();
    }
}

TEST_F(MainLoop, BlinkSurvivesTheClockWrap) {
    vesk::clock::UseVirtualClock(true, 0xFFFFFF00u);
    form->MESSAGE_INTERVAL = 500;
    form->wait_bmp = form->WaitIconNext;
    form->ShowWaitIcon();
    std::string seen;
    for (int i = 0; i < 6; ++i) {
        form->Timer1Timer();
        seen += IconShown(kNextIconColour) ? '#' : '.';
        vesk::clock::Advance(250);
    }
    EXPECT_EQ(seen, "##..##");
}

}  // namespace
}  // namespace vesk::test
