// The playing time of a standard MIDI file, from its tempo map (the mixer cannot tell it).
#pragma once

#include <cstdint>
#include <string>

namespace vesk::media {
// Whether the bytes are a standard MIDI file (or one in a RIFF "RMID" wrapper): a sound header
// with a usable division, followed by a track chunk.
bool IsMidiFile(const std::string& bytes);
// Milliseconds to the last event of the longest track (the end-of-track event, or the last note
// when the track is cut short); 0 when the bytes are no MIDI file. Every
// length read from the file is checked against the bytes there, and the result is capped.
uint32_t MidiFileLengthMs(const std::string& bytes);
}  // namespace vesk::media
