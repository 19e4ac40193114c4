// The text and choice commands as the interpreter runs them, tick by tick.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "present/message_fixture.h"

namespace vesk::test {
namespace {

using TextCommands = TextTest;

TEST_F(TextCommands, ChoiceDirectlyBehindTextSharesItsTick) {
    // The choice runs in the same tick as the text before it.
    Load("[text]Which way?\n[sel]left\\nright\n[set]after=1\n");
    Tick();
    EXPECT_EQ(form->adv_mode, SelectWait);
    EXPECT_STREQ(form->MessageText, "Which way?");
    EXPECT_EQ(form->message_exist, 1);
    EXPECT_EQ(form->select_number, 2);
    // One row of 21 pixels is taken by the text, so the list starts below it.
    EXPECT_EQ(form->select_y, 348 + 21);
    EXPECT_EQ(Line(), 3) << "behind the sel line";
    EXPECT_TRUE(IconShown(kSelectIconColour));
}

// A choice block without items has nothing to choose: it ends as a choice of none and the
// script goes on, alone or behind a text.
TEST_F(TextCommands, AnEmptyChoiceBlockEndsAsAChoiceOfNone) {
    // The three scripts are an empty choice alone, one behind a text, and one followed by a blank
    // line.
    for (const char* script : {"[sel]\n[set]after=1\n", "[text]Which way?\n[sel]\n[set]after=1\n",
                               "[sel]\n\n[set]after=1\n"}) {
        SCOPED_TRACE(script);
        // SELECT is preset to 7, so seeing 0 proves the empty choice wrote it.
        CopyText(form->VariableValue("SELECT"), 256, "7");
        Load(script);
        Tick();
        EXPECT_EQ(form->adv_mode, Ready);
        EXPECT_EQ(form->select_number, 0);
        EXPECT_EQ(Var("SELECT"), "0");
        EXPECT_FALSE(IconShown(kSelectIconColour));
        // A few ticks are allowed because the text and the blank line may each cost one.
        for (int i = 0; i < 4 && Var("after") != "1"; ++i) Tick();
        EXPECT_EQ(Var("after"), "1");
        // after is cleared so the next script must set it again.
        CopyText(form->VariableValue("after"), 256, "");
    }
}

TEST_F(TextCommands, ContinuedTextBlockKeepsTheChoiceForLater) {
    Load("[text]Hello\n world\n[sel]a\\nb\n");
    Tick();
    EXPECT_EQ(form->adv_mode, TextWait);
    // The continuation line joins with its leading space and without the line break.
    EXPECT_STREQ(form->MessageText, "Hello world");
    EXPECT_EQ(Line(), 2);
    Key(Qt::Key_Return);
    EXPECT_EQ(form->adv_mode, Ready);
    Tick();  // the continuation line costs its tick
    EXPECT_EQ(form->adv_mode, Ready);
    Tick();
    EXPECT_EQ(form->adv_mode, SelectWait);
    EXPECT_EQ(form->select_y, 348) << "the text was closed, so the list starts at the window top";
}

TEST_F(TextCommands, IndentedCommandInsideTheBlockIsTextAndLaterACommand) {
    Load("[text]Hello\n [set]a=1\n[set]b=2\n");
    Tick();
    // The indented command is read as part of the text block.
    EXPECT_STREQ(form->MessageText, "Hello [set]a=1");
    ASSERT_EQ(form->adv_mode, TextWait);
    // a is still unset while its line serves only as text.
    EXPECT_EQ(Var("a"), "<none>");
    Key(Qt::Key_Space);
    Tick();
    EXPECT_EQ(Var("a"), "1") << "the continuation line runs as a command of its own";
    EXPECT_EQ(Var("b"), "<none>");
    Tick();
    EXPECT_EQ(Var("b"), "2");
}

TEST_F(TextCommands, ChoiceBehindALongTextComesWithItsFirstPage) {
    Load("[text]1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\n[sel]x\\ny\n");
    Tick();
    EXPECT_EQ(form->adv_mode, SelectWait);
    // Eight lines are more than six, so the first page comes with the choice and the text
    // continues.
    EXPECT_EQ(form->MessageContinues, 1);
    EXPECT_EQ(form->message_exist, 6);
}

TEST_F(TextCommands, VariablesAndEscapesAreSubstituted) {
    Load("#scene1\n[set]gold=42\n[text]You have $gold$ coins in %s.\\nBye\n");
    Ticks(3);
    // The tick count covers the label, the set and the text. %s becomes the current label scene1,
    // and \n becomes a real line break, making two lines.
    EXPECT_STREQ(form->MessageText, "You have 42 coins in scene1.\nBye");
    EXPECT_EQ(form->message_exist, 2);
}

TEST_F(TextCommands, TextWithoutWaitGoesOnWhileTheIconBlinks) {
    Load("[textnw]short\n[set]next=1\n");
    Tick();
    EXPECT_EQ(form->adv_mode, Ready);
    // textnw leaves the end icon blinking without waiting for input.
    EXPECT_EQ(form->wait_bmp, form->WaitIconEnd);
    EXPECT_NE(form->wait_mode, 0);
    Tick();
    EXPECT_EQ(Var("next"), "1");
    // A long one waits for its pages like "text", the last page in TextWait.
    Load("[textnw]1\\n2\\n3\\n4\\n5\\n6\\n7\n");
    // The mode is set to Ready so the second script runs on the next tick.
    form->adv_mode = Ready;
    Tick();
    EXPECT_EQ(form->adv_mode, PageWait);
    Key(Qt::Key_Space);
    EXPECT_EQ(form->adv_mode, TextWait);
}

TEST_F(TextCommands, MouseWaitStoresTheClick) {
    // Spaces around the comma are dropped from the names.
    Load("[mouse]mx , my\n[set]after=1\n");
    Tick();
    EXPECT_EQ(form->adv_mode, MouseWait);
    EXPECT_TRUE(IconShown(kMouseIconColour));
    EXPECT_EQ(Line(), 2);
    Click(100, 200);
    EXPECT_EQ(Var("mx"), "100");
    EXPECT_EQ(Var("my"), "200");
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(form->wait_mode, 0);
    EXPECT_FALSE(IconShown(kMouseIconColour));
    Tick();
    EXPECT_EQ(Var("after"), "1");
}

TEST_F(TextCommands, MouseBindingThatCannotHoldWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(TForm1&)> prepare;
        const char* script;
    } cases[] = {
        {"full table",
         [](TForm1& f) {
             // Every slot is given a name, so no slot is left for mx or my.
             for (int i = 0; i < kVariableCount; ++i) std::snprintf(f.VariableTable[i].name, 64, "v%d", i);
         },
         "[mouse]mx,my\n"},
        {"empty first name", [](TForm1&) {}, "[mouse],my\n"},
        {"empty second name", [](TForm1&) {}, "[mouse]mx,\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh game state.
        form->ResetGameState();
        form->adv_mode = Ready;
        c.prepare(*form);
        Load(c.script);
        Tick();
        ASSERT_EQ(form->adv_mode, MouseWait) << c.what;
        Click(10, 20);
        EXPECT_EQ(form->adv_mode, Ready) << c.what;
        // The wait still ends cleanly even though nothing could be stored.
        EXPECT_EQ(form->wait_mode, WaitIconOff) << c.what << ": no icon left on the screen";
        EXPECT_FALSE(IconShown(kMouseIconColour)) << c.what;
        // No slot may hold either clicked coordinate.
        for (const VariableSlot& slot : form->VariableTable) {
            EXPECT_STRNE(slot.value, "10") << c.what << " wrote into " << slot.name;
            EXPECT_STRNE(slot.value, "20") << c.what << " wrote into " << slot.name;
        }
    }
}

TEST_F(TextCommands, MouseBindingDoesNotFollowAReusedSlot) {
    Load("[mouse]mx,my\n");
    Tick();
    // The table is replaced (as a restored game does) and the slots now hold other variables.
    std::memset(form->VariableTable, 0, sizeof form->VariableTable);
    form->SetVariableNumber("gold", 5);
    form->SetVariableNumber("life", 3);
    Click(10, 20);
    // The click's values did not reach the variables now in the old slots.
    EXPECT_EQ(Var("gold"), "5");
    EXPECT_EQ(Var("life"), "3");
    EXPECT_EQ(form->adv_mode, Ready);
}

TEST_F(TextCommands, MouseWithoutCommaKeepsTheEarlierBinding) {
    // The second [mouse] has no comma, so it waits again and stores into the mx,my binding kept
    // from the first.
    Load("[mouse]mx,my\n[mouse]\n");
    Tick();
    Click(1, 2);
    Tick();
    EXPECT_EQ(form->adv_mode, MouseWait);
    Click(30, 40);
    EXPECT_EQ(Var("mx"), "30");
    EXPECT_EQ(Var("my"), "40");
}

TEST_F(TextCommands, LongTextBlockIsCutAtACharacter) {
    std::string line = "[text]";
    // 1500 two-byte characters make 3000 bytes, more than MessageText can hold.
    for (int i = 0; i < 1500; ++i) line += "\x82\xA0";
    line += "\n";
    Load(line);
    Tick();
    const size_t n = std::strlen(form->MessageText);
    EXPECT_LE(n, sizeof form->MessageText - 1);
    EXPECT_EQ(n % 2, 0u) << "no half character at the end";
}

}  // namespace
}  // namespace vesk::test
