// The choice list: layout under a message, the highlight, and the window put back after it.
#include <gtest/gtest.h>

#include <string>

#include "present/message_fixture.h"

namespace vesk::test {
namespace {

// Fixture for the choice list shown under a message; its helper measures how much of one item's
// row is drawn in a given colour.
class ChoiceList : public TextTest {
protected:
    // Pixels of one item's row that show the colour.
    int InRow(int item, TColor colour) {
        // Items are numbered from 1 and each row is 21 pixels high, so item 2 starts at select_y +
        // 21 and item 3 at select_y + 42.
        const int top = form->select_y + (item - 1) * 21;
        // The counted strip runs from the list's left edge to the right edge of the 640-pixel
        // screen and covers exactly one row.
        return CountColour(Screen(), Rect(form->select_x, top, 640, top + 21), colour);
    }
};

TEST_F(ChoiceList, StandsUnderTheMessage) {
    form->ShowText("line one\nline two");
    form->ShowSelection("yes\nno\nmaybe");
    // Two message lines of 21 pixels each put the list 42 pixels below the window top at 348.
    EXPECT_EQ(form->select_y, 348 + 42);
    EXPECT_EQ(form->select_number, 3);
    EXPECT_STREQ(form->select_text, "yes\nno\nmaybe");
    // No item is highlighted until HighlightSelection picks one.
    EXPECT_EQ(form->select_now, 0);
    for (int item = 1; item <= 3; ++item) {
        // Without a highlight every item is drawn in the plain item colour, with no highlight
        // background anywhere in its row.
        EXPECT_GT(InRow(item, form->selectcolor), 10) << item;
        EXPECT_EQ(InRow(item, form->selectbackcolor), 0) << item;
    }
    EXPECT_TRUE(IconShown(kSelectIconColour));
}

TEST_F(ChoiceList, WithoutMessageStartsAtTheWindowTop) {
    // A stale position is ignored: with no message the list always starts at the window top.
    form->select_y = 100;
    form->ShowSelection("a\nb\nc");
    EXPECT_EQ(form->select_y, 348);
}

TEST_F(ChoiceList, LinesAreLaidOutLikeAPage) {
    struct Case {
        const char* text;
        int items;
    } cases[] = {
        {"a\nb\nc\n", 3},               // a final break adds no item
        {"1\n2\n3\n4\n5\n6\n7\n8", 6},  // no more items than window lines
        {"", 0},
    };
    for (const Case& c : cases) {
        form->LayoutSelectionList(c.text);
        EXPECT_EQ(form->select_number, c.items) << c.text;
        // Zero closes the list, so the next case starts from an empty list.
        form->HighlightSelection(0);
    }
    // A long item of double-byte characters wraps without splitting one; the rest is an item.
    std::string longItem;
    // Thirty two-byte characters make 60 bytes; the first item takes 56 bytes (28 characters) and
    // the remaining 4 bytes (2 characters) become the second item.
    for (int i = 0; i < 30; ++i) longItem += "\x82\xA0";
    form->LayoutSelectionList(longItem.c_str());
    EXPECT_EQ(form->select_number, 2);
    EXPECT_EQ(std::string(form->select_text), longItem.substr(0, 56) + "\n" + longItem.substr(56));
}

TEST_F(ChoiceList, HighlightMovesAndTheWindowComesBack) {
    // Snapshot of the screen before any message, compared again once the message background is
    // restored.
    const std::string empty = Area(Screen(), 0, 0, 640, 480);
    form->ShowText("question?");
    // The wait icon is hidden first so this snapshot matches the screen after the list and its
    // icon are gone.
    form->HideWaitIcon();
    const std::string withMessage = Area(Screen(), 0, 0, 640, 480);
    form->ShowSelection("first\nsecond\nthird");
    // The list is closed from the wait for a choice, which the close turns back into Ready.
    form->adv_mode = SelectWait;

    form->HighlightSelection(2);
    EXPECT_EQ(form->select_now, 2);
    // The highlighted row gets a background and highlight-coloured text, while the rows above and
    // below keep no background.
    EXPECT_GT(InRow(2, form->selectbackcolor), 50);
    EXPECT_GT(InRow(2, form->selecttextcolor), 10);
    EXPECT_EQ(InRow(1, form->selectbackcolor) + InRow(3, form->selectbackcolor), 0);
    const std::string second = Area(Screen(), 0, 0, 640, 480);
    SavePng(Screen(), "choice_sample.png");

    form->HighlightSelection(3);
    EXPECT_EQ(InRow(2, form->selectbackcolor), 0);
    EXPECT_GT(InRow(3, form->selectbackcolor), 50);
    form->HighlightSelection(2);
    // Moving the highlight away and back must redraw both rows exactly, leaving no trace of the
    // third item's highlight.
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), second) << "redrawing an item gives the same pixels";

    // Zero closes the list: the count and text are cleared but the last choice, 2, stays in
    // select_now.
    form->HighlightSelection(0);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(form->select_number, 0);
    EXPECT_STREQ(form->select_text, "");
    EXPECT_EQ(form->select_now, 2);
    EXPECT_EQ(form->wait_mode, 0);
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), withMessage) << "message kept, list and icon gone";
    // Only this call takes the message away and brings back the screen as it was before the
    // message.
    form->RestoreMessageBackground();
    EXPECT_EQ(Area(Screen(), 0, 0, 640, 480), empty);
}

// Six message lines put the list at 348 + 6 * 21 = 474, so five of its six rows lie below the
// 480-pixel screen.
TEST_F(ChoiceList, TallerThanTheScreenIsClipped) {
    form->ShowText("1\n2\n3\n4\n5\n6");
    form->ShowSelection("a\nb\nc\nd\ne\nf");
    EXPECT_EQ(form->select_y, 474);
    EXPECT_EQ(form->select_number, 6);
    // Highlighting the last, fully hidden item must neither fail nor change the size of the
    // screen.
    form->HighlightSelection(6);
    EXPECT_EQ(Screen().Width(), 640);
    EXPECT_EQ(Screen().Height(), 480);
    form->HighlightSelection(0);
    EXPECT_EQ(form->adv_mode, Ready);
}

}  // namespace
}  // namespace vesk::test
