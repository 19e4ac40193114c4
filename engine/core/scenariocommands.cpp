// The question, scenario-load and end commands of the interpreter step.
#include <cstring>
#include <memory>

#include "engine/core/mainwindow.h"
#include "engine/windows/questionbox.h"

// 'var,prompt,default': asks the player and stores the answer (or the default) in var.
void TForm1::AskVariable(const char* text) {
    char copy[1024];
    StoreText(copy, text);
    const char* firstComma = std::strchr(copy, ',');
    if (!firstComma) return;
    StoreText(AskVariableName, copy, static_cast<size_t>(firstComma - copy));
    const char* prompt = firstComma + 1;
    const char* secondComma = std::strchr(prompt, ',');
    if (!secondComma) return;
    StoreText(AskPrompt, prompt, static_cast<size_t>(secondComma - prompt));
    StoreText(AskAnswer, secondComma + 1);

    auto box = std::make_unique<TForm4>();
    Form4 = box.get();
    box->ShowModal();
    Form4 = nullptr;
    box.reset();

    // With every variable slot taken the answer has nowhere to go and is dropped.
    if (char* value = VariableValue(AskVariableName)) CopyText(value, sizeof VariableTable[0].value, AskAnswer);
}

void TForm1::CmdGet(CommandStep& step) { AskVariable(step.arg); }

// The closing sequence only asks the window to close; the step ends as usual meanwhile.
void TForm1::CmdEnd(CommandStep&) { RunEnding(); }

// A loaded scenario starts at its first line with a fresh game state; a failed load goes on
// with the next line of the old one.
void TForm1::CmdLoad(CommandStep& step) {
    if (LoadScenario(step.arg) != 0) return;
    ResetGameState();
    adv_mode = Ready;
}
