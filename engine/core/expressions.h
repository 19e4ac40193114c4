// Script variables and integer expressions as pure functions over byte texts and a variable
// table (expressions.cpp, no window). TForm1's methods of the same names (variables.cpp) call
// these with the engine's table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// One script variable: a name (empty = free slot, compared exactly) and a value text.
struct VariableSlot {
    char name[64];
    char value[256];
};

constexpr int kVariableCount = 512;

namespace vesk {

constexpr size_t kVariableNameMax = 63;    // bytes of a name; longer names are cut, stored and looked up
constexpr size_t kVariableValueMax = 255;  // bytes of a value text
constexpr size_t kNoOffset = static_cast<size_t>(-1);

// What expression work needs from the engine: the 512-slot table, the generator RND draws from,
// and the refresh of the built-in variables MUSIC and TIME (may be empty, then nothing is refreshed).
struct VariableContext {
    VariableSlot* table = nullptr;
    uint64_t* randomState = nullptr;
    std::function<void()> refreshSystemVariables;
};

// ---- the table ---------------------------------------------------------------------------------
// Slot of the name, or the lowest free slot (the name is written into it, the value untouched);
// -1 when the table is full or the name is empty.
int FindVariableSlot(VariableSlot* table, const char* name);
// Slot holding the name, or -1; never creates.
int LookupVariableSlot(const VariableSlot* table, const char* name);
// The value buffer (256 bytes) of the named variable, created empty when absent; nullptr when the
// table is full or the name is empty.
char* VariableValue(VariableSlot* table, const char* name);
// The number in the variable's value; 0 when no slot holds the name.
int32_t GetVariableNumber(const VariableSlot* table, const char* name);
// Writes the decimal text of number; nothing when the table is full.
void SetVariableNumber(VariableSlot* table, const char* name, int32_t number);
// MUSIC first, then TIME, so a fresh table gives MUSIC the lower slot.
void UpdateSystemVariables(VariableSlot* table, bool musicPlaying, uint32_t clockMs);

// ---- numbers -----------------------------------------------------------------------------------
// Blanks and tabs skipped anywhere; signs before the first digit; wraps modulo 2^32.
int32_t ParseSignedNumber(const char* text);
// "%d" into out (at least 12 bytes).
void FormatNumber(int32_t number, char* out);
// Next number 0..32767 from the generator state.
int32_t NextRandom(uint64_t& state);

// ---- expressions and conditions ----------------------------------------------------------------
// A text without parentheses: reading, product and sum passes.
int32_t EvaluateFlatExpression(const char* text, const VariableSlot* table);
// Refreshes the built-ins, resolves groups and RND, then evaluates flat.
int32_t EvaluateExpression(const char* text, VariableContext& ctx);
// The "set" argument: 'name="text"' stores the text, 'name=expression' its value.
void AssignVariable(const char* argument, VariableContext& ctx);
// The "if" condition: the offset (from text) of the '[', LF or end behind the condition when it
// holds, else kNoOffset.
size_t TestCondition(const char* text, VariableContext& ctx);

}  // namespace vesk
