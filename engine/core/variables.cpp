// TForm1's variable and expression methods: the engine's table handed to expressions.cpp.
#include "engine/core/expressions.h"
#include "engine/core/mainwindow.h"
#include "platform/base/clock.h"

// Bundles the variable table, the random state and a callback that refreshes the system variables.
// Expressions evaluated through it therefore read current values.
vesk::VariableContext TForm1::ScriptVariables() {
    return vesk::VariableContext{VariableTable, &RandomState, [this] { UpdateSystemVariables(); }};
}

int TForm1::FindVariableSlot(const char* name) { return vesk::FindVariableSlot(VariableTable, name); }

char* TForm1::VariableValue(const char* name) { return vesk::VariableValue(VariableTable, name); }

int TForm1::GetVariableNumber(const char* name) const { return vesk::GetVariableNumber(VariableTable, name); }

void TForm1::SetVariableNumber(const char* name, int number) { vesk::SetVariableNumber(VariableTable, name, number); }

int TForm1::ParseSignedNumber(const char* text) { return vesk::ParseSignedNumber(text); }

// The system variables take the music state and the millisecond clock at the moment of the call.
void TForm1::UpdateSystemVariables() { vesk::UpdateSystemVariables(VariableTable, MusicPlayingNow(), timeGetTime()); }

int TForm1::EvaluateFlatExpression(const char* text) const { return vesk::EvaluateFlatExpression(text, VariableTable); }

// A fresh context each call, so the refresh callback always runs against this form's table.
int TForm1::EvaluateExpression(const char* text) {
    vesk::VariableContext ctx = ScriptVariables();
    return vesk::EvaluateExpression(text, ctx);
}

void TForm1::AssignVariable(const char* argument) {
    vesk::VariableContext ctx = ScriptVariables();
    vesk::AssignVariable(argument, ctx);
}

size_t TForm1::TestCondition(size_t pos) {
    const char* text = ScriptText();
    // kNoPosition when the script text is not the loaded buffer or pos lies past its end.
    if (text != ScriptBuffer.data() || pos >= ScriptBuffer.size()) return kNoPosition;
    vesk::VariableContext ctx = ScriptVariables();
    size_t end = vesk::TestCondition(text + pos, ctx);
    // The condition's offset becomes an absolute position: pos 100 with an end of 12 gives 112.
    return end == vesk::kNoOffset ? kNoPosition : pos + end;
}
