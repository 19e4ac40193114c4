// Script lines and command arguments over the zero-terminated script text (no window, no Qt).
#include "engine/core/scriptlines.h"

#include <cstring>
#include <string>

#include "engine/core/version.h"
#include "platform/base/asciicase.h"
#include "platform/base/fixedtext.h"
#include "platform/base/sjis.h"

namespace vesk {
namespace {

constexpr size_t kValueListCopy = 1024;
constexpr size_t kLabelCopy = 256;

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

bool EndsWord(uint8_t c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/'; }

const uint8_t* Bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

const char* SkipBlanks(const char* p) {
    while (IsBlank(static_cast<uint8_t>(*p))) ++p;
    return p;
}

// Writes into a fixed buffer, never past it; a text that does not fit is cut at a character.
class BoundedOutput {
public:
    BoundedOutput(char* dst, size_t size) : dst_(dst), size_(size) {}

    bool Full() const { return full_; }

    void Put(uint8_t c) {
        if (n_ + 1 >= size_) {
            full_ = true;
            return;
        }
        dst_[n_++] = static_cast<char>(c);
    }

    void PutPair(uint8_t lead, uint8_t second) {
        if (n_ + 2 >= size_) {
            full_ = true;
            return;
        }
        dst_[n_++] = static_cast<char>(lead);
        dst_[n_++] = static_cast<char>(second);
    }

    void PutText(const char* s, size_t len) {
        size_t room = size_ - 1 - n_;
        size_t fit = SjisFitLength(s, len, room);
        std::memcpy(dst_ + n_, s, fit);
        n_ += fit;
        if (fit < len) full_ = true;
    }

    // Terminates; a byte-wise copy that was cut drops a lead byte left without its second byte.
    void Finish(bool trimPartial) {
        if (full_ && trimPartial) n_ = WholeCharacterPrefix(dst_, n_);
        dst_[n_] = 0;
    }

private:
    char* dst_;
    size_t size_;
    size_t n_ = 0;
    bool full_ = false;
};

// The next ',' from p, stepping over second bytes; a lead byte before the end counts as no comma.
char* FindValueComma(char* p) {
    for (; *p; ++p) {
        if (IsScriptLeadByte(static_cast<uint8_t>(*p))) {
            if (p[1] == 0) return nullptr;
            ++p;
        } else if (*p == ',') {
            return p;
        }
    }
    return nullptr;
}

// Evaluates n comma-separated values from a 1024-byte copy. Returns whether every comma was
// found; when one is missing and restOnMissing is set, that value takes the rest of the text.
bool EvaluateValues(const char* text, int32_t* out, int n, VariableContext& ctx, bool restOnMissing) {
    char copy[kValueListCopy];
    StoreText(copy, text ? text : "");
    for (int i = 0; i < n; ++i) out[i] = 0;
    char* start = const_cast<char*>(SkipBlanks(copy));
    for (int k = 0; k < n - 1; ++k) {
        char* comma = FindValueComma(start);
        if (!comma) {
            if (restOnMissing) out[k] = EvaluateExpression(start, ctx);
            return false;
        }
        *comma = 0;
        out[k] = EvaluateExpression(start, ctx);
        start = comma + 1;
    }
    if (n > 0) out[n - 1] = EvaluateExpression(start, ctx);
    return true;
}

int HexDigitValue(uint8_t c) {
    c = static_cast<uint8_t>(AsciiLower(static_cast<char>(c)));
    if (c >= '0' && c <= '9') return c - '0';
    return c - 87;
}

int32_t ClampComponent(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

// ---- lines and labels --------------------------------------------------------------------------

size_t NextLineStart(const char* text, size_t pos) {
    while (text[pos] != 0 && text[pos] != '\n') ++pos;
    return text[pos] == '\n' ? pos + 1 : pos;
}

size_t NextLabelLine(const char* text, size_t pos) {
    while (text[pos] != '#' && text[pos] != 0) pos = NextLineStart(text, pos);
    return pos;
}

size_t MatchCommandTag(const char* text, size_t pos, const char* keyword) {
    const char* p = SkipBlanks(text + pos);
    if (*p != '[') return kNoOffset;
    ++p;
    size_t len = std::strlen(keyword);
    if (std::strncmp(p, keyword, len) != 0 || p[len] != ']') return kNoOffset;
    return static_cast<size_t>(p + len + 1 - text);
}

bool MatchLabelName(const char* label, const char* p) {
    const uint8_t* a = Bytes(SkipBlanks(label));
    const uint8_t* b = Bytes(SkipBlanks(p));
    for (;; ++a, ++b) {
        if (EndsWord(*a) && EndsWord(*b)) return true;
        if (*a != *b) return false;
    }
}

size_t FindLabel(const char* text, const char* label) {
    char key[kLabelCopy];
    CopyCompactArgument(label ? label : "", key, sizeof key);
    for (size_t pos = 0; text[pos] != 0; pos = NextLineStart(text, pos)) {
        if (text[pos] == '#' && MatchLabelName(key, text + pos)) return pos;
    }
    return kNoOffset;
}

// ---- argument forms ----------------------------------------------------------------------------

void CopyCompactArgument(const char* src, char* dst, size_t dstSize) {
    if (dstSize == 0) return;
    BoundedOutput out(dst, dstSize);
    for (const uint8_t* p = Bytes(src); !out.Full(); ++p) {
        uint8_t c = *p;
        if (c == 0 || c == '\n' || c == '\r' || (c == '/' && p[1] == '/')) break;
        if (!IsBlank(c)) out.Put(c);
    }
    out.Finish(true);
}

void CopyLineArgument(const char* src, char* dst, size_t dstSize) {
    if (dstSize == 0) return;
    BoundedOutput out(dst, dstSize);
    for (const uint8_t* p = Bytes(SkipBlanks(src)); !out.Full() && *p != 0 && *p != '\n' && *p != '\r'; ++p)
        out.Put(*p);
    out.Finish(true);
}

void CollectScriptText(const char* src, char* dst, size_t dstSize, const char* scene, VariableContext& ctx) {
    if (dstSize == 0) return;
    BoundedOutput out(dst, dstSize);
    const uint8_t* p = Bytes(src);
    size_t steps = 0;
    while (steps < kTextBlockSteps && !out.Full()) {
        uint8_t c = *p;
        if (c == 0) break;
        if (c == '\n') {
            if (p[1] == '#' || p[1] == '/' || p[1] == '[') break;
            ++p;  // source lines are joined with nothing between them
        } else if (c == '\\' && p[1] == 'n') {
            out.Put('\n');
            p += 2;
        } else if (c == '%' && p[1] == 's') {
            if (scene && scene[0]) out.PutText(scene + 1, std::strlen(scene + 1));
            p += 2;
        } else if (c == '%' && p[1] == 'v') {
            out.PutText(kEngineVersionText, std::strlen(kEngineVersionText));
            p += 2;
        } else if (c == '$') {
            if (ctx.refreshSystemVariables) ctx.refreshSystemVariables();
            // The closing '$' is looked for on this line only, and never past the end of the text.
            const uint8_t* close = nullptr;
            for (size_t k = 1; k <= 66 && p[k] != 0 && p[k] != '\n'; ++k) {
                if (p[k] == '$') {
                    close = p + k;
                    break;
                }
            }
            if (!close) {
                ++p;  // a lone '$' is dropped
            } else {
                std::string name(reinterpret_cast<const char*>(p + 1), static_cast<size_t>(close - p - 1));
                if (const char* value = VariableValue(ctx.table, name.c_str()))
                    out.PutText(value, strnlen(value, kVariableValueMax + 1));
                p = close + 1;
            }
        } else if (IsScriptLeadByte(c) && p[1] != 0 && p[1] != '\n') {
            // A second byte is never read as the start of an escape.
            if (steps + 2 > kTextBlockSteps) break;
            out.PutPair(c, p[1]);
            p += 2;
            ++steps;
        } else {
            out.Put(c);
            ++p;
        }
        ++steps;
    }
    out.Finish(false);
}

// ---- values ------------------------------------------------------------------------------------

void ParseValueList(const char* text, int32_t* out, int n, VariableContext& ctx) {
    EvaluateValues(text, out, n, ctx, true);
}

size_t ParseTextPosition(const char* text, int32_t& x, int32_t& y) {
    x = 0;
    y = 0;
    if (!text) return kNoOffset;
    x = ParseSignedNumber(text);
    const char* first = std::strchr(text, ',');
    if (!first) return kNoOffset;
    y = ParseSignedNumber(first + 1);
    const char* second = std::strchr(first + 1, ',');
    if (!second) return kNoOffset;
    return static_cast<size_t>(second + 1 - text);
}

int32_t ParseColor(const char* text, VariableContext& ctx) {
    if (!text) return 0;
    const char* p = SkipBlanks(text);
    int32_t rgb[3] = {0, 0, 0};
    if (std::strchr(p, ',')) {
        // A partly given colour is never used.
        if (!EvaluateValues(p, rgb, 3, ctx, false)) return 0;
    } else {
        // Missing digits of a short text count as '0'.
        int digit[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 6 && p[i] != 0; ++i) digit[i] = HexDigitValue(static_cast<uint8_t>(p[i]));
        for (int i = 0; i < 3; ++i) rgb[i] = digit[2 * i] * 16 + digit[2 * i + 1];
    }
    return ClampComponent(rgb[0]) + ClampComponent(rgb[1]) * 256 + ClampComponent(rgb[2]) * 65536;
}

}  // namespace vesk
