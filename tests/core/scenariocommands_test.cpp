/*
 * Runs the [get], [load] and [end] scenario commands through the interpreter fixture by loading
 * short scripts and stepping them. A modal hook stands in for the user. It records the prompt, the
 * prefilled answer and adv_mode while each question box is open, then runs the test's own answer.
 * Each test then checks the stored variable, the line reached and the mode after the step.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "core/interpreter_fixture.h"
#include "engine/windows/questionbox.h"
#include "platform/base/sjis.h"
#include "platform/ui/dialogs.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::ClickAsUser;
using vesk::testsupport::Widget;

namespace vesk::test {
namespace {

class ScenarioCommandsTest : public InterpreterTest {
protected:
    void TearDown() override {
        // The hook captures this, so it is cleared before the fixture is torn down; a later modal
        // dialog would otherwise call into a finished test.
        vesk::ui::SetModalHook(nullptr);
        InterpreterTest::TearDown();
    }
    // Each question box shown runs answer inside its modal run; the prompt and prefill it showed
    // are kept.
    void AnswerQuestions(std::function<void(TForm4&)> answer) {
        // Reset on every call, so loops that reuse the fixture count boxes per case.
        boxes = 0;
        vesk::ui::SetModalHook([this, answer](TDialog& dialog) {
            auto* box = dynamic_cast<TForm4*>(&dialog);
            // Any modal dialog other than a question box fails the test here.
            ASSERT_NE(box, nullptr);
            ++boxes;
            shownPrompt = box->Label_MESSAGE->Caption();
            shownAnswer = box->Edit_PARAM->Text();
            // Lets tests check the mode the command set while it waited for the answer.
            modeWhileOpen = form->adv_mode;
            answer(*box);
            // An answer that leaves the box open would otherwise keep the modal run going.
            if (Widget(dialog)->isVisible()) Widget(dialog)->close();
        });
    }
    int boxes = 0;
    std::string shownPrompt, shownAnswer;
    // -1 means no box was seen.
    int modeWhileOpen = -1;
};

TEST_F(ScenarioCommandsTest, GetCancelledStoresTheDefault) {
    AnswerQuestions([](TForm4& box) { ClickAsUser(*box.Button_CANCEL); });
    Load("[get]name,Your name?,Taro\n[skip]\n");
    Step();
    EXPECT_EQ(boxes, 1);
    // The blanks of the prompt are gone: it is shown compacted, while the default keeps its text.
    EXPECT_EQ(shownPrompt, "Yourname?");
    EXPECT_EQ(shownAnswer, "Taro");
    EXPECT_EQ(modeWhileOpen, Busy);
    EXPECT_EQ(Var("name"), "Taro");
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(form->adv_mode, Ready);
}

TEST_F(ScenarioCommandsTest, GetStoresTheTypedAnswerAndKeepsFurtherCommas) {
    struct Case {
        const char* line;
        const char* typed;  // nullptr: OK without typing
        const char* prompt;
        const char* stored;
    };
    // Commas after the second one belong to the default, so "a,b,c" is stored whole; the last case
    // stores an empty answer under "who".
    const Case cases[] = {
        {"[get]who,Name?,a,b,c\n", nullptr, "Name?", "a,b,c"},
        {"[get]who,Name?,Taro\n", "Hanako", "Name?", "Hanako"},
        {"[get]who,,\n", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from a reset state, so a value stored by an earlier case cannot satisfy
        // this one.
        form->ResetGameState();
        form->adv_mode = Ready;
        // Captures c by reference; the hook is replaced before the next iteration changes c.
        AnswerQuestions([&](TForm4& box) {
            if (c.typed) box.Edit_PARAM->SetText(c.typed);
            ClickAsUser(*box.Button_OK);
        });
        Load(c.line);
        Step();
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(shownPrompt, c.prompt);
        EXPECT_EQ(Var("who"), c.stored);
    }
}

TEST_F(ScenarioCommandsTest, GetWithoutTwoCommasShowsNoBoxAndStoresNothing) {
    for (const char* line : {"[get]name\n", "[get]name,prompt\n", "[get]\n"}) {
        SCOPED_TRACE(line);
        form->ResetGameState();
        form->adv_mode = Ready;
        AnswerQuestions([](TForm4&) {});
        Load(std::string(line) + "[skip]\n");
        Step();
        EXPECT_EQ(boxes, 0);
        EXPECT_EQ(Var("name"), "<none>");
        EXPECT_EQ(Line(), 2);
        EXPECT_EQ(form->adv_mode, Ready);
    }
}

TEST_F(ScenarioCommandsTest, GetLongPartsAreCutToTheirFields) {
    AnswerQuestions([](TForm4& box) { ClickAsUser(*box.Button_CANCEL); });
    // Each part is 300 bytes; each is cut to 255 in the field it lands in.
    const std::string name(300, 'n'), prompt(300, 'p'), answer(300, 'a');
    Load("[get]" + name + "," + prompt + "," + answer + "\n");
    Step();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(std::string(form->AskVariableName), std::string(255, 'n'));
    EXPECT_EQ(shownPrompt, std::string(255, 'p'));
    EXPECT_EQ(shownAnswer, std::string(255, 'a'));
}

TEST_F(ScenarioCommandsTest, GetWithEveryVariableSlotTakenStoresNothing) {
    // Every slot gets a distinct name, so "extra" finds no free slot: the box is still shown but
    // the answer is dropped.
    for (int i = 0; i < kVariableCount; ++i) StoreText(form->VariableTable[i].name, ("v" + std::to_string(i)).c_str());
    AnswerQuestions([](TForm4& box) { ClickAsUser(*box.Button_OK); });
    Load("[get]extra,Q,A\n[skip]\n");
    Step();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Var("extra"), "<none>");
    EXPECT_EQ(Line(), 2);
}

TEST_F(ScenarioCommandsTest, LoadWithAnEmptyNameGoesOnWithTheNextLine) {
    Load("[load]\n[skip]\n");
    Step();
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(form->adv_mode, Ready);
}

// Steps(2) runs [set]old=5 and then [load]; the loaded file replaces the script, starts at offset
// 0 and clears the old variables. The old script's [set]after=1 never runs.
TEST_F(ScenarioCommandsTest, LoadStartsTheNewScenarioWithAFreshState) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/next.txt";
    // Written in binary mode so the line ends stay single LF bytes.
    std::ofstream(path, std::ios::binary) << "[set]fresh=1\n[skip]\n";
    Load("[set]old=5\n[load]" + path + "\n[set]after=1\n");
    Steps(2);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(form->ScriptPos, 0u);
    EXPECT_EQ(Rest(), "[set]fresh=1");
    EXPECT_EQ(Var("old"), "<none>");
    Step();
    EXPECT_EQ(Var("fresh"), "1");
    EXPECT_EQ(Var("after"), "<none>");
}

// Counts close requests and swallows them, so the form under test stays open while the test sees
// that [end] asked it to close.
class CloseCounter : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Close) return false;
        ++closes;
        // Ignoring the event and returning true stops it from reaching the form.
        e->ignore();
        return true;
    }
};

TEST_F(ScenarioCommandsTest, EndRunsTheClosingSequenceAndTheStepEndsAsUsual) {
    CloseCounter counter;
    Widget(*form)->installEventFilter(&counter);
    Load("[end]\n[set]after=1\n");
    Step();
    EXPECT_EQ(Line(), 2);
    EXPECT_EQ(form->adv_mode, Ready);
    // Pending events are processed so a queued close request reaches the filter before the count
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.closes, 1);
    // The line after [end] is not run.
    EXPECT_EQ(Var("after"), "<none>");
    Widget(*form)->removeEventFilter(&counter);
}

}  // namespace
}  // namespace vesk::test
