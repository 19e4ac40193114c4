// The playing time of a standard MIDI file, from its tempo map (the mixer cannot tell it).
#pragma once

#include <cstdint>
#include <string>

namespace vesk::media {
// Milliseconds to the last event of the longest track; 0 when the bytes are no MIDI file. Every
// length read from the file is checked against the bytes there, and the result is capped.
uint32_t MidiFileLengthMs(const std::string& bytes);
}  // namespace vesk::media
