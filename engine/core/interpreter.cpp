// The interpreter step: one line of the scenario per call, the table of the 55 commands in the
// order they are tried, and the rows that need only the engine state.
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/mainwindow.h"
#include "platform/base/clock.h"

namespace {

// How the step reads a row's argument into CommandStep before the row runs.
enum class ArgForm {
    None,       // whatever stands behind ']' is ignored
    OneLine,    // arg: compacted (blanks and tabs dropped, cut at LF, CR or "//")
    Raw,        // arg: the rest of the line, leading blanks skipped
    Block,      // arg: the text block with its escapes expanded
    Condition,  // nothing copied; the row reads the text at argPos
    Colour,     // one-line, then color
    Decimal,    // one-line, then number: a sign and the digits up to the first other byte
    Signed,     // one-line, then number through ParseSignedNumber
    Values2,    // one-line, then values[0..1]
    Values4,    // one-line, then values[0..3]
    Values5,    // one-line, then values[0..4]
};

struct CommandRow {
    const char* keyword;
    ArgForm form;
    void (TForm1::*run)(TForm1::CommandStep&);
};

// The 55 commands, tried in this order; the first keyword that matches the line wins. A row
// without a method is passed over like any other line. After the row the step moves to the
// next line and sets step.endState (Ready unless the row sets a wait state); a row that moves on
// before its last action calls StepNextLine(step) at that point, and one that processes messages
// checks StepOwnsScript(step) before it touches the position or the run state again. After a
// load or a reset the ending leaves position and run state alone, so such a row sets them itself.
const CommandRow kCommandRows[] = {
    {"skip", ArgForm::None, &TForm1::CmdSkip},                          // 1
    {"saveable", ArgForm::None, &TForm1::CmdSaveable},                  // 2
    {"savedisable", ArgForm::None, &TForm1::CmdSaveDisable},            // 3
    {"mouse", ArgForm::OneLine, &TForm1::CmdMouse},                     // 4
    {"get", ArgForm::OneLine, &TForm1::CmdGet},                         // 5
    {"flip", ArgForm::None, &TForm1::CmdFlip},                          // 6
    {"fade", ArgForm::Signed, &TForm1::CmdFade},                        // 7
    {"endpic", ArgForm::OneLine, &TForm1::CmdEndPic},                   // 8
    {"endbgm", ArgForm::OneLine, &TForm1::CmdEndBgm},                   // 9
    {"pic", ArgForm::OneLine, &TForm1::CmdPic},                         // 10
    {"bpic", ArgForm::OneLine, &TForm1::CmdBpic},                       // 11
    {"bpicture", ArgForm::OneLine, &TForm1::CmdBpicture},               // 12
    {"frame", ArgForm::None, &TForm1::CmdFrame},                        // 13
    {"fill", ArgForm::Colour, &TForm1::CmdFill},                        // 14
    {"picture", ArgForm::OneLine, &TForm1::CmdPicture},                 // 15
    {"chara", ArgForm::OneLine, &TForm1::CmdChara},                     // 16
    {"bgm", ArgForm::OneLine, &TForm1::CmdBgm},                         // 17
    {"bgmfadein", ArgForm::OneLine, &TForm1::CmdBgmFadeIn},             // 18
    {"bgmfadeout", ArgForm::OneLine, &TForm1::CmdBgmFadeOut},           // 19
    {"bgmfadetime", ArgForm::Decimal, &TForm1::CmdBgmFadeTime},         // 20
    {"cd", ArgForm::Decimal, &TForm1::CmdCd},                           // 21
    {"wav", ArgForm::OneLine, &TForm1::CmdWav},                         // 22
    {"gbcolor", ArgForm::Colour, &TForm1::CmdGbColor},                  // 23
    {"gpcolor", ArgForm::Colour, &TForm1::CmdGpColor},                  // 24
    {"gdot", ArgForm::Values2, &TForm1::CmdGdot},                       // 25
    {"gline", ArgForm::Values4, &TForm1::CmdGline},                     // 26
    {"gsquare", ArgForm::Values5, &TForm1::CmdGsquare},                 // 27
    {"gcircle", ArgForm::Values4, &TForm1::CmdGcircle},                 // 28
    {"gellipse", ArgForm::Values5, &TForm1::CmdGellipse},               // 29
    {"textcolor", ArgForm::Colour, &TForm1::CmdTextColor},              // 30
    {"bgtextcolor", ArgForm::Colour, &TForm1::CmdBgTextColor},          // 31
    {"selectcolor", ArgForm::Colour, &TForm1::CmdSelectColor},          // 32
    {"selectbackcolor", ArgForm::Colour, &TForm1::CmdSelectBackColor},  // 33
    {"selecttextcolor", ArgForm::Colour, &TForm1::CmdSelectTextColor},  // 34
    {"go", ArgForm::OneLine, &TForm1::CmdGo},                           // 35
    {"end", ArgForm::None, &TForm1::CmdEnd},                            // 36
    {"set", ArgForm::OneLine, &TForm1::CmdSet},                         // 37
    {"if", ArgForm::Condition, &TForm1::CmdIf},                         // 38
    {"btext", ArgForm::Block, &TForm1::CmdBText},                       // 39
    {"telo", ArgForm::Block, &TForm1::CmdTelo},                         // 40
    {"wait", ArgForm::Decimal, &TForm1::CmdWait},                       // 41
    {"start", ArgForm::None, &TForm1::CmdStart},                        // 42
    {"until", ArgForm::Decimal, &TForm1::CmdUntil},                     // 43
    {"untiln", ArgForm::Decimal, &TForm1::CmdUntilN},                   // 44
    {"textwait", ArgForm::Decimal, &TForm1::CmdTextWait},               // 45
    {"bgmloop", ArgForm::Decimal, &TForm1::CmdBgmLoop},                 // 46
    {"wavloop", ArgForm::Decimal, &TForm1::CmdWavLoop},                 // 47
    {"load", ArgForm::Raw, &TForm1::CmdLoad},                           // 48
    {"savewin", ArgForm::None, &TForm1::CmdSaveWin},                    // 49
    {"loadwin", ArgForm::None, &TForm1::CmdLoadWin},                    // 50
    {"save", ArgForm::None, &TForm1::CmdSave},                          // 51
    {"p", ArgForm::OneLine, &TForm1::CmdP},                             // 52
    {"textnw", ArgForm::Block, &TForm1::CmdTextNw},                     // 53
    {"text", ArgForm::Block, &TForm1::CmdText},                         // 54
    {"sel", ArgForm::Block, &TForm1::CmdSel},                           // 55
};
static_assert(sizeof kCommandRows / sizeof kCommandRows[0] == 55, "the command table has 55 rows");

// An optional sign and the digits up to the first other byte; no digits give 0. Saturates
// instead of overflowing, so a huge number cannot wrap into a different one.
int64_t ReadDecimal(const char* text) {
    size_t i = 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    int64_t n = 0;
    constexpr int64_t kCap = std::numeric_limits<int64_t>::max() / 10 - 9;
    for (; text[i] >= '0' && text[i] <= '9'; ++i) {
        if (n < kCap) n = n * 10 + (text[i] - '0');
    }
    return negative ? -n : n;
}

template <class T>
T ClampTo(int64_t n, int64_t low = std::numeric_limits<T>::min()) {
    if (n < low) return static_cast<T>(low);
    if (n > static_cast<int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(n);
}

// A negative duration would be about 49.7 days as an unsigned wait: it counts as 0.
uint32_t Duration(int64_t n) { return ClampTo<uint32_t>(n, 0); }

// Keeps the count of steps running inside one another right, also when a row throws.
class StepDepth {
public:
    explicit StepDepth(int& depth) : depth_(depth) { ++depth_; }
    ~StepDepth() { --depth_; }
    StepDepth(const StepDepth&) = delete;
    StepDepth& operator=(const StepDepth&) = delete;

private:
    int& depth_;
};

// The first row whose keyword matches the line at pos; behind is set to the offset after ']'.
const CommandRow* MatchingRow(const TForm1& form, size_t pos, size_t& behind) {
    for (const CommandRow& row : kCommandRows) {
        behind = form.MatchCommandTag(row.keyword, pos);
        if (behind != kNoPosition) return &row;
    }
    return nullptr;
}

void ReadArgument(TForm1& form, ArgForm argForm, TForm1::CommandStep& step) {
    int* v = step.values;
    switch (argForm) {
        case ArgForm::None:
        case ArgForm::Condition: return;
        case ArgForm::Raw: form.CopyLineArgument(step.argPos, step.arg); return;
        case ArgForm::Block: form.CollectScriptText(step.argPos, step.arg); return;
        default: form.CopyCompactArgument(step.argPos, step.arg); break;
    }
    switch (argForm) {
        case ArgForm::Colour: step.color = form.ParseColor(step.arg); break;
        case ArgForm::Decimal: step.number = ReadDecimal(step.arg); break;
        case ArgForm::Signed: step.number = TForm1::ParseSignedNumber(step.arg); break;
        case ArgForm::Values2: form.ParseValues(step.arg, v, 2); break;
        case ArgForm::Values4: form.ParseValues(step.arg, v, 4); break;
        case ArgForm::Values5: form.ParseValues(step.arg, v, 5); break;
        default: break;
    }
}

// A label line becomes the scene label and ends skip mode.
void RunLabelLine(TForm1& form) {
    form.CopyCompactArgument(form.ScriptPos, form.scene);
    form.NextScriptLine();
    form.skip_mode = 0;
    form.adv_mode = Ready;
}

}  // namespace

// ---- the step ----------------------------------------------------------------------------------

void TForm1::ExecuteScriptStep() {
    // No step after a quit, none without a script, and none beyond the nesting bound (a script
    // that waits inside waits cannot grow the stack without limit).
    if (Application->Terminated() || ScriptStepDepth >= kMaxStepDepth) return;
    if (ScriptText() != ScriptBuffer.data() || ScriptPos >= ScriptBuffer.size()) return;
    StepDepth depth(ScriptStepDepth);
    const uint32_t stepNumber = ++ScriptStepCount;

    adv_mode = Busy;
    if (ScriptBuffer[ScriptPos] == '#') {
        RunLabelLine(*this);
        return;
    }
    CommandStep step;
    step.arg[0] = 0;
    step.generation = ScriptGeneration;
    step.stepNumber = stepNumber;
    step.linePos = ScriptPos;
    // A row not built yet is passed over like an other line. After "end" the later keywords
    // would be tried too, but none can match the same line.
    const CommandRow* row = MatchingRow(*this, ScriptPos, step.argPos);
    if (row && row->run) {
        ReadArgument(*this, row->form, step);
        (this->*row->run)(step);
    }
    if (!StepOwnsScript(step)) return;
    if (!step.movedOn) NextScriptLine();
    adv_mode = step.endState;
}

void TForm1::StepNextLine(CommandStep& step) {
    if (!StepOwnsScript(step)) return;
    NextScriptLine();
    step.linePos = ScriptPos;
    step.movedOn = true;
}

// A handler run during the row may have loaded or reset (generation), run steps, jumped or
// skipped (position). Moving on from there would pass over a line of the new place and
// overwrite the run state it left, so the step then leaves both as they stand. Steps run
// inside this one count even when they came back to its line (a jump back to the scene's label).
bool TForm1::StepOwnsScript(const CommandStep& step) const {
    return !Application->Terminated() && ScriptGeneration == step.generation && ScriptStepCount == step.stepNumber &&
           ScriptPos == step.linePos;
}

// ---- control rows ------------------------------------------------------------------------------

void TForm1::CmdSkip(CommandStep&) { skip_mode = 1; }
void TForm1::CmdSaveable(CommandStep&) { SavePermission = SaveOffered; }
void TForm1::CmdSaveDisable(CommandStep&) { SavePermission = SaveNotOffered; }
void TForm1::CmdEndPic(CommandStep& step) { StoreText(EndingPicture, step.arg); }
void TForm1::CmdEndBgm(CommandStep& step) { StoreText(EndingSound, step.arg); }

void TForm1::CmdBgmFadeTime(CommandStep& step) { soundfadetime = step.number < 1 ? 2000 : ClampTo<int>(step.number); }

void TForm1::CmdGbColor(CommandStep& step) { graphicbrushcolor = step.color; }
void TForm1::CmdGpColor(CommandStep& step) { graphicpencolor = step.color; }
void TForm1::CmdTextColor(CommandStep& step) { textcolor = step.color; }
void TForm1::CmdBgTextColor(CommandStep& step) { bgtextcolor = step.color; }
void TForm1::CmdSelectColor(CommandStep& step) { selectcolor = step.color; }
void TForm1::CmdSelectBackColor(CommandStep& step) { selectbackcolor = step.color; }
void TForm1::CmdSelectTextColor(CommandStep& step) { selecttextcolor = step.color; }

// The main loop carries the jump out after this step, in the same tick.
void TForm1::CmdGo(CommandStep& step) { StoreText(JumpRequest, step.arg); }

void TForm1::CmdSet(CommandStep& step) { AssignVariable(step.arg); }

// True: the command behind the condition (or the rest of the line) runs at the next step.
void TForm1::CmdIf(CommandStep& step) {
    const size_t behind = TestCondition(step.argPos);
    if (behind == kNoPosition || behind >= ScriptBuffer.size()) return;
    ScriptPos = behind;
    step.linePos = behind;
    step.movedOn = true;
}

void TForm1::CmdWait(CommandStep& step) { WaitTime(Duration(step.number)); }

void TForm1::CmdStart(CommandStep&) {
    StartTime = timeGetTime();
    UntilMark = 0;
}

void TForm1::CmdUntil(CommandStep& step) { WaitUntil(Duration(step.number)); }

// The mark is a signed 32-bit number: a longer duration is cut to its largest value.
void TForm1::CmdUntilN(CommandStep& step) { WaitUntilNext(ClampTo<int32_t>(step.number, 0)); }

void TForm1::CmdTextWait(CommandStep& step) { TELOWAIT = ClampTo<int>(step.number, 0); }
void TForm1::CmdBgmLoop(CommandStep& step) { BGMLOOP = ClampTo<int>(step.number); }
void TForm1::CmdWavLoop(CommandStep& step) { WAVLOOP = ClampTo<int>(step.number); }

void TForm1::CmdSaveWin(CommandStep& step) {
    StepNextLine(step);
    WindowRequest = WindowSave;
    if (SavePermission == SaveNotOffered) SavePermission = SaveOfferedOnce;
}

void TForm1::CmdLoadWin(CommandStep& step) {
    StepNextLine(step);
    WindowRequest = WindowLoad;
}

void TForm1::CmdSave(CommandStep& step) {
    StepNextLine(step);
    WindowRequest = WindowSaveLoad;
    if (SavePermission == SaveNotOffered) SavePermission = SaveOfferedOnce;
}
