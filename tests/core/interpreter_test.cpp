// The interpreter step on small scenarios: position, run state, the fields each control row
// writes, and the virtual time the waits take.
#include <cstring>
#include <functional>
#include <limits>

#include "core/interpreter_fixture.h"
#include "engine/core/expressions.h"
#include "platform/tempfolder.h"
#include "shared/resolvepath.h"

namespace vesk::test {
namespace {

// Describes one scenario of the table; every case starts from a reset game state, so no case can
// leak fields into the next.
struct StepCase {
    const char* script;
    int steps;
    int line;          // line of ScriptPos afterwards
    uint32_t elapsed;  // virtual ms the steps took
    // Runs after the steps and inspects the form directly; Nothing is used where line, time and
    // mode already say enough.
    std::function<void(const TForm1&)> check;
    int mode = Ready;
};

void Nothing(const TForm1&) {}

// Colours pack as red + 256 × green + 65536 × blue, from decimal or hex components: 255,128,0
// gives 255 + 32768 = 33023. A true [if] needs two steps, one for the condition and one for the
// command behind it, while a false one passes its line in one.
const StepCase kControlRows[] = {
    // Labels and lines passed over.
    {"[skip] now\nx\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.skip_mode, 1); }},
    {"[skip]\n#A  // start\nx\n", 2, 3, 0,
     [](const TForm1& f) {
         // The label line ends skip mode and becomes the scene without its trailing comment;
         // another row shows that spaces inside a label are dropped (#A more gives #Amore).
         EXPECT_EQ(f.skip_mode, 0);
         EXPECT_STREQ(f.scene, "#A");
     }},
    {"#A more\n", 1, 2, 0, [](const TForm1& f) { EXPECT_STREQ(f.scene, "#Amore"); }},
    {"  #A\nx\n", 1, 2, 0, [](const TForm1& f) { EXPECT_STREQ(f.scene, ""); }},
    {"[Text]a\nx\n", 1, 2, 0, Nothing},
    {"[ text]a\nx\n", 1, 2, 0, Nothing},
    {"[text\nx\n", 1, 2, 0, Nothing},
    {"// comment\n\nx\n", 2, 3, 0, Nothing},
    {"[waits]100\nx\n", 1, 2, 0, Nothing},
    {"[Set] a=1\nx\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(LookupVariableSlot(f.VariableTable, "a"), -1); }},
    // At the end of the text a step does not move.
    {"[skip]\n", 3, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.ScriptPos, f.ScriptBuffer.size() - 1); }},

    // Save permission, ending picture and sound, fade time.
    {"[savedisable]\nx\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.SavePermission, 0); }},
    {"[savedisable]\n[saveable]\nx\n", 2, 3, 0, [](const TForm1& f) { EXPECT_EQ(f.SavePermission, 1); }},
    {"[endpic] end pic.bmp // comment\n", 1, 2, 0,
     [](const TForm1& f) { EXPECT_STREQ(f.EndingPicture, "endpic.bmp"); }},
    {"[endbgm]se\\bye.wav\n", 1, 2, 0, [](const TForm1& f) { EXPECT_STREQ(f.EndingSound, "se\\bye.wav"); }},
    {"[bgmfadetime]300\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.soundfadetime, 300); }},
    {"[bgmfadetime]0\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.soundfadetime, 2000); }},
    {"[bgmfadetime]-5\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.soundfadetime, 2000); }},

    // Colours.
    {"[gbcolor]255,128,0\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.graphicbrushcolor, 33023); }},
    {"[gpcolor]FF8000\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.graphicpencolor, 33023); }},
    {"[textcolor] ff 80 00\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.textcolor, 33023); }},
    {"[bgtextcolor]10,20\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.bgtextcolor, 0); }},
    {"[selectcolor]300,-5,0\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.selectcolor, 255); }},
    {"[selectbackcolor]#FF0000\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.selectbackcolor, 61440); }},
    {"[selecttextcolor]0,0,255\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.selecttextcolor, 0xFF0000); }},

    // Jumps, variables, conditions.
    {"[go] #B // there\n#B\n", 1, 2, 0, [](const TForm1& f) { EXPECT_STREQ(f.JumpRequest, "#B"); }},
    {"[set] a = 1+2\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.GetVariableNumber("a"), 3); }},
    {"[if] 1=2 [set]a=5\nx\n", 1, 2, 0,
     [](const TForm1& f) { EXPECT_EQ(LookupVariableSlot(f.VariableTable, "a"), -1); }},
    {"[if] 1=1 [set]a=5\nx\n", 2, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.GetVariableNumber("a"), 5); }},
    {"[if]1=1\nx\n", 2, 2, 0, Nothing},
    {"[if]1=1[wait]100\n[set]b=1\n", 2, 2, 100, Nothing},

    // Timed waits.
    {"[wait]100\n", 1, 2, 100, [](const TForm1& f) { EXPECT_LE(f.WaitRemaining, 0); }},
    {"[wait]100ms\n", 1, 2, 100, Nothing},
    {"[wait] 1 000 // pause\n", 1, 2, 1000, Nothing},
    {"[wait]\n", 1, 2, 0, Nothing},
    {"[wait]0\n", 1, 2, 0, Nothing},
    {"[wait]-5\n", 1, 2, 0, Nothing},
    {"[wait]600000\n", 1, 2, 600000, Nothing},
    {"[start]\n[untiln]500\n", 2, 3, 1000,
     [](const TForm1& f) {
         // After [start], a first [untiln]500 takes 1000 ms and moves the mark to 1000, while rows
         // below show [until]300 then [untiln]500 ending at 800, and two [untiln]500 ending at
         // 1500.
         EXPECT_EQ(f.UntilMark, 1000);
         EXPECT_EQ(f.WaitRemaining, 0);
     }},
    {"[start]\n[until]300\n", 2, 3, 300, [](const TForm1& f) { EXPECT_EQ(f.UntilMark, 300); }},
    {"[start]\n[until]300\n[untiln]500\n", 3, 4, 800, [](const TForm1& f) { EXPECT_EQ(f.UntilMark, 800); }},
    {"[start]\n[untiln]500\n[untiln]500\n", 3, 4, 1500, Nothing},
    {"[start]\n[wait]500\n[until]300\n", 3, 4, 500, Nothing},
    {"[start]\n[wait]200\n[until]300\n", 3, 4, 300, Nothing},
    {"[until]300\n", 1, 2, 0, Nothing},
    {"[untiln]300\n", 1, 2, 0, Nothing},
    {"[start]\n[until]-1\n", 2, 3, 0, Nothing},
    {"[start]\n[untiln]-3\n", 2, 3, 0, [](const TForm1& f) { EXPECT_EQ(f.UntilMark, 0); }},
    {"[start]\n[until]0\n", 2, 3, 0, Nothing},

    // Typing speed and loops.
    {"[textwait]30\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.TELOWAIT, 30); }},
    {"[textwait]-1\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.TELOWAIT, 0); }},
    {"[bgmloop]1\n[wavloop]2\n", 2, 3, 0,
     [](const TForm1& f) {
         EXPECT_EQ(f.BGMLOOP, 1);
         EXPECT_EQ(f.WAVLOOP, 2);
     }},

    // Window requests.
    {"[savewin]\n", 1, 2, 0,
     [](const TForm1& f) {
         // Without [savedisable] the save window leaves SavePermission at 1; after [savedisable]
         // it becomes 2, both for [savewin] and for [save].
         EXPECT_EQ(f.WindowRequest, 1);
         EXPECT_EQ(f.SavePermission, 1);
     }},
    {"[savedisable]\n[savewin]\n", 2, 3, 0,
     [](const TForm1& f) {
         EXPECT_EQ(f.WindowRequest, 1);
         EXPECT_EQ(f.SavePermission, 2);
     }},
    {"[loadwin] now\n", 1, 2, 0, [](const TForm1& f) { EXPECT_EQ(f.WindowRequest, 2); }},
    {"[save]\n", 1, 2, 0,
     [](const TForm1& f) {
         EXPECT_EQ(f.WindowRequest, 3);
         EXPECT_EQ(f.SavePermission, 1);
     }},
    {"[savedisable]\n[save]\n", 2, 3, 0,
     [](const TForm1& f) {
         EXPECT_EQ(f.WindowRequest, 3);
         EXPECT_EQ(f.SavePermission, 2);
     }},
};

TEST_F(InterpreterTest, ControlRowsStepByStep) {
    // Each case resets the game state and the run mode before loading, so fields left by the
    // previous case cannot satisfy its check.
    for (const StepCase& c : kControlRows) {
        SCOPED_TRACE(c.script);
        form->ResetGameState();
        form->adv_mode = Ready;
        Load(c.script);
        const uint32_t before = timeGetTime();
        Steps(c.steps);
        // Both values are uint32_t, so the difference is the elapsed virtual time even if the
        // clock wraps around in between.
        EXPECT_EQ(timeGetTime() - before, c.elapsed);
        EXPECT_EQ(Line(), c.line);
        EXPECT_EQ(form->adv_mode, c.mode);
        c.check(*form);
    }
}

TEST_F(InterpreterTest, TrueConditionRunsTheCommandBehindItAtTheNextStep) {
    Load("[if] 1=1 [set]a=5\nx\n");
    Step();
    EXPECT_EQ(Line(), 1);
    EXPECT_EQ(Rest(), "[set]a=5");
    EXPECT_EQ(LookupVariableSlot(form->VariableTable, "a"), -1);
    Step();
    EXPECT_EQ(form->GetVariableNumber("a"), 5);
    EXPECT_EQ(Line(), 2);

    // Nothing behind the condition: the next step passes over the rest of the line.
    Load("[if]1=1\nx\n");
    Step();
    EXPECT_EQ(Line(), 1);
    EXPECT_EQ(Rest(), "");
    Step();
    EXPECT_EQ(Line(), 2);
}

TEST_F(InterpreterTest, JumpToALabelWithoutItsHashGoesOnWithTheNextLine) {
    // The tick carries the jump out; a label given without '#' matches no label line.
    form->CreateWorkBitmaps();
    Load("[go] THERE\n[set]next=1\n#THERE\n[set]there=1\n");
    form->Timer1Timer();
    EXPECT_STREQ(form->JumpRequest, "");
    EXPECT_EQ(Line(), 2);
    // The second tick runs the line right after the [go], so next is set.
    form->Timer1Timer();
    EXPECT_EQ(form->GetVariableNumber("next"), 1);
}

TEST_F(InterpreterTest, EveryLineCostsOneStep) {
    // A label, a comment, a blank line, a wrongly cased command, a set, a zero wait and [start]:
    // each must move exactly one line on and leave the mode Ready.
    Load("#A\n// c\n\n[Set] x=1\n[set]a=1\n[wait]0\n[start]\n");
    for (int line = 2; line <= 8; ++line) {
        Step();
        EXPECT_EQ(Line(), line);
        EXPECT_EQ(form->adv_mode, Ready);
    }
}

TEST_F(InterpreterTest, LongArgumentsStayInsideTheirFields) {
    const std::string longName(3000, 'x');
    // Each argument is 3000 characters, far more than any of the four fixed fields holds.
    Load("[go]#" + longName + "\n[endpic]" + longName + "\n[endbgm]" + longName + "\n#" + longName + "\n");
    Steps(4);
    // A strlen equal to the field size minus one shows that the text was cut to fill the field
    // with its terminating zero intact.
    EXPECT_EQ(std::strlen(form->JumpRequest), sizeof form->JumpRequest - 1);
    EXPECT_EQ(std::strlen(form->EndingPicture), sizeof form->EndingPicture - 1);
    EXPECT_EQ(std::strlen(form->EndingSound), sizeof form->EndingSound - 1);
    EXPECT_EQ(std::strlen(form->scene), sizeof form->scene - 1);
    EXPECT_EQ(Line(), 5);
}

TEST_F(InterpreterTest, HugeNumbersSaturateInsteadOfWrapping) {
    // The first number exceeds any integer type; 4294967296 is 2 to the 32nd, which in 32 bits
    // would wrap to 0, and that is why BGMLOOP is only checked for being nonzero.
    Load("[textwait]99999999999999999999999\n[bgmfadetime]4294967296\n[bgmloop]4294967296\n");
    Steps(3);
    EXPECT_EQ(form->TELOWAIT, std::numeric_limits<int>::max());
    EXPECT_EQ(form->soundfadetime, std::numeric_limits<int>::max());
    EXPECT_NE(form->BGMLOOP, 0);
}

TEST_F(InterpreterTest, NoStepWithoutAScript) {
    form->ScriptBuffer.clear();
    // kNoPosition marks that no scenario is loaded; a step must keep it and leave the mode as it
    // was.
    form->ScriptPos = kNoPosition;
    form->ExecuteScriptStep();
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(form->ScriptPos, kNoPosition);

    // A buffer without its terminating zero is no script either.
    const std::string text = "#A\n[set]a=1";
    // assign copies only the characters, so no zero follows the last byte.
    form->ScriptBuffer.assign(text.begin(), text.end());
    form->ScriptPos = 3;
    form->ExecuteScriptStep();
    EXPECT_EQ(form->ScriptPos, 3u);
    EXPECT_EQ(LookupVariableSlot(form->VariableTable, "a"), -1);
}

TEST_F(InterpreterTest, ErrorInARowAbandonsTheStep) {
    // A damaged picture raises its decoder's error: the line stays, the engine stays busy, and
    // the next tick therefore runs no further line.
    TempFolder game;
    // A file with the BM header and a damaged body, so that [pic] fails inside the picture
    // decoder.
    game.Write("bad.bmp", std::string("BM") + std::string(60, '\x7f'));
    const std::string savedFolder = ProgramFolder();
    // ResolvePath puts the program folder in front of relative names, so pointing it at the
    // temporary folder makes bad.bmp resolve there.
    SetProgramFolder(game.Path());
    Load("[pic]bad.bmp\n[set]x=1\n");
    EXPECT_THROW(form->ExecuteScriptStep(), EngineError);
    // Restored right after the throw so that later tests resolve names against the original folder
    // again.
    SetProgramFolder(savedFolder);
    EXPECT_EQ(form->ScriptPos, 0u);
    EXPECT_EQ(form->adv_mode, Busy);
    // The step depth is unwound to 0 although the step threw, while the mode stays Busy.
    EXPECT_EQ(form->ScriptStepDepth, 0);
    Step();
    EXPECT_EQ(form->ScriptPos, 0u);
}

}  // namespace
}  // namespace vesk::test
