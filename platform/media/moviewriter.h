// Writes small MPEG-1 movies (for the sample game and the tests): frames of solid colours,
// with or without a quiet MP2 sound track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::media {
struct MovieColour {
    uint8_t r, g, b;
};
// One stretch of a movie's sound; the stretches share the movie's length equally.
struct MovieSoundPart {
    int channels;
    int rate;
};
// frames: one colour per frame, shown at fps. False when the file cannot be written.
bool WriteColourMovie(const std::string& path, int width, int height, int fps, const std::vector<MovieColour>& frames,
                      bool withSound);
// With a sound whose channels or rate may change from one stretch to the next.
bool WriteColourMovie(const std::string& path, int width, int height, int fps, const std::vector<MovieColour>& frames,
                      const std::vector<MovieSoundPart>& sound);
}  // namespace vesk::media
