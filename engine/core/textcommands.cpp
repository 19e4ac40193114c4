// The text and choice commands: "mouse", "btext", "telo", "textnw", "text" and "sel", and the
// entries they call to put a message or a choice list before the player.
#include <cstring>
#include <string>

#include "engine/core/mainwindow.h"

// ---- entries ---------------------------------------------------------------------------------------

void TForm1::ShowText(const char* text) {
    StoreText(MessageText, text);
    MessageRest = 0;
    MessageRest = LayoutMessagePage(MessageRest);
    ShowPageWaitIcon();
}

void TForm1::ShowTextNoWait(const char* text) {
    StoreText(MessageText, text);
    MessageRest = 0;
    MessageRest = LayoutMessagePage(MessageRest);
    adv_mode = Ready;
    ShowPageWaitIcon();
}

void TForm1::ShowSelection(const char* text) {
    select_now = 0;
    LayoutSelectionList(text);
}

namespace {
// A variable name of the "mouse" argument, held to 255 bytes at a character boundary.
std::string MouseVariableName(const char* from, const char* to) {
    char name[256];
    CopyTextN(name, sizeof name, from, static_cast<size_t>(to - from));
    return name;
}
}  // namespace

// The two variables are bound by slot, not by a reference into the table: a slot that is freed
// or taken by another name later is caught at the click, and a full table binds nothing.
void TForm1::BindMouseVariables(const char* text) {
    char copy[1024];
    StoreText(copy, text);
    const char* comma = std::strchr(copy, ',');
    if (!comma) return;
    const char* second = comma + 1;
    const char* secondEnd = std::strchr(second, ',');
    if (!secondEnd) secondEnd = second + std::strlen(second);
    const std::string nameX = MouseVariableName(copy, comma);
    const std::string nameY = MouseVariableName(second, secondEnd);
    MouseVarX = nameX.empty() ? -1 : FindVariableSlot(nameX.c_str());
    MouseVarY = nameY.empty() ? -1 : FindVariableSlot(nameY.c_str());
    StoreText(MouseVarNameX, MouseVarX < 0 ? "" : VariableTable[MouseVarX].name);
    StoreText(MouseVarNameY, MouseVarY < 0 ? "" : VariableTable[MouseVarY].name);
}

bool TForm1::MouseVariableBound(int slot, const char* name) const {
    return slot >= 0 && slot < kVariableCount && name[0] != 0 && std::strcmp(VariableTable[slot].name, name) == 0;
}

// ---- rows ------------------------------------------------------------------------------------------

void TForm1::CmdMouse(CommandStep& step) {
    BindMouseVariables(step.arg);
    StepNextLine(step);
    wait_bmp = WaitIconMouse;
    ShowWaitIcon();
    step.endState = MouseWait;
}

void TForm1::CmdBText(CommandStep& step) {
    int x = 0, y = 0;
    if (const char* text = ParseTextPosition(step.arg, x, y)) DrawBackText(x, y, text);
}

void TForm1::CmdTelo(CommandStep& step) {
    int x = 0, y = 0;
    const char* text = ParseTextPosition(step.arg, x, y);
    if (text && TypeTextLine(x, y, text) == 1) DrawScreenText(x, y, text);
}

void TForm1::CmdTextNw(CommandStep& step) {
    ShowTextNoWait(step.arg);
    StepNextLine(step);
    step.endState = adv_mode;
}

void TForm1::CmdText(CommandStep& step) {
    ShowText(step.arg);
    StepNextLine(step);
    step.endState = adv_mode;
    // A choice directly behind the text is shown with it, in the same step.
    const size_t behind = MatchCommandTag("sel", ScriptPos);
    if (behind == kNoPosition) return;
    step.argPos = behind;
    CollectScriptText(behind, step.arg);
    CmdSel(step);
}

void TForm1::CmdSel(CommandStep& step) {
    ShowSelection(step.arg);
    StepNextLine(step);
    // A block without items offers nothing that a key or click could choose: it ends at once as
    // a choice of none (SELECT 0, the icon gone), so the script goes on instead of waiting for ever.
    if (select_number < 1) {
        ChooseSelection(0);
        step.endState = Ready;
        return;
    }
    step.endState = SelectWait;
}
