// The letter-pair text encoding of encoded scenarios and saved games: every byte is written as
// two letters (high half, low half), a directly repeated byte once with upper-case letters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/formatconstants.h"

namespace vesk {

struct LetterBases {
    char high = kLetterHighBase;
    char low = kLetterLowBase;
    bool operator==(const LetterBases& o) const { return high == o.high && low == o.low; }
};

constexpr LetterBases kOurLetterBases{kLetterHighBase, kLetterLowBase};

// Encodes text up to its end or its first NUL, whichever comes first.
std::string EncodeLetterPairs(std::string_view text, LetterBases bases = kOurLetterBases);

// Decodes one pair at letters[pos]. out receives 0, 1 or 2 bytes; the result is the position of
// the next pair. A lone last letter gives nothing and moves to the end; a pair that decodes to
// NUL gives nothing (the decoded text is a zero-terminated text, so a NUL cannot be part of it).
size_t DecodeLetterPairAt(std::string_view letters, size_t pos, std::string& out, LetterBases bases = kOurLetterBases);

// Decodes a whole letter text, pair by pair, exactly as repeated DecodeLetterPairAt calls do.
std::string DecodeLetterPairs(std::string_view letters, LetterBases bases = kOurLetterBases);

// Files from other games may use other base letters. These find the pair with which the letters
// decode to a plausible text of the given kind, trying ours first; ours when none fits.
// A scenario: ours whenever our decode is Shift-JIS script text; another pair only when that
// decode is clearly a script (several lines, a command or label among them).
LetterBases FindScenarioLetterBases(std::string_view letters);
// A saved game's first line decodes to a text that starts with "script:".
LetterBases FindSavedGameLetterBases(std::string_view firstLineLetters);

}  // namespace vesk
