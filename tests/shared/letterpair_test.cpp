/*
 * Tests the letter-pair text encoding. Each byte becomes a high letter and a low letter, offset
 * from a pair of base letters. A doubled byte becomes one upper-case pair, and encoding stops at a
 * NUL. Round trips go through both the whole-text decoder and the pair-at-a-time decoder, which a
 * local loop drives while checking that every step moves forward. Further tests pin how malformed
 * input decodes, and check that FindScenarioLetterBases and FindSavedGameLetterBases recover
 * another game's bases, falling back to ours when nothing fits, including over 400000 random
 * script-like texts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "shared/letterpair.h"

using vesk::DecodeLetterPairAt;
using vesk::DecodeLetterPairs;
using vesk::EncodeLetterPairs;
using vesk::LetterBases;

namespace {

// Decodes by repeated DecodeLetterPairAt calls, each returning the position after what it
// consumed; the checks make sure every call moves forward and never past the end, so a stuck
// decoder fails instead of looping.
std::string DecodePairwise(std::string_view letters, LetterBases bases = vesk::kOurLetterBases) {
    std::string out, piece;
    size_t pos = 0;
    while (pos < letters.size()) {
        size_t next = DecodeLetterPairAt(letters, pos, piece, bases);
        EXPECT_GT(next, pos);
        EXPECT_LE(next, letters.size());
        pos = next;
        out += piece;
    }
    return out;
}

bool OnlyLetters(const std::string& s) {
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

TEST(LetterPair, EveryByteValueAndRunSurvives) {
    std::string text;
    for (int run = 1; run <= 4; ++run)
        for (int b = 1; b < 256; ++b) text.append(static_cast<size_t>(run), static_cast<char>(b));
    text += "\r\n\x81\x40\x95\x5c";
    for (LetterBases bases : {vesk::kOurLetterBases, LetterBases{'a', 'k'}, LetterBases{'k', 'a'}}) {
        std::string letters = EncodeLetterPairs(text, bases);
        EXPECT_TRUE(OnlyLetters(letters));
        // A lone byte takes two letters and a doubled byte also takes two, so the letters never
        // exceed twice the text.
        EXPECT_LE(letters.size(), 2 * text.size());
        EXPECT_EQ(DecodeLetterPairs(letters, bases), text);
        EXPECT_EQ(DecodePairwise(letters, bases), text);
    }
}

TEST(LetterPair, RunsBecomeUpperCasePairs) {
    const char h = vesk::kLetterHighBase, l = vesk::kLetterLowBase;
    auto pair = [&](uint8_t b, bool upper) {
        // For 'A' (0x41) the pair is the high base plus 4 and the low base plus 1; upper case
        // subtracts 32 from both letters.
        std::string p{static_cast<char>(h + (b >> 4)), static_cast<char>(l + (b & 15))};
        if (upper)
            for (char& c : p) c = static_cast<char>(c - 32);
        return p;
    };
    struct Case {
        std::string text, want;
    };
    const Case cases[] = {
        {"", ""},
        {"A", pair('A', false)},
        {"AA", pair('A', true)},
        {"AAA", pair('A', true) + pair('A', false)},
        {"AAAA", pair('A', true) + pair('A', true)},
        {"\r\n", pair('\r', false) + pair('\n', false)},
        {std::string("AB\0CC", 5), pair('A', false) + pair('B', false)},  // stops at NUL
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeLetterPairs(c.text), c.want) << c.text;
        EXPECT_EQ(DecodeLetterPairs(c.want), c.text.substr(0, c.text.find('\0'))) << c.text;
    }
}

TEST(LetterPair, BadInputDecodesAsTheRuleSays) {
    std::string ab = EncodeLetterPairs("ab");
    // A lone last letter is ignored, and the pair-wise decoder ends at the text's end.
    EXPECT_EQ(DecodeLetterPairs(ab + "q"), "ab");
    EXPECT_EQ(DecodePairwise(ab + "q"), "ab");
    std::string piece = "junk";
    EXPECT_EQ(DecodeLetterPairAt("q", 0, piece), 1u);
    EXPECT_EQ(piece, "");
    // Only the first letter's case marks a repeat; the second's does not matter.
    std::string lowerFirst = ab.substr(0, 2);
    // Upper-cases only the second letter of the first pair, so it still decodes to a single byte.
    lowerFirst[1] = static_cast<char>(lowerFirst[1] - 32);
    EXPECT_EQ(DecodeLetterPairs(lowerFirst), "a");
    // Non-letters go through the same arithmetic, modulo 256; a byte below 'a' counts as upper case.
    const uint8_t want = static_cast<uint8_t>(('1' - vesk::kLetterHighBase) * 16 + ('2' - vesk::kLetterLowBase));
    EXPECT_EQ(DecodeLetterPairs("12"), std::string(2, static_cast<char>(want)));
}

TEST(LetterPair, PairDecodingToNulGivesNothingInBothDecoders) {
    std::string nul{vesk::kLetterHighBase, vesk::kLetterLowBase};
    std::string nulUpper{static_cast<char>(vesk::kLetterHighBase - 32), static_cast<char>(vesk::kLetterLowBase - 32)};
    // A NUL pair in lower case and one in upper case sit between ordinary pairs, and neither may
    // add anything to the output.
    std::string letters = EncodeLetterPairs("ab") + nul + EncodeLetterPairs("c") + nulUpper + EncodeLetterPairs("d");
    EXPECT_EQ(DecodeLetterPairs(letters), "abcd");
    EXPECT_EQ(DecodePairwise(letters), "abcd");
}

TEST(LetterPair, ScenarioFromAnotherGameFindsItsBaseLetters) {
    const std::string script = "#START\n[text]\n\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\n\n[end]\n";
    for (LetterBases theirs :
         {LetterBases{'a', 'a'}, LetterBases{'k', 'b'}, LetterBases{'e', 'j'}, vesk::kOurLetterBases}) {
        std::string letters = EncodeLetterPairs(script, theirs);
        LetterBases found = vesk::FindScenarioLetterBases(letters);
        EXPECT_EQ(found, theirs) << theirs.high << theirs.low;
        EXPECT_EQ(DecodeLetterPairs(letters, found), script);
    }
    // Letters that fit no pair of bases decode with ours, as they stand.
    EXPECT_EQ(vesk::FindScenarioLetterBases("zzzzyy"), vesk::kOurLetterBases);
    EXPECT_EQ(vesk::FindScenarioLetterBases(""), vesk::kOurLetterBases);
}

// Script-like text: ASCII, tabs, double-byte characters, command lines; with or without LFs, and
// with about 2 % stray bytes of any value.
std::string RandomScript(std::mt19937& rng, bool lineFeeds, bool strays) {
    static const char* const kPieces[] = {"[text]", "[go]", "#", "[if]", "a", "x", " ", "\t", "1", "=", "$"};
    std::string text;
    const int length = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < length; ++i) {
        const unsigned pick = rng() % 16;
        // Stray bytes run from 1 to 255, never 0, so encoding never stops early; when lineFeeds is
        // off, pick 0 falls through to a double-byte character.
        if (strays && rng() % 50 == 0) {
            text.push_back(static_cast<char>(1 + rng() % 255));
        } else if (lineFeeds && pick == 0) {
            text.push_back('\n');
        } else if (pick < 4) {
            text.push_back(static_cast<char>(0x82 + rng() % 2));
            text.push_back(static_cast<char>(0x9F + rng() % 0x5D));
        } else if (pick < 8) {
            text += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
        } else {
            text.push_back(static_cast<char>(0x20 + rng() % 0x5F));
        }
    }
    return text;
}

TEST(LetterPair, ScenariosOfOursDecodeAsOurLettersSay) {
    const std::string f = EncodeLetterPairs("f");
    EXPECT_EQ(DecodeLetterPairs(f, vesk::FindScenarioLetterBases(f)), "f");
    // A fixed seed makes every run see the same texts.
    std::mt19937 rng(20261215);
    struct Kind {
        const char* name;
        bool lineFeeds, strays;
    };
    for (const Kind kind : {Kind{"one line", false, false}, Kind{"lines", true, false},
                            Kind{"one line, strays", false, true}, Kind{"lines, strays", true, true}}) {
        int wrong = 0;
        for (int n = 0; n < 100000; ++n) {
            const std::string letters = EncodeLetterPairs(RandomScript(rng, kind.lineFeeds, kind.strays));
            const std::string fixed = DecodeLetterPairs(letters);
            // Detection passes when the found bases decode the text exactly as our bases do, even
            // if they differ from ours; only the first three failures of each kind are printed.
            if (DecodeLetterPairs(letters, vesk::FindScenarioLetterBases(letters)) != fixed && ++wrong <= 3)
                ADD_FAILURE() << kind.name << ": " << letters;
        }
        EXPECT_EQ(wrong, 0) << kind.name;
    }
}

TEST(LetterPair, SavedGameFromAnotherGameFindsItsBaseLetters) {
    for (LetterBases theirs : {LetterBases{'b', 'h'}, LetterBases{'k', 'k'}, vesk::kOurLetterBases}) {
        std::string line = EncodeLetterPairs("script:game.zns", theirs);
        EXPECT_EQ(vesk::FindSavedGameLetterBases(line), theirs);
    }
    // Encoded "other:x" under foreign bases, and a lone letter, both give our bases.
    EXPECT_EQ(vesk::FindSavedGameLetterBases(EncodeLetterPairs("other:x", {'b', 'h'})), vesk::kOurLetterBases);
    EXPECT_EQ(vesk::FindSavedGameLetterBases("x"), vesk::kOurLetterBases);
}

}  // namespace
