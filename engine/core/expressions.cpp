// The variable table, numbers, expressions and conditions over byte texts (no window, no Qt).
#include "engine/core/expressions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/fixedtext.h"
#include "platform/base/sjis.h"

namespace vesk {
namespace {

constexpr size_t kExpressionCut = 1023;  // bytes of an expression that are read
constexpr size_t kWorkTextMax = 2047;    // bound of every rewritten work text
// Sized for AssignVariable's work copy of its argument; a longer argument is cut before the quote,
// '=' or '[' is searched for.
constexpr size_t kAssignmentCut = 511;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// Arithmetic is done in uint32_t, where overflow wraps by definition, and only the result is
// turned back into a signed value; this gives two's-complement wrapping without signed overflow.
int32_t ToInt32(uint32_t u) { return static_cast<int32_t>(u); }

// Bytes that end a flat expression: nothing behind them is read.
bool EndsExpression(uint8_t c) {
    // Comparison bytes and brackets end the reading, so for "A<3[go #X]" the left side of a
    // condition reads only "A".
    return c == 0 || c == '!' || c == '<' || c == '=' || c == '>' || c == '[' || c == ']' || c == '\r' || c == '\n';
}

bool IsOperatorByte(uint8_t c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '(' || c == ')';
}

// A name starts at any other byte and runs on through digits, so "A1" is one name; it stops at a
// blank, an operator or an end byte.
bool EndsName(uint8_t c) { return EndsExpression(c) || IsBlank(c) || IsOperatorByte(c); }

bool IsComparisonByte(uint8_t c) { return c == '!' || c == '<' || c == '=' || c == '>'; }

// The name as the table keeps it: at most 63 bytes, cut at a character boundary.
void StoredName(const char* name, char (&key)[kVariableNameMax + 1]) { CopyText(key, sizeof key, name); }

bool SlotHolds(const VariableSlot& slot, const char* key) {
    return std::strncmp(slot.name, key, sizeof slot.name) == 0;
}

// The length of text that fits limit bytes without splitting a character.
size_t FitLength(const std::string& s, size_t limit) { return SjisFitLength(s.data(), s.size(), limit); }

// For example, 65536 * 65536 wraps to 0 instead of overflowing.
int32_t Multiply(int32_t a, int32_t b) { return ToInt32(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// Truncates toward zero; a zero divisor gives 0 and the one quotient that does not fit wraps.
int32_t Divide(int32_t a, int32_t b) {
    if (b == 0) return 0;
    // INT32_MIN / -1 is the one quotient that does not fit; negating in unsigned arithmetic turns
    // it back into INT32_MIN, and any other a into -a.
    if (b == -1) return ToInt32(0u - static_cast<uint32_t>(a));
    return a / b;
}

int32_t Remainder(int32_t a, int32_t b) {
    // x % -1 is always 0, and returning early also avoids INT32_MIN % -1, whose quotient
    // overflows.
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// A negative number becomes "+-5", which ParseSignedNumber still reads as -5. The longest text,
// "+-2147483648", needs 13 of the 16 bytes.
std::string PlusNumber(int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "+%d", number);
    return text;
}

// First pass: blanks dropped, names replaced by "+value", everything behind an end byte ignored.
std::string ReadFlatExpression(const char* text, const VariableSlot* table) {
    std::string work;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (!EndsExpression(*p)) {
        if (IsBlank(*p)) {
            ++p;
            continue;
        }
        if (IsDigit(*p) || IsOperatorByte(*p)) {
            if (work.size() + 1 > kWorkTextMax) break;
            work += static_cast<char>(*p++);
            continue;
        }
        const uint8_t* start = p;
        while (!EndsName(*p)) p += (IsScriptLeadByte(*p) && p[1] != 0) ? 2 : 1;
        std::string name(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
        // A name that no slot holds reads as "+0". For example, "A*2" with A = 3 becomes "+3*2".
        std::string number = PlusNumber(GetVariableNumber(table, name.c_str()));
        // A piece that would pass the bound stops the reading, so an over-long expression is cut
        // rather than written past the bound.
        if (work.size() + number.size() > kWorkTextMax) break;
        work += number;
    }
    return work;
}

// Second pass: the leftmost "*", "/" or "%" with its two operands becomes "+result", until none is left.
void ApplyProducts(std::string& work) {
    for (;;) {
        size_t op = work.find_first_of("*/%");
        if (op == std::string::npos) return;
        size_t digitsEnd = op;
        while (digitsEnd > 0 && !IsDigit(work[digitsEnd - 1])) --digitsEnd;
        size_t begin = 0;
        if (digitsEnd > 0) {
            size_t digitsStart = digitsEnd;
            while (digitsStart > 0 && IsDigit(work[digitsStart - 1])) --digitsStart;
            // The operand begins one byte before its digits, so its sign comes with it. In "5-2*3"
            // the left operand is "-2", and the text becomes "5+-6", which sums to -1.
            begin = digitsStart == 0 ? 0 : digitsStart - 1;
        }
        // ParseSignedNumber stops at the operator, so only the operand is read. With no digits on
        // the left, as in "*3", the operand is 0.
        int32_t left = ParseSignedNumber(work.c_str() + begin);
        int32_t right = ParseSignedNumber(work.c_str() + op + 1);
        size_t end = op + 1;
        while (end < work.size() && !IsDigit(work[end])) ++end;
        while (end < work.size() && IsDigit(work[end])) ++end;
        int32_t result = work[op] == '*'   ? Multiply(left, right)
                         : work[op] == '/' ? Divide(left, right)
                                           : Remainder(left, right);
        // The replacement holds no '*', '/' or '%', so each round removes one operator and the
        // loop ends. Working leftmost first makes "8/2*2" give 8, not 2.
        work.replace(begin, end - begin, PlusNumber(result));
    }
}

// Third pass: every number in turn is added to the total.
int32_t SumNumbers(const std::string& work) {
    uint32_t total = 0;
    size_t pos = 0;
    while (pos < work.size()) {
        // Each read takes in the signs before the number, so "5+-6" adds 5 and then -6. A trailing
        // "+" reads as 0.
        total += static_cast<uint32_t>(ParseSignedNumber(work.c_str() + pos));
        while (pos < work.size() && !IsDigit(work[pos])) ++pos;
        while (pos < work.size() && IsDigit(work[pos])) ++pos;
    }
    return ToInt32(total);
}

// The first 1023 bytes of the line, cut at a character boundary.
std::string ExpressionLine(const char* text) {
    size_t len = 0;
    while (len <= kExpressionCut && text[len] != 0 && text[len] != '\r' && text[len] != '\n') ++len;
    return std::string(text, SjisFitLength(text, len, kExpressionCut));
}

bool EndsWithRnd(const std::string& s) { return s.size() >= 3 && s.compare(s.size() - 3, 3, "RND") == 0; }

}  // namespace

// ---- the table ---------------------------------------------------------------------------------

int LookupVariableSlot(const VariableSlot* table, const char* name) {
    if (!table || !name) return -1;
    char key[kVariableNameMax + 1];
    StoredName(name, key);
    // An empty key would match every free slot, so it is refused here.
    if (key[0] == 0) return -1;
    for (int i = 0; i < kVariableCount; ++i)
        if (SlotHolds(table[i], key)) return i;
    return -1;
}

int FindVariableSlot(VariableSlot* table, const char* name) {
    int slot = LookupVariableSlot(table, name);
    // A name whose cut form is empty passes this test. FindVariableSlot stores such a name in a
    // free slot, but LookupVariableSlot never finds it.
    if (slot >= 0 || !table || !name || name[0] == 0) return slot;
    for (int i = 0; i < kVariableCount; ++i) {
        if (table[i].name[0] == 0) {
            StoreText(table[i].name, name);
            return i;
        }
    }
    return -1;
}

char* VariableValue(VariableSlot* table, const char* name) {
    int slot = FindVariableSlot(table, name);
    return slot < 0 ? nullptr : table[slot].value;
}

int32_t GetVariableNumber(const VariableSlot* table, const char* name) {
    int slot = LookupVariableSlot(table, name);
    if (slot < 0) return 0;
    char value[kVariableValueMax + 1];
    // The copy stops at the 256-byte field even when the value has no terminator, so parsing
    // always ends inside the buffer.
    StoreText(value, table[slot].value, strnlen(table[slot].value, sizeof table[slot].value));
    return ParseSignedNumber(value);
}

void SetVariableNumber(VariableSlot* table, const char* name, int32_t number) {
    char* value = VariableValue(table, name);
    // SetVariableNumber creates the variable if it is absent, as VariableValue does.
    if (value) FormatNumber(number, value);
}

void UpdateSystemVariables(VariableSlot* table, bool musicPlaying, uint32_t clockMs) {
    SetVariableNumber(table, "MUSIC", musicPlaying ? 1 : 0);
    // A clock past 2^31 ms shows up as a negative TIME.
    SetVariableNumber(table, "TIME", ToInt32(clockMs));
}

// ---- numbers -----------------------------------------------------------------------------------

int32_t ParseSignedNumber(const char* text) {
    if (!text) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    uint32_t value = 0;
    bool negative = false;
    bool digits = false;
    for (;; ++p) {
        uint8_t c = *p;
        // Blanks are skipped even between digits, so " - 1 2" reads as -12.
        if (IsBlank(c)) continue;
        if (IsDigit(c)) {
            value = value * 10u + static_cast<uint32_t>(c - '0');
            digits = true;
        } else if (!digits && c == '-') {
            // Each '-' flips the sign, so "-+-5" reads as 5. After the first digit, a sign ends
            // the number.
            negative = !negative;
        } else if (!digits && c == '+') {
        } else {
            break;
        }
    }
    return ToInt32(negative ? 0u - value : value);
}

// Twelve bytes hold "-2147483648" plus its terminator.
void FormatNumber(int32_t number, char* out) { std::snprintf(out, 12, "%d", number); }

int32_t NextRandom(uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // This is a 64-bit linear congruential step. Bits 33 to 47 give 15 bits, 0..32767.
    return static_cast<int32_t>((state >> 33) & 0x7FFF);
}

// ---- expressions and conditions ----------------------------------------------------------------

int32_t EvaluateFlatExpression(const char* text, const VariableSlot* table) {
    if (!text) return 0;
    std::string work = ReadFlatExpression(text, table);
    // Products are resolved before the sum, which gives '*', '/' and '%' precedence over '+' and
    // '-'.
    ApplyProducts(work);
    return SumNumbers(work);
}

int32_t EvaluateExpression(const char* text, VariableContext& ctx) {
    if (ctx.refreshSystemVariables) ctx.refreshSystemVariables();
    if (!text) return 0;
    std::string work = ExpressionLine(text);
    for (;;) {
        size_t close = work.find(')');
        if (close == std::string::npos) return EvaluateFlatExpression(work.c_str(), ctx.table);
        std::string tail = work.substr(close + 1);
        // '(' is never a second byte, so the search goes back byte by byte.
        size_t open = close == 0 ? std::string::npos : work.rfind('(', close - 1);
        std::string prefix, inner;
        if (open == std::string::npos) {
            inner = work.substr(0, close);
        } else {
            prefix = work.substr(0, open);
            inner = work.substr(open + 1, close - open - 1);
        }
        int32_t value = EvaluateFlatExpression(inner.c_str(), ctx.table);
        if (EndsWithRnd(prefix)) {
            prefix.resize(prefix.size() - 3);
            uint64_t fallback = 0;
            // Without a generator state, each RND starts from a fresh zero state and so draws the
            // same number every time.
            int32_t r = NextRandom(ctx.randomState ? *ctx.randomState : fallback);
            // "RND(6)" gives 0..5. A divisor of 0 or -1 gives 0.
            value = value == 0 ? 0 : Remainder(r, value);
        }
        // The "+" keeps the value from joining digits that follow: "(2)3" becomes "+2+3", which
        // gives 5. Each round removes one ')', so the loop ends.
        work = prefix + PlusNumber(value) + "+" + tail;
        work.resize(FitLength(work, kWorkTextMax));
    }
}

void AssignVariable(const char* argument, VariableContext& ctx) {
    if (!argument) return;
    char arg[kAssignmentCut + 1];
    StoreText(arg, argument);
    // In the text form, 'A="hi"' stores hi. The '=' is searched for from the start of the line,
    // and anything after the closing quote is dropped.
    if (char* open = std::strchr(arg, '"')) {
        char* close = std::strchr(open + 1, '"');
        if (!close) return;
        *close = 0;
        char* eq = std::strchr(arg, '=');
        if (!eq) return;
        std::string name(arg, static_cast<size_t>(eq - arg));
        std::string text(open + 1);  // the name may overlap the value when '=' stands inside the quotes
        if (char* value = VariableValue(ctx.table, name.c_str())) CopyText(value, kVariableValueMax + 1, text.c_str());
        return;
    }
    for (char* p = arg; *p; ++p) {
        if (*p == '[' || *p == '\r' || *p == '\n') {
            *p = 0;
            break;
        }
        // A lead byte is stepped over together with its second byte, so a second byte equal to '['
        // does not cut the line.
        if (IsScriptLeadByte(static_cast<uint8_t>(*p)) && p[1] != 0) ++p;
    }
    char* eq = std::strchr(arg, '=');
    if (!eq) return;
    *eq = 0;
    char* value = VariableValue(ctx.table, arg);
    if (!value) return;  // table full, or no name
    // The slot is created before the expression is evaluated. For a new A, "A=A+1" therefore reads
    // the empty value as 0 and stores 1.
    FormatNumber(EvaluateExpression(eq + 1, ctx), value);
}

size_t TestCondition(const char* text, VariableContext& ctx) {
    if (!text) return kNoOffset;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    size_t i = 0;
    while (t[i] != 0 && t[i] != '\n' && !IsComparisonByte(t[i])) ++i;
    // A condition without a comparison byte never holds.
    if (!IsComparisonByte(t[i])) return kNoOffset;
    bool bang = false, less = false, equal = false, greater = false;
    for (; IsComparisonByte(t[i]) || IsBlank(t[i]); ++i) {
        bang |= t[i] == '!';
        less |= t[i] == '<';
        equal |= t[i] == '=';
        greater |= t[i] == '>';
    }
    size_t runEnd = i;
    int32_t a = EvaluateExpression(text, ctx);
    int32_t b = EvaluateExpression(text + runEnd, ctx);
    bool holds;
    // "!=" and "<>" both test for inequality. The order and doubling of the bytes in the run do
    // not matter, so "=>" means ">=" and "==" means "=".
    if (bang || (less && greater)) holds = a != b;
    else if (equal && greater) holds = a >= b;
    else if (equal && less) holds = a <= b;
    else if (equal) holds = a == b;
    else if (greater) holds = a > b;
    else holds = a < b;
    if (!holds) return kNoOffset;
    // A second byte may be '[' and never ends the condition; a line end always does.
    size_t end = runEnd;
    // CR does not end the scan, but LF does. For "A=1[go #X]" that holds, the result is 3, the
    // offset of '['.
    while (t[end] != 0 && t[end] != '\n' && t[end] != '[')
        end += (IsScriptLeadByte(t[end]) && t[end + 1] != 0 && t[end + 1] != '\n') ? 2 : 1;
    return end;
}

}  // namespace vesk
