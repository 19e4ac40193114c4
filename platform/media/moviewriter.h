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
// frames: one colour per frame, shown at fps. False when the file cannot be written.
bool WriteColourMovie(const std::string& path, int width, int height, int fps, const std::vector<MovieColour>& frames,
                      bool withSound);
}  // namespace vesk::media
