// Script lines, labels, argument forms, text blocks and value readers over real script texts.
#include "engine/core/scriptlines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/engine_form.h"

namespace {

// The offset the free functions return when nothing is found.
const size_t kNone = vesk::kNoOffset;

class ScriptTest : public ::testing::Test {
protected:
    // A zeroed table: every slot starts without a name.
    VariableSlot table[kVariableCount] = {};
    uint64_t randomState = 1;
    // Ties the readers to this table and generator state, so tests can inspect both afterwards.
    vesk::VariableContext ctx{table, &randomState, {}};

    std::string Collect(const char* src, const char* scene = "", size_t size = vesk::kArgumentSize) {
        // The buffer is prefilled with 0x7f and the result is cut at the first zero, so a missing
        // terminator would show up as trailing 0x7f bytes.
        std::string buf(size, '\x7f');
        vesk::CollectScriptText(src, &buf[0], size, scene, ctx);
        return std::string(buf.c_str());
    }
    int UsedSlots() const {
        int used = 0;
        // A slot counts as used when its name is not empty.
        for (const auto& s : table) used += s.name[0] != 0;
        return used;
    }
};

std::string Compact(const char* src, size_t size = vesk::kArgumentSize) {
    std::string buf(size, '\x7f');
    vesk::CopyCompactArgument(src, &buf[0], size);
    return std::string(buf.c_str());
}

// ---- lines and labels --------------------------------------------------------------------------

TEST(ScriptLines, NextLineAndNextLabel) {
    // Lines start at offsets 0, 2, 7, 8 and 13; the text ends at 17.
    const char text[] = "a\n  #A\n\n#B x\nlast";
    EXPECT_EQ(vesk::NextLineStart(text, 0), 2u);
    // From offset 3, inside "  #A", the next line starts at the empty line at 7.
    EXPECT_EQ(vesk::NextLineStart(text, 3), 7u);  // from the middle of a line
    EXPECT_EQ(vesk::NextLineStart(text, 7), 8u);  // an empty line
    size_t end = std::strlen(text);
    EXPECT_EQ(vesk::NextLineStart(text, 13), end);
    EXPECT_EQ(vesk::NextLineStart(text, end), end) << "never passes the terminating zero";
    // A label line needs '#' as its first byte, so the indented "  #A" is skipped and "#B x" at 8
    // is found.
    EXPECT_EQ(vesk::NextLabelLine(text, 0), 8u) << "'  #A' is not a label line";
    EXPECT_EQ(vesk::NextLabelLine(text, 8), 8u) << "a label line does not move";
    EXPECT_EQ(vesk::NextLabelLine(text, 9), end);
}

struct TagCase {
    const char* line;
    const char* keyword;
    size_t want;
};

TEST(ScriptLines, MatchCommandTag) {
    // want is the offset just past ']'. Leading blanks are allowed, the keyword must match exactly
    // and in case, and nothing may stand between '[' and the keyword.
    const TagCase cases[] = {
        {"[wait] 1 000 // pause", "wait", 6},
        {"   [flip]", "flip", 9},
        {"\t [text]abc", "text", 8},
        {"[pic]a.bmp", "picture", kNone},
        {"[picture]a.bmp", "pic", kNone},
        {"[textnw]x", "text", kNone},
        {"[text]x", "textnw", kNone},
        {"[Text]x", "text", kNone},
        {"[ text]x", "text", kNone},
        {"[text", "text", kNone},
        {"[tex", "text", kNone},
        {"x[text]", "text", kNone},
        {"", "text", kNone},
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::MatchCommandTag(c.line, 0, c.keyword), c.want) << c.line;
    // "[if] 1=1 " is 9 bytes long, so "[go]" spans 9 to 12 and the result is 13.
    EXPECT_EQ(vesk::MatchCommandTag("[if] 1=1 [go]#x", 9, "go"), 13u) << "from the middle of a line";
}

TEST(ScriptLines, MatchLabelName) {
    // A label matches when what follows it is a blank, '/', CR or the end, and the label being
    // looked for may carry leading blanks.
    EXPECT_TRUE(vesk::MatchLabelName("#A", "#A  // start"));
    EXPECT_TRUE(vesk::MatchLabelName(" #A", "#A/x"));
    EXPECT_TRUE(vesk::MatchLabelName("#A", "#A\r\n"));
    EXPECT_FALSE(vesk::MatchLabelName("#A", "#AB"));
    EXPECT_FALSE(vesk::MatchLabelName("#AB", "#A"));
    EXPECT_FALSE(vesk::MatchLabelName("#a", "#A"));
}

TEST(ScriptLines, FindLabel) {
    // Lines start at 0, 8, 21, 29, 33, 36 and 40; the second "#A" at 33 is never reached.
    const char text[] = "[text]x\n#A  // start\n#B more\n #C\n#A\n#\x83\x41\n#Last";
    EXPECT_EQ(vesk::FindLabel(text, "#A"), 8u) << "the first of two";
    EXPECT_EQ(vesk::FindLabel(text, "#B"), 21u) << "a label line with further words";
    EXPECT_EQ(vesk::FindLabel(text, " #B // c"), 21u) << "the label is compacted first";
    EXPECT_EQ(vesk::FindLabel(text, "#C"), kNone) << "a '#' not at the line start";
    EXPECT_EQ(vesk::FindLabel(text, "A"), kNone) << "a label without '#'";
    EXPECT_EQ(vesk::FindLabel(text, "#\x83\x41"), 36u);
    EXPECT_EQ(vesk::FindLabel(text, "#Last"), 40u) << "the last line has no LF";
    EXPECT_EQ(vesk::FindLabel(text, "#Nowhere"), kNone);
    EXPECT_EQ(vesk::FindLabel("", "#A"), kNone);
}

// ---- argument forms ----------------------------------------------------------------------------

TEST(Arguments, CompactArgument) {
    // Blanks, tabs and CR are dropped; LF ends the argument, and so does "//", while a single '/'
    // is kept.
    struct Case {
        const char* src;
        const char* want;
    } cases[] = {
        {" 1 000 // pause", "1000"},
        {"", ""},
        {"a/b", "a/b"},
        {"a \t b\r\nc", "ab"},
        {"x\ny", "x"},
        {"\x81\x40 x", "\x81\x40x"},  // the full-width blank is kept
        {"#A  // start", "#A"},
        {"#A more // c", "#Amore"},
        {"a/", "a/"},
    };
    for (const auto& c : cases) EXPECT_EQ(Compact(c.src), c.want) << c.src;
}

// At most size-1 bytes are written, so kArgumentSize leaves room for 2047. A double-byte character
// is either kept whole or left out.
TEST(Arguments, CompactArgumentIsBoundedAtACharacter) {
    std::string longLine(3000, 'x');
    EXPECT_EQ(Compact(longLine.c_str()).size(), 2047u);
    // With size 4, "a" plus one 2-byte character is 3 bytes and fits; a second character would
    // not.
    EXPECT_EQ(Compact("a\x82\xa0\x82\xa0", 4), "a\x82\xa0");
    EXPECT_EQ(Compact("ab\x82\xa0", 4), "ab") << "half a character is never kept";
    EXPECT_EQ(Compact("abc", 1), "");
}

// Leading blanks are skipped, but inner and trailing blanks and "//" are kept; CR or LF ends the
// argument, and size 8 keeps 7 bytes.
TEST(Arguments, LineArgument) {
    char buf[64];
    vesk::CopyLineArgument("  my game//x.zns \r\nnext", buf, sizeof buf);
    EXPECT_STREQ(buf, "my game//x.zns ");
    vesk::CopyLineArgument("http://h/a b.zns", buf, 8);
    EXPECT_STREQ(buf, "http://");
    vesk::CopyLineArgument("\t", buf, sizeof buf);
    EXPECT_STREQ(buf, "");
}

// ---- text blocks -------------------------------------------------------------------------------

TEST_F(ScriptTest, TextBlockJoinsLinesUntilTheNextCommand) {
    struct Case {
        const char* src;
        const char* want;
    } cases[] = {
        {"abc\ndef\n[wait]10", "abcdef"},
        {"abc\\n\ndef\n[wait]10", "abc\ndef"},
        {"abc\\ndef", "abc\ndef"},
        {"  lead", "  lead"},
        {"a\n\nb\n#label", "ab"},
        {"a\n  [flip]\nb\n/ comment", "a  [flip]b"},
        {"a\rb\n", "a\rb"},
        {"100%x \\x", "100%x \\x"},
        {"end\n", "end"},
    };
    for (const auto& c : cases) EXPECT_EQ(Collect(c.src), c.want) << c.src;
}

TEST_F(ScriptTest, TextBlockEscapes) {
    // %s inserts the scene without its leading '#'; %v inserts a fixed text.
    EXPECT_EQ(Collect("in %s now", "#scene1"), "in scene1 now");
    EXPECT_EQ(Collect("[%s]", ""), "[]");
    EXPECT_EQ(Collect("v%v"), "v1.18");
    vesk::StoreText(table[vesk::FindVariableSlot(table, "NAME")].value, "Taro");
    EXPECT_EQ(Collect("I am $NAME$."), "I am Taro.");
    // A '$' with no closing '$' is dropped and the text around it is kept.
    EXPECT_EQ(Collect("a$b"), "ab");
    EXPECT_EQ(Collect("ab$"), "ab");
    EXPECT_EQ(Collect("$NAME$$NAME$"), "TaroTaro");
}

TEST_F(ScriptTest, TextBlockVariableRules) {
    // An unknown name is inserted as empty and gets a new slot; "$$" names nothing and takes none.
    EXPECT_EQ(Collect("[$NEW$]"), "[]");
    EXPECT_NE(vesk::LookupVariableSlot(table, "NEW"), -1) << "created empty";
    EXPECT_EQ(Collect("$$x"), "x");
    EXPECT_EQ(UsedSlots(), 1) << "an empty name takes no slot";
    vesk::StoreText(table[vesk::FindVariableSlot(table, "a b")].value, "AB");
    EXPECT_EQ(Collect("<$a b$>"), "<AB>") << "blanks belong to the name";
    // The closing '$' must stand on the same line.
    EXPECT_EQ(Collect("x$a\nb$y"), "xaby");
    // The closing '$' is looked for among the 66 bytes behind the opening one.
    std::string farthest = "<$" + std::string(65, 'n') + "$>";
    // 65 name bytes leave the closing '$' at the 66th byte behind the opening one, so it is found.
    // With 66 bytes both '$' are dropped and the name stays as plain text.
    EXPECT_EQ(Collect(farthest.c_str()), "<>");
    std::string tooFar = "<$" + std::string(66, 'n') + "$>";
    EXPECT_EQ(Collect(tooFar.c_str()), "<" + std::string(66, 'n') + ">");
}

TEST_F(ScriptTest, TextBlockWithAFullTableInsertsNothingForANewName) {
    // Fills every slot; a new name then inserts nothing and is not added.
    for (int i = 0; i < kVariableCount; ++i) vesk::FindVariableSlot(table, ("v" + std::to_string(i)).c_str());
    vesk::StoreText(table[0].value, "zero");
    EXPECT_EQ(Collect("[$new$|$v0$]"), "[|zero]");
    EXPECT_EQ(vesk::LookupVariableSlot(table, "new"), -1);
}

TEST_F(ScriptTest, TextBlockRefreshesBuiltInsAtEveryDollar) {
    // The callback runs at each '$', so $MUSIC$ and $TIME$ show the values that
    // UpdateSystemVariables(table, true, 77) writes.
    ctx.refreshSystemVariables = [&] { vesk::UpdateSystemVariables(table, true, 77); };
    EXPECT_EQ(Collect("$MUSIC$/$TIME$"), "1/77");
}

TEST_F(ScriptTest, TextBlockSecondBytesAreNotEscapes) {
    // The byte after a lead byte belongs to that character, so a '\' or '%' there starts no
    // escape. In the second case the '\' that follows is a real escape.
    EXPECT_EQ(Collect("\x95\x5cn"), "\x95\x5cn");  // a character whose second byte is '\'
    EXPECT_EQ(Collect("\x95\x5c\\n"), "\x95\x5c\n");
    EXPECT_EQ(Collect("\x81\x25s"), "\x81\x25s");  // ... or '%'
}

TEST_F(ScriptTest, TextBlockLimits) {
    std::string many(3000, 'x');
    EXPECT_EQ(Collect(many.c_str()), std::string(2047, 'x'));
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += "\n";
    lines += "y";
    // Every dropped line end counts against a step limit, so 3000 LFs stop collection before "y"
    // is reached.
    EXPECT_EQ(Collect(("a" + lines).c_str()), "a") << "dropped line ends count as steps";
    // Values of 255 bytes: the output stops at the buffer, not past it.
    vesk::StoreText(table[vesk::FindVariableSlot(table, "L")].value, std::string(255, 'v').c_str());
    std::string inserts;
    for (int i = 0; i < 20; ++i) inserts += "$L$";
    // 20 inserts of 255 bytes is 5100 bytes; output stops at 2047 bytes, or at 99 with a 100-byte
    // buffer.
    EXPECT_EQ(Collect(inserts.c_str()), std::string(2047, 'v'));
    EXPECT_EQ(Collect(inserts.c_str(), "", 100), std::string(99, 'v'));
    // A double-byte character that does not fit is left out whole.
    std::string tail = std::string(2046, 'x') + "\x82\xa0";
    // 2046 + 2 bytes would need 2048, one more than fits, so the character is dropped.
    EXPECT_EQ(Collect(tail.c_str()), std::string(2046, 'x'));
    EXPECT_EQ(Collect("ab\x82\xa0", "", 4), "ab");
}

// ---- values ------------------------------------------------------------------------------------

struct ListCase {
    const char* text;
    int32_t want[5];
};

TEST_F(ScriptTest, ValueLists) {
    vesk::StoreText(table[vesk::FindVariableSlot(table, "x")].value, "10");
    // Missing values read 0 and extra ones are ignored. A lead byte takes the comma after it, so
    // "\x81,5" is one value that reads 0 and the next values shift.
    const ListCase four[] = {
        {"10,20,30,40", {10, 20, 30, 40}},
        {"10,20,30", {10, 20, 30, 0}},
        {"10", {10, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {" 1+1 , 2*3,x,-4", {2, 6, 10, -4}},
        {"1,2,3,4,5", {1, 2, 3, 4}},
        {"\x81,5,7,8", {0, 7, 8, 0}},  // the byte behind a lead byte is never a comma
        {"1,2\x81", {1, 2, 0, 0}},
    };
    for (const auto& c : four) {
        // The -1 prefill shows that every one of the 4 slots is written, zeros included.
        int32_t v[4] = {-1, -1, -1, -1};
        vesk::ParseValueList(c.text, v, 4, ctx);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c.want[i]) << c.text << " value " << i + 1;
    }
    int32_t two[2];
    vesk::ParseValueList("100,100,20", two, 2, ctx);
    EXPECT_EQ(two[0], 100);
    EXPECT_EQ(two[1], 100);
    int32_t five[5];
    vesk::ParseValueList("1,2,3,4,5", five, 5, ctx);
    EXPECT_EQ(five[4], 5);
}

TEST_F(ScriptTest, ValuesAreEvaluatedLeftToRight) {
    // Replays the generator from the same seed: the first RND takes the first number, so values
    // are evaluated in order.
    uint64_t expect = randomState;
    int32_t r1 = vesk::NextRandom(expect);
    int32_t r2 = vesk::NextRandom(expect);
    int32_t v[2];
    vesk::ParseValueList("RND(1000),RND(1000)", v, 2, ctx);
    EXPECT_EQ(v[0], r1 % 1000);
    EXPECT_EQ(v[1], r2 % 1000);
}

TEST(Values, TextPosition) {
    int32_t x = -1, y = -1;
    const char* t = "10, 20, Hello";
    // Returns the offset just past the second comma. Without a second comma it returns kNone and
    // sets y to 0, and explicit signs are accepted.
    EXPECT_EQ(vesk::ParseTextPosition(t, x, y), 7u);
    EXPECT_EQ(std::string(t + 7), " Hello");
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(vesk::ParseTextPosition("10", x, y), kNone);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(vesk::ParseTextPosition("-5,+7", x, y), kNone);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(vesk::ParseTextPosition("1,2,", x, y), 4u);
}

TEST_F(ScriptTest, Colors) {
    // r,g,b pack red into the low byte: 255 + 128*256 = 33023. Hex is read as RRGGBB with missing
    // digits taken as 0, so "F" gives 240. Values clamp to 0..255, so 300,-5,0 gives 255, and
    // fewer than three values give 0.
    struct Case {
        const char* text;
        int32_t want;
    } cases[] = {
        {"255,128,0", 33023},
        {"FF8000", 33023},
        {"ff8000", 33023},
        {" \tFF8000", 33023},
        {"300,-5,0", 255},
        {"10,20", 0},
        {"#FF0000", 61440},
        {"FFFFFF", 16777215},
        {"1+1,2*2,0", 1026},
        {"0,0,255", 16711680},
        {"", 0},
        {"F", 240},
        {"FF", 255},
        {"FF80", 33023},
        {"1,2,3\x81", 0x030201},
        {"1,\x81", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::ParseColor(c.text, ctx), c.want) << c.text;
}

// ---- the TForm1 methods over ScriptBuffer -------------------------------------------------------

class ScriptFormTest : public ::testing::Test, public vesk::test::EngineForm {
protected:
    // Each test starts from a reset game state.
    void SetUp() override { form->ResetGameState(); }
};

// With no script every method returns kNoPosition or an empty argument without reading anything.
TEST_F(ScriptFormTest, NoScriptIsHarmless) {
    form->ScriptBuffer.clear();
    form->ScriptPos = kNoPosition;
    form->NextScriptLine();
    form->SkipToNextLabel();
    EXPECT_EQ(form->ScriptPos, kNoPosition);
    EXPECT_EQ(form->FindLabel("#A"), kNoPosition);
    EXPECT_EQ(form->MatchCommandTag("text", 0), kNoPosition);
    EXPECT_EQ(form->TestCondition(0), kNoPosition);
    char arg[16] = "junk";
    form->CopyCompactArgument(0, arg);
    EXPECT_STREQ(arg, "");
    // A buffer without its terminating zero is never read.
    form->ScriptBuffer = {'#', 'A'};
    EXPECT_EQ(form->FindLabel("#A"), kNoPosition);
}

TEST_F(ScriptFormTest, WalksTheScriptByOffsets) {
    // Lines start at 0, 12 and 15; "[if] 1=1 " puts the '[' of [go] at 24 and its end at 28.
    Load("[text]hello\n#A\n[if] 1=1 [go]#A\n");
    EXPECT_EQ(form->MatchCommandTag("text", 0), 6u);
    form->NextScriptLine();
    EXPECT_EQ(form->ScriptPos, 12u);
    EXPECT_TRUE(form->MatchLabelName("#A", 12));
    form->NextScriptLine();
    size_t behind = form->MatchCommandTag("if", form->ScriptPos);
    ASSERT_NE(behind, kNoPosition);
    size_t end = form->TestCondition(behind);
    EXPECT_EQ(end, 24u) << "the '[' of [go], as an offset into the script";
    EXPECT_EQ(form->MatchCommandTag("go", end), 28u);
    EXPECT_EQ(form->FindLabel("#A"), 12u);
    form->ScriptPos = 0;
    form->SkipToNextLabel();
    EXPECT_EQ(form->ScriptPos, 12u);
    // On the buffer's last byte NextScriptLine does not move.
    form->ScriptPos = form->ScriptBuffer.size() - 1;
    form->NextScriptLine();
    EXPECT_EQ(form->ScriptPos, form->ScriptBuffer.size() - 1);
}

TEST_F(ScriptFormTest, TextBlockUsesSceneAndBuiltIns) {
    Load("[text]%s at $TIME$ music $MUSIC$\n[wait]1\n");
    vesk::StoreText(form->scene, "#start");
    char arg[2048];
    // Offset 6 is just past "[text]". Reading $TIME$ and $MUSIC$ creates them in slots 0 and 1, in
    // the order they are reached.
    form->CollectScriptText(6, arg);
    EXPECT_EQ(std::string(arg), "start at " + std::to_string(kClockStart) + " music 0");
    EXPECT_STREQ(form->VariableTable[0].name, "MUSIC");
    EXPECT_STREQ(form->VariableTable[1].name, "TIME");
}

TEST_F(ScriptFormTest, MethodsShareTheTableAndGenerator) {
    // An unset n reads as 0, so two increments give 2; every method below uses the same table and
    // RandomState.
    form->AssignVariable("n=n+1");
    form->AssignVariable("n=n+1");
    EXPECT_EQ(form->GetVariableNumber("n"), 2);
    EXPECT_STREQ(form->VariableValue("n"), "2");
    form->RandomState = 99;
    uint64_t expect = 99;
    EXPECT_EQ(form->EvaluateExpression("RND(32768)"), vesk::NextRandom(expect));
    int v[4];
    form->ParseValues("n,n*2,n*3", v, 4);
    // With n = 2 the values are 2, 4 and 6, and the missing fourth is 0: 12 in all.
    EXPECT_EQ(v[0] + v[1] + v[2] + v[3], 12);
    EXPECT_EQ(form->ParseColor("n,0,0"), 2);
    int x, y;
    const char* in = "1,2,text";
    // This form returns a pointer just past the second comma, or nullptr where the free function
    // gives kNone.
    EXPECT_EQ(TForm1::ParseTextPosition(in, x, y), in + 4);
    EXPECT_EQ(TForm1::ParseTextPosition("1", x, y), nullptr);
}

}  // namespace
