// Steps nested inside waits: handlers that run while a wait processes messages may load another
// scenario, reset the game, move the position or quit, and the waiting step must not undo that.
#include <QKeyEvent>
#include <QMetaObject>

#include <algorithm>

#include "core/interpreter_fixture.h"
#include "engine/core/expressions.h"
#include "platform/tempfolder.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::Widget;

namespace vesk::test {
namespace {

class NestingTest : public InterpreterTest {
protected:
    // The main loop's script duty: one step per tick while the run state is Ready.
    void TickRunsSteps() {
        form->Timer1->OnTimer = [this] {
            ++ticks;
            maxDepth = std::max(maxDepth, form->ScriptStepDepth);
            if (form->adv_mode == Ready && !form->ScriptBuffer.empty()) form->ExecuteScriptStep();
        };
        form->Timer1->SetEnabled(true);
    }
    bool Has(const char* name) const { return LookupVariableSlot(form->VariableTable, name) >= 0; }

    int ticks = 0;
    int maxDepth = 0;
};

TEST_F(NestingTest, KeyDuringWaitLoadsAnotherScenario) {
    TempFolder game;
    game.Write("next.zns", "#NEW\n[set]new=1\n[wait]100\n[set]after=1\n");
    const std::string path = game / "next.zns";
    int loads = 0;
    form->OnKeyDown = [&](uint16_t& key, unsigned) {
        if (key != VK_RETURN) return;
        ++loads;
        if (form->LoadScenario(path.c_str()) == 0) form->ResetGameState();
        form->adv_mode = Ready;
    };
    TickRunsSteps();
    Load("[wait]600000\n[set]old=1\n");
    QCoreApplication::postEvent(Widget(form.get()), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));

    const uint32_t before = timeGetTime();
    Step();
    EXPECT_EQ(loads, 1);
    EXPECT_LT(timeGetTime() - before, 1000u);  // the old wait ended with the load
    EXPECT_EQ(form->ScriptPos, 0u);            // the new scenario starts at its first line
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(form->ScriptStepDepth, 0);

    Steps(4);
    EXPECT_STREQ(form->scene, "#NEW");
    EXPECT_TRUE(Has("new"));
    EXPECT_TRUE(Has("after"));
    EXPECT_FALSE(Has("old"));
}

TEST_F(NestingTest, ResetDuringNestedWaitEndsBothWaits) {
    TickRunsSteps();
    // The first tick inside the outer wait finds Ready and starts the nested wait.
    Load("[wait]600000\n[wait]600000\n");
    QMetaObject::invokeMethod(
        &TestApplication(), [this] { form->adv_mode = Ready; }, Qt::QueuedConnection);
    bool reset = false;
    form->Timer1->OnTimer = [&] {
        maxDepth = std::max(maxDepth, form->ScriptStepDepth);
        if (form->adv_mode == Ready) {
            form->ExecuteScriptStep();
        } else if (form->ScriptStepDepth == 2 && !reset) {
            reset = true;
            Load("#OTHER\n");
            form->ResetGameState();
            form->adv_mode = PageWait;  // what the nested work left
        }
    };
    const uint32_t before = timeGetTime();
    Step();
    EXPECT_TRUE(reset);
    EXPECT_EQ(maxDepth, 2);
    EXPECT_LT(timeGetTime() - before, 1000u);
    EXPECT_EQ(form->ScriptPos, 0u);
    EXPECT_EQ(form->adv_mode, PageWait);
}

TEST_F(NestingTest, SkipDuringWaitKeepsTheLabelLine) {
    // An advance in skip mode moves to the next label while the wait runs; no tick runs before
    // the wait ends. The step must not move past the label, or the scene would never be set.
    Load("[skip]\n[wait]300\n[set]lost=1\n#B\n[set]b=1\n");
    Step();
    QMetaObject::invokeMethod(
        &TestApplication(),
        [this] {
            form->SkipToNextLabel();
            form->adv_mode = Ready;
        },
        Qt::QueuedConnection);
    Step();
    EXPECT_EQ(Rest(), "#B");
    EXPECT_EQ(form->adv_mode, Ready);
    Steps(2);
    EXPECT_STREQ(form->scene, "#B");
    EXPECT_EQ(form->skip_mode, 0);
    EXPECT_TRUE(Has("b"));
    EXPECT_FALSE(Has("lost"));
}

TEST_F(NestingTest, NestedStepsGoOnFromTheNewPositionAndTheOuterStepLeavesThem) {
    TickRunsSteps();
    // A jump during the outer wait; the nested ticks run from "#B" on, and their own wait
    // outlasts the outer one.
    Load("[wait]1000\n[set]lost=1\n#B\n[set]b=1\n[wait]2000\n[set]d=1\n[set]e=1\n");
    QMetaObject::invokeMethod(
        &TestApplication(),
        [this] {
            form->ScriptPos = form->FindLabel("#B");
            form->adv_mode = Ready;
        },
        Qt::QueuedConnection);
    form->Timer1->OnTimer = [this] {
        if (form->adv_mode == Ready && form->ScriptStepDepth == 1) form->ExecuteScriptStep();
    };
    Step();
    // The outer step did not move on from where the nested steps left the position.
    EXPECT_STREQ(form->scene, "#B");
    EXPECT_TRUE(Has("b"));
    EXPECT_EQ(Rest(), "[set]d=1");
    EXPECT_EQ(form->adv_mode, Ready);
    form->Timer1->SetEnabled(false);
    Steps(2);
    EXPECT_TRUE(Has("d"));
    EXPECT_TRUE(Has("e"));
    EXPECT_FALSE(Has("lost"));
}

TEST_F(NestingTest, NestedStepsThatComeBackToTheWaitingLineLeaveItToRunAgain) {
    // A jump back to the scene's label during the wait; one nested tick runs the label line and
    // so leaves the position on the waiting line again, ready. The outer step must not move on
    // from there, or the scene played again would lose its wait.
    Load("#A\n[wait]100\n[set]after=1\n");
    Step();
    QMetaObject::invokeMethod(
        &TestApplication(),
        [this] {
            form->ScriptPos = form->FindLabel("#A");
            form->adv_mode = Ready;
        },
        Qt::QueuedConnection);
    int nested = 0;
    form->Timer1->OnTimer = [&] {
        if (form->adv_mode != Ready || nested > 0) return;
        ++nested;
        form->ExecuteScriptStep();
    };
    form->Timer1->SetEnabled(true);
    Step();
    form->Timer1->SetEnabled(false);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_FALSE(Has("after"));
    const uint32_t before = timeGetTime();
    Steps(2);
    EXPECT_EQ(timeGetTime() - before, 100u);
    EXPECT_TRUE(Has("after"));
}

TEST_F(NestingTest, DepthIsBounded) {
    // Every tick hands the run state back, so each wait starts another one inside it.
    form->Timer1->OnTimer = [this] {
        maxDepth = std::max(maxDepth, form->ScriptStepDepth);
        form->adv_mode = Ready;
        form->ExecuteScriptStep();
    };
    form->Timer1->SetEnabled(true);
    Load("[wait]100\n[set]x=1\n");
    Step();
    EXPECT_EQ(maxDepth, TForm1::kMaxStepDepth);
    EXPECT_EQ(form->ScriptStepDepth, 0);
    EXPECT_TRUE(Has("x"));
}

TEST_F(NestingTest, QuitInsideNestedWaitStopsEverything) {
    TickRunsSteps();
    Load("[wait]600000\n[wait]600000\n[set]x=1\n");
    QMetaObject::invokeMethod(
        &TestApplication(), [this] { form->adv_mode = Ready; }, Qt::QueuedConnection);
    form->Timer1->OnTimer = [this] {
        maxDepth = std::max(maxDepth, form->ScriptStepDepth);
        if (form->adv_mode == Ready) form->ExecuteScriptStep();
        else if (form->ScriptStepDepth == 2) Application->Terminate();
    };
    const uint32_t before = timeGetTime();
    Step();
    EXPECT_EQ(maxDepth, 2);
    EXPECT_LT(timeGetTime() - before, 1000u);
    const size_t pos = form->ScriptPos;
    form->adv_mode = Ready;
    Steps(3);
    EXPECT_EQ(form->ScriptPos, pos);
    EXPECT_FALSE(Has("x"));
}

TEST_F(NestingTest, MainLoopTicksInsideAWait) {
    // The real tick, driven only by the message processing of the virtual clock.
    int ticksInsideStep = 0;
    const std::function<void()> tick = form->Timer1->OnTimer;
    form->Timer1->OnTimer = [&] {
        if (form->ScriptStepDepth > 0) ++ticksInsideStep;
        tick();
    };
    form->Timer1->SetEnabled(true);
    Load("[go]#B\n[set]lost=1\n#B\n[wait]500\n[set]x=1\n");
    for (int i = 0; i < 400 && !Has("x"); ++i) Application->ProcessMessagesAndIdle(5);
    EXPECT_TRUE(Has("x"));
    EXPECT_FALSE(Has("lost"));
    EXPECT_STREQ(form->scene, "#B");
    EXPECT_GE(ticksInsideStep, 9);
    EXPECT_EQ(form->ScriptStepDepth, 0);
}

}  // namespace
}  // namespace vesk::test
