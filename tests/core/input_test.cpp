// Advancing and choosing through the real handlers, with key and mouse events as Qt delivers them.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/dialogs.h"
#include "present/message_fixture.h"

namespace vesk::test {
namespace {

// A question whose answer jumps to one of two labels.
const char kChoiceScript[] =
    "#START\n"
    "[text]Left or right?\n"
    "[sel]left\\nright\n"
    "[if]SELECT=1[go]#LEFT\n"
    "[go]#RIGHT\n"
    "#LEFT\n"
    "[set]went=1\n"
    "[go]#END\n"
    "#RIGHT\n"
    "[set]went=2\n"
    "#END\n";

// Brings kChoiceScript to its open list and afterwards runs it on, so each test only supplies the
// input in between.
class Input : public TextTest {
protected:
    // Runs the script until it waits or has run n ticks.
    void RunUntilWait(int n = 40) {
        // Stops once the mode leaves Ready or ScriptPos reaches the terminating zero, so it never
        // ticks past the script's end.
        for (int i = 0; i < n && form->adv_mode == Ready && form->ScriptBuffer[form->ScriptPos] != 0; ++i) Tick();
    }
    // The middle of an item's row in the list.
    int ItemY(int item) { return form->select_y + (item - 1) * 21 + 10; }
    void AtChoice() {
        Load(kChoiceScript);
        RunUntilWait();
        ASSERT_EQ(form->adv_mode, SelectWait);
        // The list's top lies one 21-pixel row below y = 348, at 369.
        ASSERT_EQ(form->select_y, 348 + 21);
    }
    std::string Outcome() {
        RunUntilWait();
        return Var("went");
    }
};

TEST_F(Input, KeysMoveTheHighlightAndChoose) {
    AtChoice();
    Key(Qt::Key_Return);
    // select_now 0 means no item is highlighted; Up from there stays at 0 instead of wrapping to
    // the last item.
    EXPECT_EQ(form->adv_mode, SelectWait) << "nothing highlighted: Enter does nothing";
    Key(Qt::Key_Up);
    EXPECT_EQ(form->select_now, 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(form->select_now, 1);
    Key(Qt::Key_Down);
    EXPECT_EQ(form->select_now, 2);
    Key(Qt::Key_Down);
    EXPECT_EQ(form->select_now, 2) << "Down stops at the last item";
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(form->select_now, 1) << "Up stops at the first item";
    Key(Qt::Key_Space);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(Var("SELECT"), "1");
    EXPECT_EQ(Outcome(), "1");
}

TEST_F(Input, PointerHighlightsAndClickChooses) {
    AtChoice();
    MoveMouse(100, ItemY(2));
    EXPECT_EQ(form->select_now, 2);
    // A move within the same row must not redraw anything, so the whole 640x480 screen is compared
    // before and after it.
    const std::string highlighted = Area(Screen(), 0, 0, 640, 480);
    MoveMouse(140, ItemY(2) + 5);
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), highlighted);
    Click(140, ItemY(2));
    EXPECT_EQ(Var("SELECT"), "2");
    EXPECT_EQ(Outcome(), "2");
}

TEST_F(Input, ClickWithoutMovingChoosesTheItemUnderThePointer) {
    AtChoice();
    // There is no MoveMouse first, so the click itself has to find the row under the pointer and
    // highlight it.
    Click(100, ItemY(1));
    EXPECT_EQ(Var("SELECT"), "1");
    EXPECT_EQ(form->select_now, 1);
    EXPECT_EQ(Outcome(), "1");
}

TEST_F(Input, ClickBesideTheListChoosesNothing) {
    AtChoice();
    const int top = form->select_y;
    // Each point lies on or just past a boundary: x = select_x, y = top, y = top + 42 (two rows of
    // 21) and x = 642 beyond the 640-pixel width are all outside.
    struct Point {
        int x, y;
    } outside[] = {
        {form->select_x, ItemY(1)},  // on the left edge
        {100, top},                  // on the top line
        {100, top + 42},             // just below the last item
        {642, ItemY(1)},             // at the right edge of the window
        {10, 10},
    };
    for (const Point& p : outside) {
        MoveMouse(p.x, p.y);
        Click(p.x, p.y);
        EXPECT_EQ(form->adv_mode, SelectWait) << p.x << "," << p.y;
        EXPECT_EQ(form->select_now, 0) << p.x << "," << p.y;
    }
    // One pixel inside the top-left corner is already item 1, so the list begins just past the
    // select_x and top lines.
    Click(form->select_x + 1, top + 1);
    EXPECT_EQ(Var("SELECT"), "1");
}

TEST_F(Input, PagesTurnAndTheTextClosesByKeyAndClick) {
    const std::string before = Area(Screen(), 0, 0, 640, 480);
    // Seven lines are more than one page holds, so the first tick stops at PageWait; Enter turns
    // the page and the click then closes the text.
    Load("[text]1\\n2\\n3\\n4\\n5\\n6\\n7\n[text]again\n");
    Tick();
    EXPECT_EQ(form->adv_mode, PageWait);
    Key(Qt::Key_Enter);
    EXPECT_EQ(form->adv_mode, TextWait);
    Click(300, 100);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), before);
    Tick();
    EXPECT_EQ(form->adv_mode, TextWait);
    Click(300, 100);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), before);
}

TEST_F(Input, SkipModeJumpsToTheNextLabel) {
    Load("[skip]\n[text]skipped text\n[set]a=1\n#NEXT\n[set]b=2\n");
    Ticks(2);
    ASSERT_EQ(form->adv_mode, TextWait);
    Key(Qt::Key_Return);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(Line(), 4);
    Tick();
    EXPECT_EQ(form->skip_mode, 0) << "the label line ends skip mode";
    Tick();
    EXPECT_EQ(Var("a"), "<none>");
    EXPECT_EQ(Var("b"), "2");

    // With a choice open, a click in skip mode leaves without choosing; the list stays.
    Load("[skip]\n[sel]x\\ny\n#AFTER\n");
    form->adv_mode = Ready;
    Ticks(2);
    ASSERT_EQ(form->adv_mode, SelectWait);
    Click(100, form->select_y + 10);
    EXPECT_EQ(form->adv_mode, Ready);
    // The click moves on to the label line #AFTER without setting SELECT, and select_number still
    // counts the two items.
    EXPECT_EQ(Line(), 3);
    EXPECT_EQ(Var("SELECT"), "<none>");
    EXPECT_EQ(form->select_number, 2);
}

TEST_F(Input, ShiftAndClickCutTypingShort) {
    struct Case {
        const char* what;
        std::function<void()> input;
    } cases[] = {
        {"Shift", [this] { Key(Qt::Key_Shift); }},
        {"Shift with Ctrl held", [this] { Key(Qt::Key_Shift, Qt::ControlModifier); }},
        {"left click", [this] { Click(5, 5); }},
    };
    for (const Case& c : cases) {
        // Each input is tried twice: during typing it sets TypingSkip to 1, and with TypingSkip at
        // 0 it must leave it at 0.
        form->TypingSkip = TypingRunning;
        c.input();
        EXPECT_EQ(form->TypingSkip, 1) << c.what;
        form->TypingSkip = 0;
        c.input();
        EXPECT_EQ(form->TypingSkip, 0) << c.what << ": no effect without typing";
    }
}

TEST_F(Input, ClickRestartsTheTimer) {
    // The right button's menu runs with the timer stopped; closed at once, it asks for nothing.
    bool stoppedWhileOpen = false;
    // The hook stands in for the right button's modal menu: it records whether the timer was off
    // while the menu was open and then closes it at once.
    vesk::ui::SetModalHook([&](TDialog& menu) {
        stoppedWhileOpen = !form->Timer1->Enabled();
        menu.Close();
    });
    form->Timer1->SetEnabled(false);
    Click(5, 5, Qt::RightButton);
    vesk::ui::SetModalHook(nullptr);
    EXPECT_TRUE(stoppedWhileOpen);
    EXPECT_TRUE(form->Timer1->Enabled());
    form->Timer1->SetEnabled(false);
    Click(5, 5);
    EXPECT_TRUE(form->Timer1->Enabled());
}

}  // namespace
}  // namespace vesk::test
