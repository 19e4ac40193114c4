// TForm1's script-line and argument methods: offsets into ScriptBuffer, handed to scriptlines.cpp.
#include <cstring>

#include "engine/core/mainwindow.h"
#include "engine/core/scriptlines.h"

namespace {

// True only when ScriptText gives the buffer itself and pos lies inside it (the terminating zero
// included), so an offset never indexes the empty fallback text.
bool HoldsPosition(const TForm1& form, size_t pos) {
    return form.ScriptText() == form.ScriptBuffer.data() && pos < form.ScriptBuffer.size();
}

}  // namespace

// Returns the buffer as zero-terminated text only when its last byte is a zero; otherwise it
// returns an empty literal, so the scanning functions in scriptlines.cpp, which read until a zero,
// always stop inside memory they may read.
const char* TForm1::ScriptText() const {
    if (ScriptBuffer.empty() || ScriptBuffer.back() != 0) return "";
    return ScriptBuffer.data();
}

// A position that the buffer does not hold leaves ScriptPos unchanged, and so does
// SkipToNextLabel.
void TForm1::NextScriptLine() {
    if (HoldsPosition(*this, ScriptPos)) ScriptPos = vesk::NextLineStart(ScriptText(), ScriptPos);
}

void TForm1::SkipToNextLabel() {
    if (HoldsPosition(*this, ScriptPos)) ScriptPos = vesk::NextLabelLine(ScriptText(), ScriptPos);
}

// A null keyword or an outside position gives kNoPosition, and the library's kNoOffset is turned
// into the same value, as in FindLabel.
size_t TForm1::MatchCommandTag(const char* keyword, size_t pos) const {
    if (!keyword || !HoldsPosition(*this, pos)) return kNoPosition;
    size_t end = vesk::MatchCommandTag(ScriptText(), pos, keyword);
    return end == vesk::kNoOffset ? kNoPosition : end;
}

bool TForm1::MatchLabelName(const char* label, size_t pos) const {
    return label && HoldsPosition(*this, pos) && vesk::MatchLabelName(label, ScriptText() + pos);
}

// No position check is needed: over an unterminated buffer ScriptText is empty, so the search
// finds nothing.
size_t TForm1::FindLabel(const char* label) const {
    size_t pos = vesk::FindLabel(ScriptText(), label);
    return pos == vesk::kNoOffset ? kNoPosition : pos;
}

// An outside source position copies from an empty text, so dst receives an empty result instead of
// bytes read beyond the script.
void TForm1::CopyCompactArgument(size_t src, char* dst, size_t dstSize) const {
    vesk::CopyCompactArgument(HoldsPosition(*this, src) ? ScriptText() + src : "", dst, dstSize);
}

void TForm1::CopyLineArgument(size_t src, char* dst, size_t dstSize) const {
    vesk::CopyLineArgument(HoldsPosition(*this, src) ? ScriptText() + src : "", dst, dstSize);
}

// The variable context is built fresh from ScriptVariables on every call.
void TForm1::CollectScriptText(size_t src, char* dst, size_t dstSize) {
    vesk::VariableContext ctx = ScriptVariables();
    vesk::CollectScriptText(HoldsPosition(*this, src) ? ScriptText() + src : "", dst, dstSize, scene, ctx);
}

void TForm1::ParseValues(const char* text, int* values, int count) {
    vesk::VariableContext ctx = ScriptVariables();
    vesk::ParseValueList(text, values, count, ctx);
}

// A missing first or second comma gives nullptr, but x and y still hold whatever was parsed before
// it.
const char* TForm1::ParseTextPosition(const char* text, int& x, int& y) {
    size_t rest = vesk::ParseTextPosition(text, x, y);
    return rest == vesk::kNoOffset ? nullptr : text + rest;
}

int TForm1::ParseColor(const char* text) {
    vesk::VariableContext ctx = ScriptVariables();
    return vesk::ParseColor(text, ctx);
}
