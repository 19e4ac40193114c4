// Feeds one text to every argument form, the expression evaluator, "set" and "if", and checks
// that the variable table keeps its shape: terminated fields, whole characters, unique names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/expressions.h"
#include "engine/core/scriptlines.h"
#include "platform/base/fixedtext.h"

namespace {

void CheckTable(const VariableSlot* table) {
    for (int i = 0; i < kVariableCount; ++i) {
        const VariableSlot& s = table[i];
        if (!std::memchr(s.name, 0, sizeof s.name) || !std::memchr(s.value, 0, sizeof s.value)) std::abort();
        if (s.name[0] == 0) continue;
        for (int j = i + 1; j < kVariableCount; ++j)
            if (std::strcmp(s.name, table[j].name) == 0) std::abort();
    }
}

void CheckTerminated(const std::vector<char>& buf) {
    if (!std::memchr(buf.data(), 0, buf.size())) std::abort();
}

int32_t InRange(int32_t v, int32_t lo, int32_t hi) {
    if (v < lo || v > hi) std::abort();
    return v;
}

// Labels are compared up to this many bytes (the terminator included).
constexpr size_t kLabelKeySize = 256;

// The lookup of the label that starts line pos. A label that fits the key finds its own line or
// an earlier one of the same name; a longer one is cut, so it may find another line or none, but
// whatever it finds is a label line.
void CheckLabelLookup(const char* t, size_t pos, const std::string& label, size_t found) {
    if (label.size() < kLabelKeySize) {
        if (found == vesk::kNoOffset || found > pos) std::abort();
    }
    if (found != vesk::kNoOffset && (found >= std::strlen(t) || t[found] != '#')) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    const char* t = text.data();

    // A small table: a few names the fuzzer can hit, one of them a double-byte name.
    std::vector<VariableSlot> table(kVariableCount);
    std::memset(table.data(), 0, sizeof(VariableSlot) * table.size());
    uint64_t seed = size;
    vesk::VariableContext ctx{table.data(), &seed,
                              [&] { vesk::UpdateSystemVariables(table.data(), (size & 1) != 0, 0x7FFFFFF0u + size); }};
    vesk::SetVariableNumber(table.data(), "a", 3);
    vesk::SetVariableNumber(table.data(), "x", -2147483647 - 1);
    vesk::StoreText(table[vesk::FindVariableSlot(table.data(), "\x82\xa0")].value, "12");

    vesk::EvaluateExpression(t, ctx);
    vesk::EvaluateFlatExpression(t, table.data());
    size_t end = vesk::TestCondition(t, ctx);
    if (end != vesk::kNoOffset && end > std::strlen(t)) std::abort();
    vesk::AssignVariable(t, ctx);
    CheckTable(table.data());

    int32_t values[5];
    vesk::ParseValueList(t, values, 5, ctx);
    int32_t color = vesk::ParseColor(t, ctx);
    InRange(color, 0, 0xFFFFFF);
    int32_t x, y;
    size_t rest = vesk::ParseTextPosition(t, x, y);
    if (rest != vesk::kNoOffset && rest > std::strlen(t)) std::abort();

    // Exact-size heap buffers, so a write past the end is caught.
    std::vector<char> arg(vesk::kArgumentSize), small(7);
    vesk::CopyCompactArgument(t, arg.data(), arg.size());
    CheckTerminated(arg);
    vesk::CopyCompactArgument(t, small.data(), small.size());
    CheckTerminated(small);
    vesk::CopyLineArgument(t, small.data(), small.size());
    CheckTerminated(small);
    std::string scene(t, std::min<size_t>(std::strlen(t), 255));
    vesk::CollectScriptText(t, arg.data(), arg.size(), scene.c_str(), ctx);
    CheckTerminated(arg);
    vesk::CollectScriptText(t, small.data(), small.size(), scene.c_str(), ctx);
    CheckTerminated(small);
    CheckTable(table.data());

    // Lines: every line start, a command tag, a label lookup of that line.
    size_t len = std::strlen(t);
    for (size_t pos = 0; pos < len; pos = vesk::NextLineStart(t, pos)) {
        size_t behind = vesk::MatchCommandTag(t, pos, "text");
        if (behind != vesk::kNoOffset && behind > len) std::abort();
        if (t[pos] == '#') {
            size_t wordEnd = pos;
            while (!std::strchr(" \t\r\n/", t[wordEnd])) ++wordEnd;  // also stops at the zero
            std::string label(t + pos, wordEnd - pos);
            CheckLabelLookup(t, pos, label, vesk::FindLabel(t, label.c_str()));
        }
        if (vesk::NextLabelLine(t, pos) > len) std::abort();
    }

    seed = 0;
    InRange(vesk::EvaluateExpression("RND(6)", ctx), 0, 5);
    return 0;
}
