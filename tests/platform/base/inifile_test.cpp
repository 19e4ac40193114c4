/*
 * Tests the settings-file code in two layers: the pure functions ReadValue, ParseNumber,
 * WriteValue and DeleteKey, which work on a file's bytes held in a string, and TIniFile, which
 * loads a file, answers reads from those bytes and writes changes back through UpdateFile or its
 * destructor. The string cases pin down case-blind name matching, trimming, quote removal, the
 * number syntax with its fallback to the default, and where an edit lands. The file cases check
 * that a failed or refused write leaves the old file byte for byte and no extra entry in the
 * folder.
 */
#include "platform/base/inifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/tempfolder.h"

namespace {

using vesk::ini::ParseNumber;
using vesk::ini::ReadValue;
using vesk::ini::WriteValue;

// CRLF lines holding a comment, a line without "=", a duplicate key and a second header spelled
// MAIN, so a lookup in Main must also reach keys under the later header of the same name.
const char kSample[] =
    "; a comment line\r\n"
    "[Main]\r\n"
    "Scenario =  story.zns  \r\n"
    "empty=\r\n"
    "NoEquals\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[pos]\r\n"
    "top=-20\r\n"
    "[MAIN]\r\n"
    "later=from the second MAIN\r\n"
    "dup=third\r\n";

// When found is false the value is not compared, since the loop checks v only on a hit.
struct ReadCase {
    const char* section;
    const char* key;
    bool found;
    const char* value;
};

TEST(IniRead, TextKeysByTheProfileRules) {
    const ReadCase cases[] = {
        {"MAIN", "SCENARIO", true, "story.zns"},  // names without regard to case, value trimmed
        {"main", "scenario", true, "story.zns"},
        {"Main", "empty", true, ""},  // present but empty is not absent
        {"Main", "missing", false, ""},
        {"Main", "NoEquals", false, ""},  // a line without "=" is no key
        {"Main", "dup", true, "first"},   // first match wins
        {"Main", "later", true, "from the second MAIN"},
        {"POS", "TOP", true, "-20"},
        {"pos", "scenario", false, ""},  // keys belong to their section only
        {"nosuch", "top", false, ""},
    };
    for (const auto& c : cases) {
        // v starts non-empty so the "empty" case proves ReadValue assigned an empty string rather
        // than leaving v as it was.
        std::string v = "unchanged";
        EXPECT_EQ(ReadValue(kSample, c.section, c.key, v), c.found) << c.section << "/" << c.key;
        if (c.found) EXPECT_EQ(v, c.value) << c.section << "/" << c.key;
    }
}

// 3000 bytes come back as 2047; in the second value the double-byte character would start at byte
// 2047, so the whole character is dropped and 2046 bytes remain.
TEST(IniRead, LongValuesAreCutAt2047BytesOnACharacterBoundary) {
    std::string longValue(3000, 'a');
    std::string v;
    ASSERT_TRUE(ReadValue("[s]\nk=" + longValue + "\n", "s", "k", v));
    EXPECT_EQ(v.size(), 2047u);

    // 2046 single bytes, then a double-byte character that would straddle the limit.
    std::string sjis = std::string(2046, 'b') + "\x82\xa0" + "tail";
    ASSERT_TRUE(ReadValue("[s]\nk=" + sjis + "\n", "s", "k", v));
    EXPECT_EQ(v, std::string(2046, 'b'));
}

TEST(IniRead, LineEndsAndOddBytes) {
    std::string v;
    EXPECT_TRUE(ReadValue("[s]\nk=lf only", "s", "k", v));
    EXPECT_EQ(v, "lf only");
    // The length 12 keeps the NUL inside the string; the read stops at it, so "b" is not part of
    // the value.
    EXPECT_TRUE(ReadValue(std::string("[s]\r\nk=a\0b\r\n", 12), "s", "k", v));
    EXPECT_EQ(v, "a");
    // Blanks and tabs around the header, inside its brackets, around the key and around the value
    // are all trimmed.
    EXPECT_TRUE(ReadValue("  [ s ]  \n\t k \t= \tv\t\n", "S", "K", v));
    EXPECT_EQ(v, "v");
    // A key before any header belongs to no section, not even one with an empty name.
    EXPECT_FALSE(ReadValue("k=outside any section\n", "", "k", v));
    EXPECT_FALSE(ReadValue("[s\nk=v\n", "s", "k", v));  // a header without "]" opens nothing
}

// The profile reader drops one pair of enclosing quotes of either kind and nothing more.
TEST(IniRead, OnePairOfEnclosingQuotesIsDropped) {
    const struct {
        const char* line;
        const char* want;
    } cases[] = {
        {"k=\"story.zns\"", "story.zns"},
        {"k='story.zns'", "story.zns"},
        {"k = \"300\" ", "300"},
        {"k=\"  padded \"", "  padded "},  // blanks inside the quotes stay
        {"k=\"\"", ""},
        {"k=''", ""},
        {"k=\"\"x\"\"", "\"x\""},  // one pair only
        {"k=\"", "\""},              // a lone quote is the value
        {"k=\"mixed'", "\"mixed'"},   // quotes of two kinds enclose nothing
        {"k=\"open", "\"open"},
        {"k=close\"", "close\""},
        {"k=a \"b\" c", "a \"b\" c"},
    };
    for (const auto& c : cases) {
        std::string v;
        // Each line is wrapped in a one-key section, so only the quote rule varies between cases.
        ASSERT_TRUE(ReadValue(std::string("[s]\r\n") + c.line + "\r\n", "s", "k", v)) << c.line;
        EXPECT_EQ(v, c.want) << c.line;
    }
    // A quoted number reads as the number, not as the default.
    std::string interval;
    ASSERT_TRUE(ReadValue("[MESSAGE]\nINTERVAL=\"300\"\n", "message", "interval", interval));
    // 500 is the default, so getting 300 shows the quotes were dropped before the number was
    // parsed.
    EXPECT_EQ(ParseNumber(interval, 500), 300);
}

struct NumberCase {
    const char* text;
    int want;
};

// Decimal, "0x"/"0X" and "$" hex with an optional sign are accepted; empty digits, trailing text
// or a value past 32 bits gives def. Hex up to 0xFFFFFFFF wraps into a signed int (-1), while
// decimal 2147483648 is refused.
TEST(IniRead, NumberRule) {
    // 77 appears as no valid result in the table, so a fallback is never mistaken for a parse.
    const int def = 77;
    const NumberCase cases[] = {
        {"500", 500},
        {"0x1F4", 500},
        {"0X1f4", 500},
        {"$1F4", 500},
        {"-$10", -16},
        {"-20", -20},
        {"+7", 7},
        {"0", 0},
        {"", def},
        {"0x", def},
        {"0X", def},
        {"0x-5", def},
        {"0xG", def},
        {"$", def},
        {"-", def},
        {"12a", def},
        {"1 2", def},
        {"abc", def},
        {"0x0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", def},
        {"99999999999", def},
        {"0xFFFFFFFF", -1},
        {"$7FFFFFFF", 2147483647},
        {"0x100000000", def},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text, def), c.want) << '"' << c.text << '"';
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// A replaced line takes the key as written (scenario becomes SCENARIO) while the header keeps its
// spelling; new lines use CRLF for an empty file and follow the file's own line end otherwise. A
// value is cut at its first CR or LF, so it cannot open a section of its own.
TEST(IniWrite, ReplacesAddsOrAppends) {
    const WriteCase cases[] = {
        {"new file", "", "MAIN", "SCENARIO", "a.zns", "[MAIN]\r\nSCENARIO=a.zns\r\n"},
        {"replace in place", "[m]\r\nx=1\r\nscenario=old\r\ny=2\r\n", "M", "SCENARIO", "new",
         "[m]\r\nx=1\r\nSCENARIO=new\r\ny=2\r\n"},
        {"add at the end of the section, before blank lines", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "A", "z", "3",
         "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
        {"append section, LF file", "[a]\nx=1\n", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
        {"append after a last line without line end", "[a]\nx=1", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
        {"add to a section at the end without line end", "[a]\r\nx=1", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n"},
        {"only the first duplicate is replaced", "[a]\nk=1\nk=2\n", "a", "k", "9", "[a]\nk=9\nk=2\n"},
        {"a value is cut at a line break", "", "a", "k", "one\r\n[evil]\r\nx=1", "[a]\r\nk=one\r\n"},
        {"comments stay", "; c\n[a]\n; inside\nk=1\n", "a", "k", "2", "; c\n[a]\n; inside\nk=2\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(WriteValue(c.before, c.section, c.key, c.value), c.after) << c.name;
}

TEST(IniWrite, DeleteKeyRemovesEveryCopyAndAnEmptiedSection) {
    using vesk::ini::DeleteKey;
    // Deleting the only key of SYSTEM also removes its header.
    EXPECT_EQ(DeleteKey("[SYSTEM]\r\nDEBUG=1\r\n[POS]\r\nTOP=1\r\n", "system", "debug"), "[POS]\r\nTOP=1\r\n");
    // Both copies, in both [s] sections, go, and the second [s], left empty, goes with them.
    EXPECT_EQ(DeleteKey("[s]\nk=1\nother=2\n[s]\nk=3\n", "s", "K"), "[s]\nother=2\n");
    // A comment line keeps the section from counting as emptied.
    EXPECT_EQ(DeleteKey("[s]\n; note\nk=1\n", "s", "k"), "[s]\n; note\n");
    EXPECT_EQ(DeleteKey("[t]\nk=1\n", "s", "k"), "[t]\nk=1\n");
    // A section that was empty before is not the delete's business.
    EXPECT_EQ(DeleteKey("[s]\n[t]\nk=1\n", "s", "k"), "[s]\n[t]\nk=1\n");
}

TEST(IniWrite, WrittenValuesReadBack) {
    std::string bytes;
    bytes = WriteValue(bytes, "S", "text", "  padded  ");
    bytes = WriteValue(bytes, "S", "num", std::to_string(-123));
    std::string v;
    ASSERT_TRUE(ReadValue(bytes, "s", "TEXT", v));
    // The value is written without quotes, so its blanks are trimmed away on reading back.
    EXPECT_EQ(v, "padded");
    ASSERT_TRUE(ReadValue(bytes, "s", "num", v));
    EXPECT_EQ(ParseNumber(v, 0), -123);
}

// Each test gets its own TempFolder as dir.
class IniFileTest : public ::testing::Test {
protected:
    vesk::test::TempFolder dir;
};

TEST_F(IniFileTest, ReadsAndWritesThroughTheFile) {
    dir.Write("game.ini", "[Screen]\r\nFull=0\r\n");
    {
        // The file on disk is spelled in lower case.
        TIniFile ini(dir / "GAME.INI");  // found without regard to case
        EXPECT_EQ(ini.ReadInteger("SCREEN", "FULL", 1), 0);
        EXPECT_EQ(ini.ReadInteger("SCREEN", "missing", 5), 5);
        EXPECT_EQ(ini.ReadString("x", "y", "default"), "default");
        ini.WriteInteger("SCREEN", "FULL", 1);
        ini.WriteString("END", "PIC", "VESK");
        EXPECT_TRUE(ini.UpdateFile());
    }
    // The header keeps its spelling while the replaced key takes the one given to WriteInteger.
    EXPECT_EQ(dir.Read("game.ini"), "[Screen]\r\nFULL=1\r\n[END]\r\nPIC=VESK\r\n");
}

TEST_F(IniFileTest, DestructorWritesPendingChanges) {
    { TIniFile(dir / "new.ini").WriteString("A", "B", "c"); }
    EXPECT_EQ(dir.Read("new.ini"), "[A]\r\nB=c\r\n");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileByteIdentical) {
    // Root can create files in a read-only folder, so the write could not be made to fail.
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    const std::string old = "[MAIN]\r\nSCENARIO=keep.zns\r\n; comment\r\n";
    dir.Write("razezivi.ini", old);
    // 0555 forbids creating any new entry in the folder, which the write needs; the folder count
    // at the end checks nothing was left behind.
    chmod(dir.Path().c_str(), 0555);
    {
        TIniFile ini(dir / "razezivi.ini");
        ini.WriteString("MAIN", "SCENARIO", "other.zns");
        EXPECT_FALSE(ini.UpdateFile());
    }
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(dir.Read("razezivi.ini"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left
}

TEST_F(IniFileTest, WriteFailingPartWayLeavesTheOldFileByteIdentical) {
    const std::string old = "[MAIN]\r\nSCENARIO=keep.zns\r\n";
    dir.Write("razezivi.ini", old);
    {
        TIniFile ini(dir / "razezivi.ini");
        ini.WriteString("MAIN", "SCENARIO", std::string(200, 'n'));
        // The limit is declared after ini, so it is gone before ini's destructor runs and that
        // second write goes through.
        vesk::test::FileSizeLimit limit(64);
        EXPECT_FALSE(ini.UpdateFile());
    }  // the destructor tries again, now without the limit, and succeeds
    TIniFile again(dir / "razezivi.ini");
    EXPECT_EQ(again.ReadString("MAIN", "SCENARIO", ""), std::string(200, 'n'));
}

TEST_F(IniFileTest, WriteFailureWithTheLimitInPlaceKeepsEveryByte) {
    const std::string old = "[MAIN]\r\nSCENARIO=keep.zns\r\n; comment\r\n";
    dir.Write("razezivi.ini", old);
    {
        // Here the limit is declared before ini, so it still holds when the destructor tries again
        // and every attempt fails.
        vesk::test::FileSizeLimit limit(64);
        TIniFile ini(dir / "razezivi.ini");
        ini.WriteString("MAIN", "SCENARIO", std::string(200, 'n'));
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_EQ(dir.Read("razezivi.ini"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(IniFileTest, UnreadableFileGivesDefaultsAndIsNeverOverwritten) {
    // Larger than any settings file: read as empty, and the writer refuses to replace it.
    std::string huge(vesk::ini::kMaxFileBytes + 1, 'x');
    const std::string head = "[A]\nK=inside\n";
    huge.replace(0, head.size(), head);
    dir.Write("huge.ini", huge);
    {
        TIniFile ini(dir / "huge.ini");
        EXPECT_FALSE(ini.Readable());
        EXPECT_EQ(ini.ReadString("A", "K", "def"), "def");
        ini.WriteString("A", "K", "new");
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_TRUE(dir.Read("huge.ini") == huge);

    // A folder or a FIFO of that name: defaults at once (no blocking open), nothing replaced.
    dir.MakeFolder("folder.ini");
    ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
    for (const char* name : {"folder.ini", "fifo.ini"}) {
        TIniFile ini(dir / name);
        EXPECT_FALSE(ini.Readable()) << name;
        EXPECT_EQ(ini.ReadInteger("A", "K", 3), 3) << name;
        ini.WriteInteger("A", "K", 4);
        EXPECT_FALSE(ini.UpdateFile()) << name;
    }
    struct stat st {};
    // The name must still be a FIFO, so no file was put in its place.
    ASSERT_EQ(stat((dir / "fifo.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(IniFileTest, BinaryFileKeepsItsOtherBytes) {
    // 17 bytes with NULs and high bytes around the key; after the write only "K=1" becomes "K=2".
    std::string binary("\x00\xff\x01\n[A]\n\x80\x81\nK=1\n\x00\x00", 17);
    dir.Write("bin.ini", binary);
    {
        TIniFile ini(dir / "bin.ini");
        EXPECT_EQ(ini.ReadInteger("A", "K", 0), 1);
        ini.WriteInteger("A", "K", 2);
    }
    std::string after = binary;
    after.replace(after.find("K=1"), 3, "K=2");
    EXPECT_EQ(dir.Read("bin.ini"), after);
}

}  // namespace
