/*
 * Checks the ASCII-only case helpers byte by byte and on whole texts. Only A–Z and a–z change
 * case; the punctuation next to each letter range, control bytes and every byte at or above 0x80
 * stay as they are. Comparison, prefix and extension checks follow the same rule, so Shift-JIS
 * second bytes and Latin-1 letters never match by case.
 */
#include "platform/base/asciicase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes around both letter ranges, and bytes >= 0x80, which no locale may change.
TEST(AsciiCase, OnlyAsciiLettersChange) {
    // Each case gives an input byte and the results expected from AsciiLower and AsciiUpper;
    // unsigned char lets bytes above 0x7F be written as plain numbers.
    struct Case {
        unsigned char byte, lower, upper;
    };
    const Case cases[] = {
        {'@', '@', '@'},   {'A', 'a', 'A'},   {'M', 'm', 'M'},   {'Z', 'z', 'Z'},   {'[', '[', '['},
        {'`', '`', '`'},   {'a', 'a', 'A'},   {'m', 'm', 'M'},   {'z', 'z', 'Z'},   {'{', '{', '{'},
        {'0', '0', '0'},   {'\0', '\0', '\0'}, {0x7F, 0x7F, 0x7F}, {0x80, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
        {0xC1, 0xC1, 0xC1}, {0xDE, 0xDE, 0xDE}, {0xE0, 0xE0, 0xE0}, {0xE1, 0xE1, 0xE1}, {0xFF, 0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        // The helpers take a plain char, which may be signed, so bytes such as 0xC1 can arrive as
        // negative values; each result is cast back to unsigned char before it is compared.
        const char byte = static_cast<char>(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(vesk::AsciiLower(byte)), c.lower) << int{c.byte};
        EXPECT_EQ(static_cast<unsigned char>(vesk::AsciiUpper(byte)), c.upper) << int{c.byte};
    }
}

TEST(AsciiCase, LettersAreAsciiLettersOnly) {
    for (const char c : {'A', 'Z', 'a', 'z', 'q'}) EXPECT_TRUE(vesk::IsAsciiLetter(c)) << c;
    // The bytes are held as int so that 0x80 and above can be listed, then narrowed to char as a
    // caller would pass them.
    for (const int c : {int{'@'}, int{'['}, int{'`'}, int{'{'}, int{'0'}, int{':'}, 0x80, 0xC1, 0xE1, 0xFF})
        EXPECT_FALSE(vesk::IsAsciiLetter(static_cast<char>(c))) << c;
}

TEST(AsciiCase, WholeTexts) {
    // "表" is 0x95 0x5C; "ア" in UTF-8 is 0xE3 0x82 0xA2.
    const std::string mixed = "Ab@[`{z\x95\x5C\xE3\x82\xA2Z";
    // The two-byte character and the UTF-8 sequence come through unchanged, while the ASCII
    // letters on either side of them change.
    EXPECT_EQ(vesk::AsciiLowered(mixed), "ab@[`{z\x95\x5C\xE3\x82\xA2z");
    EXPECT_EQ(vesk::AsciiUppered(mixed), "AB@[`{Z\x95\x5C\xE3\x82\xA2Z");
    EXPECT_EQ(vesk::AsciiLowered(""), "");
}

TEST(AsciiCase, SameAndBegins) {
    struct Case {
        const char* a;
        const char* b;
        bool same, begins;  // a equals b / a begins with b, any case
    };
    const Case cases[] = {
        {"Story.ZNS", "story.zns", true, true},
        {"@", "`", false, false},  // one apart from 'A' and 'a', never letters
        {"[", "{", false, false},
        {"\xC1", "\xE1", false, false},  // Latin-1 letters of other locales stay apart
        {"HTTP://host/a", "http:", false, true},
        {"htt", "http:", false, false},
        {"", "", true, true},
        {"abc", "", false, true},
        {"ab", "abc", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vesk::SameIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(vesk::BeginsIgnoringAsciiCase(c.a, c.b), c.begins) << c.a << " / " << c.b;
    }
}

TEST(AsciiCase, HasExtension) {
    struct Case {
        const char* name;
        const char* wanted;
        bool has;
    };
    const Case cases[] = {
        {"disc.cue", ".cue", true},
        {"DISC.CUE", ".cue", true},
        {"a.b.Cue", ".cue", true},
        {"disc.cuex", ".cue", false},
        {"disc.cu", ".cue", false},
        {"cue", ".cue", false},
        {".cue", ".cue", true},
        {"folder.cue/disc", ".cue", false},  // the dot of a folder
        {"folder.cue\\disc", ".cue", false},
        {"disc.cue.bak", ".cue", false},
        {"\x95\x5C.znd", ".znd", true},
        {"save.\xC2ND", ".znd", false},
    };
    // A name matches when it ends in the wanted extension, ASCII case ignored; a match in a folder
    // component before '/' or '\\' does not count.
    for (const Case& c : cases) EXPECT_EQ(vesk::HasExtension(c.name, c.wanted), c.has) << c.name;
}

}  // namespace
