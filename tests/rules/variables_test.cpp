// Variable table, number reading, expressions, "set" and "if", on a real 512-slot table.
#include "engine/core/expressions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/base/fixedtext.h"

namespace {

// Each test gets a fresh zeroed table, a random state of 42, and a context that ties both together
// with no refresh callback.
class VariablesTest : public ::testing::Test {
protected:
    VariableSlot table[kVariableCount] = {};
    uint64_t randomState = 42;
    vesk::VariableContext ctx{table, &randomState, {}};

    // Creates the variable through Slot if it is missing, then stores the text as its value.
    void Set(const char* name, const char* value) { vesk::StoreText(table[Slot(name)].value, value); }
    int Slot(const char* name) { return vesk::FindVariableSlot(table, name); }
    std::string Value(const char* name) {
        int slot = vesk::LookupVariableSlot(table, name);
        return slot < 0 ? "<none>" : table[slot].value;
    }
    int UsedSlots() const {
        int used = 0;
        // A slot counts as used when the first byte of its name is not zero.
        for (const auto& s : table) used += s.name[0] != 0;
        return used;
    }
    void FillTable() {
        // The names v0 upward take every slot, so the last one is v511.
        for (int i = 0; i < kVariableCount; ++i) Slot(("v" + std::to_string(i)).c_str());
    }
    int32_t Eval(const char* text) { return vesk::EvaluateExpression(text, ctx); }
};

// ---- number reading ----------------------------------------------------------------------------

struct NumberCase {
    const char* text;
    int32_t want;
};

TEST(ParseSignedNumber, ReadsAsTheRuleSays) {
    // Spaces and tabs are skipped anywhere, so "1 2" reads 12 and "- 4" reads -4. Leading signs
    // combine: "+-3" is -3 and "--5" is 5. A sign after the digits ends the number. The digits
    // wrap modulo 2^32, so 4294967296 gives 0, 2147483648 gives INT_MIN and 4294967295 gives -1.
    const NumberCase cases[] = {
        {"abc", 0},
        {"12abc", 12},
        {"1 2", 12},
        {"--5", 5},
        {"+-3", -3},
        {"3-4", 3},
        {"", 0},
        {" \t7", 7},
        {"-", 0},
        {"007", 7},
        {"4294967296", 0},
        {"2147483648", INT_MIN},
        {"-2147483648", INT_MIN},
        {"4294967295", -1},
        {"1+2", 1},
        {"- 4", -4},
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::ParseSignedNumber(c.text), c.want) << c.text;
    EXPECT_EQ(vesk::ParseSignedNumber(nullptr), 0);
}

// ---- the table ---------------------------------------------------------------------------------

TEST_F(VariablesTest, NewNamesTakeTheLowestFreeSlotOnce) {
    // Asking for "a" a second time returns its existing slot instead of taking a new one.
    EXPECT_EQ(Slot("a"), 0);
    EXPECT_EQ(Slot("b"), 1);
    EXPECT_EQ(Slot("a"), 0);
    EXPECT_EQ(Slot("A"), 2);  // names are case-sensitive
    EXPECT_EQ(vesk::LookupVariableSlot(table, "c"), -1);
    EXPECT_EQ(vesk::GetVariableNumber(table, "c"), 0);
    EXPECT_EQ(UsedSlots(), 3) << "reading must not create";
}

TEST_F(VariablesTest, EmptyNameIsNoVariable) {
    // An empty name never takes a slot, and setting it writes nothing, not even into slot 0's
    // value.
    EXPECT_EQ(Slot(""), -1);
    EXPECT_EQ(vesk::VariableValue(table, ""), nullptr);
    vesk::SetVariableNumber(table, "", 5);
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(table[0].value[0], 0);
}

TEST_F(VariablesTest, LongNamesAreCutTo63BytesWhenStoredAndLookedUp) {
    std::string longName(70, 'n');
    // A 70-byte name is stored as its first 63 bytes. Lookups cut the wanted name the same way, so
    // both the 70-byte and the 63-byte spelling find it.
    int slot = Slot(longName.c_str());
    EXPECT_EQ(std::strlen(table[slot].name), 63u);
    EXPECT_EQ(vesk::LookupVariableSlot(table, longName.c_str()), slot);
    EXPECT_EQ(vesk::LookupVariableSlot(table, std::string(63, 'n').c_str()), slot);
    // A double-byte character across byte 63 is left out whole.
    std::string sjis = std::string(62, 'k') + "\x82\xa0" + "tail";
    // 62 single bytes plus a two-byte character would end at byte 64, so only the 62 bytes are
    // kept.
    int s2 = Slot(sjis.c_str());
    EXPECT_EQ(std::string(table[s2].name), std::string(62, 'k'));
    EXPECT_EQ(table[s2 + 1].name[0], 0) << "the neighbouring slot is untouched";
}

TEST_F(VariablesTest, FullTableStoresNothingNew) {
    FillTable();
    // With every slot taken, neither Slot, SetVariableNumber nor either form of AssignVariable
    // adds the name, and reading it still gives 0.
    EXPECT_EQ(Slot("new"), -1);
    EXPECT_EQ(vesk::VariableValue(table, "new"), nullptr);
    vesk::SetVariableNumber(table, "new", 3);
    EXPECT_EQ(vesk::GetVariableNumber(table, "new"), 0);
    vesk::AssignVariable("new=4", ctx);
    vesk::AssignVariable("new=\"x\"", ctx);
    EXPECT_EQ(vesk::LookupVariableSlot(table, "new"), -1);
    vesk::SetVariableNumber(table, "v511", 9);  // existing names still work
    EXPECT_EQ(vesk::GetVariableNumber(table, "v511"), 9);
}

TEST_F(VariablesTest, NumbersAreStoredAsDecimalText) {
    vesk::SetVariableNumber(table, "n", -7);
    EXPECT_EQ(Value("n"), "-7");
    // INT_MIN is written out in full as 11 characters.
    vesk::SetVariableNumber(table, "n", INT_MIN);
    EXPECT_EQ(Value("n"), "-2147483648");
    // A value that does not begin with a number reads as 0.
    Set("t", "abc");
    EXPECT_EQ(vesk::GetVariableNumber(table, "t"), 0);
}

TEST_F(VariablesTest, SystemVariablesMusicBeforeTime) {
    // In an empty table MUSIC takes slot 0 and TIME slot 1. The millisecond count is shown as a
    // signed 32-bit number, so 0x80000000 reads -2147483648. A second update rewrites the same two
    // slots.
    vesk::UpdateSystemVariables(table, true, 0x80000000u);
    EXPECT_STREQ(table[0].name, "MUSIC");
    EXPECT_STREQ(table[0].value, "1");
    EXPECT_STREQ(table[1].name, "TIME");
    EXPECT_STREQ(table[1].value, "-2147483648");  // negative once the clock passes 2^31 ms
    vesk::UpdateSystemVariables(table, false, 1234);
    EXPECT_STREQ(table[0].value, "0");
    EXPECT_STREQ(table[1].value, "1234");
    EXPECT_EQ(UsedSlots(), 2);
}

// ---- expressions -------------------------------------------------------------------------------

struct ExprCase {
    const char* text;
    int32_t want;
};

TEST_F(VariablesTest, EvaluateAsWritten) {
    Set("x", "10");
    Set("neg", "-7");
    Set("name", "Taro");
    Set("\x81\x81", "5");  // a name whose second byte lies in the lead-byte range
    // A group or name standing next to another operand is joined to it by addition. So "2(3)4" is
    // 2+3+4 = 9, "x(1)" is 10+1 = 11 and "2x" is 12. Spaces vanish, so "1 2+3" is 12+3. '*', '/'
    // and '%' run left to right, division truncates toward zero, and dividing by 0 gives 0. ']',
    // '<', CR and LF end the text, and overflow wraps to 32 bits.
    const ExprCase cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"2(3)4", 9},
        {"-(3)", -3},
        {"-(2+3)", -5},
        {"8/2*2", 8},
        {"7%3*2", 2},
        {"1-2*3", -5},
        {"2*-3", -6},
        {"7/-2", -3},
        {"-7%3", -1},
        {"1+2)*3", 9},
        {"(1+2", 2},
        {"3]4", 3},
        {"x(1)", 11},
        {"2x", 12},
        {"x*x", 100},
        {"unknown+1", 1},
        {"name", 0},
        {"neg*2", -14},
        {"1 2+3", 15},
        {"5/0", 0},
        {"5%0", 0},
        {"()", 0},
        {"((2))", 2},
        {"3<4", 3},
        {"1+2\n+3", 3},
        {"1+2\r+3", 3},
        {"(2)(3)", 5},
        {"2*(3+1)", 8},
        {"x-neg", 17},
        {"", 0},
        {"2147483647+1", INT_MIN},
        {"-2147483648/-1", INT_MIN},
        {"-2147483648%-1", 0},
        {"65536*65536", 0},
        {"\x81\x81(2)", 7},
        {"1\x81\x81", 6},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.want) << c.text;
}

TEST_F(VariablesTest, EvaluationDoesNotCreateVariables) {
    // Names read during evaluation take no slot, even unknown ones and one in front of a group.
    Eval("a+b*c(d)");
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(VariablesTest, ExpressionIsCutAt1023Bytes) {
    // The cut keeps 1022 zeros and the '1', which read as 1.
    std::string text(1022, '0');
    text += "12";  // the '2' is byte 1024
    EXPECT_EQ(Eval(text.c_str()), 1);
}

TEST_F(VariablesTest, GrowingRewritesStayBounded) {
    Set("a", "-2147483648");
    std::string groups;
    // 340 groups are 1020 bytes of text, which would grow to 4420 bytes if every group were
    // rewritten in full.
    for (int i = 0; i < 340; ++i) groups += "(a)";
    Eval(groups.c_str());  // each group grows to "+-2147483648+": must stay bounded, not crash
    // Each name becomes "+1000000000": the reading pass stops at a whole token once 2047 bytes
    // are used, so the 171st name and all behind it are not read.
    Set("b", "1000000000");
    std::string many, fitting;
    for (int i = 0; i < 200; ++i) many += "b+";
    for (int i = 0; i < 170; ++i) fitting += "b+";
    // Each "b+" becomes 12 bytes, so 170 of them use 2040 and the 171st would pass 2047. Both sums
    // therefore stop at 170 terms, and 170000000000 wraps to -1798691840 in 32 bits.
    EXPECT_EQ(Eval(many.c_str()), Eval(fitting.c_str()));
    EXPECT_EQ(Eval(many.c_str()), static_cast<int32_t>(static_cast<uint32_t>(170ull * 1000000000ull)));
}

TEST_F(VariablesTest, RefreshRunsBeforeEveryEvaluation) {
    // The callback counts its calls, one per EvaluateExpression.
    int refreshed = 0;
    ctx.refreshSystemVariables = [&] { ++refreshed; };
    Eval("1");
    Eval("2");
    EXPECT_EQ(refreshed, 2);
}

// ---- RND ---------------------------------------------------------------------------------------

TEST(NextRandom, StaysIn15BitsAndRepeatsForASeed) {
    // Two generators seeded with 7 must agree draw for draw. The low and high marks show that
    // 100000 draws reach both ends of 0..32767.
    uint64_t a = 7, b = 7;
    int32_t low = 32767, high = 0;
    for (int i = 0; i < 100000; ++i) {
        int32_t r = vesk::NextRandom(a);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        ASSERT_EQ(r, vesk::NextRandom(b));
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_LT(low, 100);
    EXPECT_GT(high, 32667);
}

TEST_F(VariablesTest, RndDrawsFromTheSeededGenerator) {
    Set("X", "100");
    // For each seed, the first draw from a copy of the seed predicts the value. randomState is
    // reset before each expression because the RND draws advance it.
    for (uint64_t seed : {1ull, 42ull, 123456789ull}) {
        uint64_t expect = seed;
        int32_t r1 = vesk::NextRandom(expect);
        randomState = seed;
        EXPECT_EQ(Eval("RND(6)"), r1 % 6) << seed;
        randomState = seed;
        EXPECT_EQ(Eval("RND(6)+(2)"), r1 % 6 + 2) << "only the first group is random";
        randomState = seed;
        // X reads as 100 and is added to RND(5).
        EXPECT_EQ(Eval("XRND(5)"), 100 + r1 % 5) << "the prefix ends in RND";
        randomState = seed;
        EXPECT_EQ(Eval("RND(-6)"), r1 % 6) << "a negative range keeps the sign of r";
        randomState = seed;
        EXPECT_EQ(Eval("RND(0)"), 0);
        randomState = seed;
        // Lowercase rnd is an unknown variable, read as 0, plus the group 6, and it draws nothing.
        EXPECT_EQ(Eval("rnd(6)"), 6) << "only upper-case RND is random";
        EXPECT_EQ(randomState, seed);
    }
}

// ---- "set" -------------------------------------------------------------------------------------

struct AssignCase {
    const char* argument;
    const char* name;
    const char* want;  // "<none>" = not created
};

TEST_F(VariablesTest, AssignForms) {
    // The right side is evaluated, so "n=n+1" on a new n gives 1, and '[' ends "k=1[x]" after the
    // 1. A quoted value is stored as written, so "1+2" is not evaluated. An unclosed quote or a
    // missing '=' creates nothing. A CR ends the argument, so "w=2\r=3" stores 2.
    const AssignCase cases[] = {
        {"n=n+1", "n", "1"},
        {"m=3*4", "m", "12"},
        {"k=1[x]", "k", "1"},
        {"s=\"Taro Yamada\"", "s", "Taro Yamada"},
        {"e=\"1+2\"", "e", "1+2"},
        {"q=\"abc", "q", "<none>"},
        {"abc", "abc", "<none>"},
        {"\"x\"", "\"x\"", "<none>"},
        {"\x81\x5b=5", "\x81\x5b", "5"},  // the second byte 0x5B is not a '[' that cuts
        {"w=2\r=3", "w", "2"},
    };
    for (const auto& c : cases) {
        vesk::AssignVariable(c.argument, ctx);
        EXPECT_EQ(Value(c.name), c.want) << c.argument;
    }
}

TEST_F(VariablesTest, AssignWithEmptyNameTakesNoSlot) {
    vesk::AssignVariable("=5", ctx);
    vesk::AssignVariable("=\"v\"", ctx);
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(table[0].value[0], 0);
}

TEST_F(VariablesTest, AssignCreatesTheVariableBeforeTheBuiltIns) {
    // The target is created first, so n takes slot 0 before the refresh puts MUSIC in slot 1; TIME
    // reads as 5.
    ctx.refreshSystemVariables = [&] { vesk::UpdateSystemVariables(table, false, 5); };
    vesk::AssignVariable("n=TIME", ctx);
    EXPECT_STREQ(table[0].name, "n");
    EXPECT_STREQ(table[0].value, "5");
    EXPECT_STREQ(table[1].name, "MUSIC");
}

TEST_F(VariablesTest, LongQuotedValueIsCutAtACharacter) {
    // 254 bytes plus a two-byte character would pass the 255-byte value limit, so the character
    // and everything after it are dropped. Slot 1 stays empty, so no stray variable is made from
    // the rest.
    std::string arg = "v=\"" + std::string(254, 'a') + "\x82\xa0" + "bbb\"";
    vesk::AssignVariable(arg.c_str(), ctx);
    EXPECT_EQ(Value("v"), std::string(254, 'a'));
    EXPECT_EQ(table[1].name[0], 0);
}

// ---- "if" --------------------------------------------------------------------------------------

struct ConditionCase {
    const char* text;
    size_t want;  // offset of the condition's end, or kNoOffset
};

TEST_F(VariablesTest, Conditions) {
    Set("a", "1");
    Set("b", "2");
    const size_t none = vesk::kNoOffset;
    // The result is the offset where the condition ends. Blanks before a '[' are counted ("1=1
    // [go]#x" gives 4), but an LF stops it. A two-byte character is taken whole, so its 0x5B
    // second byte does not cut ("1=1\x81\x5b[go]" gives 5). A false comparison, a lone value or a
    // malformed operator gives kNoOffset.
    const ConditionCase cases[] = {
        {"a<b", 3},         {"a>b", none},   {"a = = b", none}, {"a=1", 3},        {"a<>b", 4},
        {"a!b", 3},         {"a!=b", 4},     {"a=!b", 4},       {"b>=a", 4},       {"a=>b", none},
        {"a<=a", 4},        {"b=<a", none},  {"a==a", 4},       {"b>a", 3},        {"b<a", none},
        {"a < b", 5},       {"1", none},     {"", none},        {"1=1 [go]#x", 4}, {"1=2 [go]#x", none},
        {"1 [go]#x", none}, {"1=1\n[x]", 3}, {"1\n=1", none},   {"(a+1)=b", 7},    {"1=1\x81\x5b[go]", 5},
        {"0-1<0", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::TestCondition(c.text, ctx), c.want) << c.text;
}

// Every spelling of every comparison, with the right operand one less than, equal to and one
// more than the left; operands as numbers, as variables holding numbers, and as variables
// holding texts (which read as the number they begin with, or 0).
TEST_F(VariablesTest, EveryComparisonAtTheBoundary) {
    enum Relation { Less, Equal, Greater };
    struct Operator {
        const char* text;
        bool holds[3];
    };  // holds when a is less, equal, greater than b
    const Operator operators[] = {
        {"<", {true, false, false}},  {">", {false, false, true}},  {"=", {false, true, false}},
        {"==", {false, true, false}}, {"<=", {true, true, false}},  {"=<", {true, true, false}},
        {">=", {false, true, true}},  {"=>", {false, true, true}},  {"> =", {false, true, true}},
        {"<>", {true, false, true}},  {"!=", {true, false, true}},  {"=!", {true, false, true}},
        {"!", {true, false, true}},   {"< >", {true, false, true}},
    };
    Set("n", "7");
    Set("word", "abc");
    Set("mixed", "12abc");
    Set("minus", "-3");
    struct Left {
        const char* text;
        int value;
    };
    const Left lefts[] = {{"5", 5}, {"-3", -3}, {"n", 7}, {"word", 0}, {"mixed", 12}, {"minus", -3}, {"(n+1)", 8}};
    for (const Operator& op : operators) {
        for (const Left& left : lefts) {
            for (int delta : {1, 0, -1}) {  // b = a + delta: a is less, equal, greater
                const Relation relation = delta > 0 ? Less : delta == 0 ? Equal : Greater;
                const std::string b = std::to_string(left.value + delta);
                Set("r", b.c_str());
                // rt holds the same number followed by "xyz", and must compare like the number
                // itself.
                Set("rt", (b + "xyz").c_str());
                for (const std::string& right : {b, std::string("r"), std::string("rt")}) {
                    const std::string text = std::string(left.text) + op.text + right;
                    const size_t got = vesk::TestCondition(text.c_str(), ctx);
                    // A true comparison consumes the whole text, so the expected offset is its
                    // length.
                    EXPECT_EQ(got, op.holds[relation] ? text.size() : vesk::kNoOffset)
                        << text << " with " << left.value << " against " << b;
                }
            }
        }
    }
}

}  // namespace
