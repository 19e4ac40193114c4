// The window controls: click handlers from the user and from code, radio groups, Shift-JIS texts,
// mouse moves that stay with the control under the pointer, tab order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <memory>

#include "platform/base/sjis.h"
#include "platform/ui/controls.h"
#include "platform/testsupport/widgets.h"
#include "support/qt_app.h"

using vesk::testsupport::ClickAsUser;
using vesk::testsupport::Widget;
using vesk::testsupport::WidgetAs;

namespace {

// Each test gets a fresh 200 x 200 form. Controls are made with new, with the form or a container
// as parent, and the tests do not delete them.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        window = std::make_unique<TForm>();
        window->SetClientSize(200, 200);
        // Collects the text of every message box so that handler errors can be checked; TearDown
        // removes the hook so that no later test writes into this fixture's vector.
        vesk::ui::SetMessageHook([this](const std::string& text, bool) { boxes.push_back(text); });
    }
    void TearDown() override { vesk::ui::SetMessageHook(nullptr); }

    // Sends the move synchronously to the given widget, with the global position taken from the
    // widget's own mapping.
    static void MoveMouse(QWidget* w, int x, int y) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    std::unique_ptr<TForm> window;
    std::vector<std::string> boxes;
};

TEST_F(Controls, CheckBoxRunsItsClickHandlerOnEveryChangeFromCodeOrUser) {
    auto* box = new TCheckBox(window.get());
    int clicks = 0;
    box->OnClick = [&] { ++clicks; };
    // Setting the state it already has does not run the handler; only a real change does.
    box->SetChecked(false);  // already so: nothing happens
    EXPECT_EQ(clicks, 0);
    box->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    box->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    box->SetChecked(false);
    EXPECT_EQ(clicks, 2);
    ClickAsUser(*box);  // the user's click toggles and runs the handler once
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 3);
}

TEST_F(Controls, RadioButtonRunsItsClickHandlerOnlyWhenItBecomesSelected) {
    auto* a = new TRadioButton(window.get());
    auto* b = new TRadioButton(window.get());
    int aClicks = 0, bClicks = 0;
    a->OnClick = [&] { ++aClicks; };
    b->OnClick = [&] { ++bClicks; };

    a->SetChecked(true);
    EXPECT_EQ(aClicks, 1);
    // Both buttons share the form as parent and so form one group.
    b->SetChecked(true);  // one group: a is cleared without its handler
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 1);

    ClickAsUser(*b);  // clicking the selected one changes nothing
    EXPECT_EQ(bClicks, 1);
    ClickAsUser(*a);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    EXPECT_EQ(aClicks, 2);

    // aClicks 2 plus bClicks 1: clearing from code added nothing.
    a->SetChecked(false);  // cleared from code: the group holds none, no handler
    EXPECT_FALSE(a->Checked());
    EXPECT_FALSE(b->Checked());
    EXPECT_EQ(aClicks + bClicks, 3);
}

TEST_F(Controls, RadioButtonsOfDifferentParentsAreSeparateGroups) {
    auto* g1 = new TGroupBox(window.get());
    auto* g2 = new TGroupBox(window.get());
    // Each group box is the parent of one button, so both can be checked at once.
    auto* a = new TRadioButton(g1);
    auto* b = new TRadioButton(g2);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_TRUE(a->Checked());
    EXPECT_TRUE(b->Checked());
}

TEST_F(Controls, TextsAreShiftJisBytesAndPlain) {
    auto* edit = new TEdit(window.get());
    auto* label = new TLabel(window.get());
    const std::string sjisOk = "\x82\x6E\x82\x6A";  // "ＯＫ"
    edit->SetText(sjisOk);
    EXPECT_EQ(WidgetAs<QLineEdit>(*edit)->text(), QString::fromUtf8("ＯＫ"));
    EXPECT_EQ(edit->Text(), sjisOk);
    // The check allows only 'a', 'b' and '?', so the character with no Shift-JIS form becomes one
    // or more question marks while the text around it is kept.
    WidgetAs<QLineEdit>(*edit)->setText(
        QString::fromUtf8("a\xE2\x82\xAC"
                          "b"));  // a euro sign has no Shift-JIS form
    const std::string typed = edit->Text();
    EXPECT_EQ(typed.front(), 'a');
    EXPECT_EQ(typed.back(), 'b');
    EXPECT_EQ(typed.find_first_not_of("ab?"), std::string::npos) << typed;

    // Markup stays literal text, both in the widget and in the returned caption.
    label->SetCaption("<b>bold</b>");
    EXPECT_EQ(WidgetAs<QLabel>(*label)->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->Caption(), "<b>bold</b>");

    auto* memo = new TMemo(window.get());
    // The empty middle line must survive the round trip.
    std::vector<std::string> lines = {vesk::Utf8ToSjis("説明"), "", "x"};
    memo->SetLines(lines);
    EXPECT_EQ(memo->Lines(), lines);
}

TEST_F(Controls, BoundsAreExactPixelsInTheParent) {
    auto* panel = new TPanel(window.get());
    panel->SetBounds(8, 8, 100, 41);
    auto* edit = new TEdit(panel);
    // The edit starts at x = 104 inside a 100-wide panel; its geometry is kept as given, not
    // clipped or moved.
    edit->SetBounds(104, 12, 49, 20);
    EXPECT_EQ(Widget(panel)->geometry(), QRect(8, 8, 100, 41));
    EXPECT_EQ(Widget(edit)->geometry(), QRect(104, 12, 49, 20));
    EXPECT_EQ(panel->BevelOuter(), bvNone);  // the engine's panels stay unframed
}

TEST_F(Controls, EnterOnTheFocusedButtonClicksIt) {
    auto* button = new TButton(window.get());
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    // Enter goes straight to the button without any default button; autoDefault stays off, so it
    // does not become one.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Widget(button), &enter);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(WidgetAs<QPushButton>(*button)->autoDefault());
}

TEST_F(Controls, AFailingHandlerIsShownAndDoesNotEscape) {
    auto* button = new TButton(window.get());
    // The click returns normally; the error only reaches the hook.
    button->OnClick = [] { throw EngineError("broken"); };
    ClickAsUser(*button);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "broken");
}

TEST_F(Controls, MouseMovesStayWithTheControlUnderThePointer) {
    auto* panel = new TPanel(window.get());
    panel->SetBounds(0, 0, 150, 100);
    auto* label = new TLabel(panel);
    label->SetBounds(5, 5, 50, 12);
    auto* box = new TCheckBox(panel);
    box->SetBounds(5, 30, 80, 17);
    int panelMoves = 0, boxMoves = 0;
    // The panel receives coordinates in its own space, the same as those sent to it below.
    panel->OnMouseMove = [&](unsigned, int x, int y) {
        ++panelMoves;
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 70);
    };
    box->OnMouseMove = [&](unsigned, int, int) { ++boxMoves; };
    window->Show();

    // The label has no handler, and the move over it must not be passed up to the panel
    // underneath.
    MoveMouse(Widget(label), 2, 2);
    MoveMouse(Widget(box), 2, 2);
    EXPECT_EQ(panelMoves, 0);
    EXPECT_EQ(boxMoves, 1);
    MoveMouse(Widget(panel), 100, 70);
    EXPECT_EQ(panelMoves, 1);
    window->Hide();
}

// Tab orders are set out of creation order. The group box sits at 1 between the edit (0) and the
// button (2), and its two radio buttons are placed there in their own order. The label takes no
// focus and is left out.
TEST_F(Controls, TabOrderFollowsEachParentsOrderAndEntersContainersInPlace) {
    auto* second = new TButton(window.get());
    second->SetTabOrder(2);
    auto* group = new TGroupBox(window.get());
    group->SetTabOrder(1);
    auto* inner1 = new TRadioButton(group);
    inner1->SetTabOrder(1);
    auto* inner0 = new TRadioButton(group);
    inner0->SetTabOrder(0);
    auto* first = new TEdit(window.get());
    first->SetTabOrder(0);
    new TLabel(window.get());

    EXPECT_EQ(vesk::ui::ApplyTabOrder(*window), first);
    std::vector<QWidget*> want = {Widget(first), Widget(inner0), Widget(inner1), Widget(second)};
    std::vector<QWidget*> got;
    QWidget* w = Widget(first);
    // Walks the focus chain from the first control and keeps only the wanted widgets; the limit of
    // 10 ends the loop if the chain never comes back to its start.
    do {
        if (std::find(want.begin(), want.end(), w) != want.end()) got.push_back(w);
        w = w->nextInFocusChain();
    } while (w != Widget(first) && got.size() < 10);
    EXPECT_EQ(got, want);
}

}  // namespace
