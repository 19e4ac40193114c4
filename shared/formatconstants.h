// Constants of the engine's own byte formats. Both programs compile them in, so the archive
// builder writes exactly what the engine reads.
#pragma once

#include <cstdint>

namespace vesk {

// The archive line scrambler's constant. Archives made by other tools may use another value;
// the reader finds theirs from the file itself.
constexpr uint8_t kScrambleKey = 0xA7;

// Base letters of the letter-pair text encoding: the high half of a byte is written as
// kLetterHighBase + 0..15, the low half as kLetterLowBase + 0..15. Both leave room for 15 more
// lower-case letters.
constexpr char kLetterHighBase = 'c';
constexpr char kLetterLowBase = 'f';

static_assert(kLetterHighBase >= 'a' && kLetterHighBase + 15 <= 'z', "high base letter");
static_assert(kLetterLowBase >= 'a' && kLetterLowBase + 15 <= 'z', "low base letter");

}  // namespace vesk
