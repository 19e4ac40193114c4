// Writes the sample game's movie, movie/op.mpg: two seconds of MPEG-1 at 160x120, the colours of
// the sample's sky, sea and forest one after another, with a quiet tone. The build makes this
// program (sample_make_movie); run it from the repository's top folder:
//
//     build/sample_make_movie games/sample/movie/op.mpg
//
// The end-to-end tests ask it for a plain blue movie of a given size and length instead:
//
//     sample_make_movie --blue WIDTH HEIGHT SECONDS OUTPUT.mpg
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/media/moviewriter.h"

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--blue") == 0) {
        const int w = std::atoi(argv[2]), h = std::atoi(argv[3]), seconds = std::atoi(argv[4]);
        if (w < 16 || h < 16 || w > 640 || h > 480 || seconds < 1 || seconds > 60) return 2;
        const std::vector<vesk::media::MovieColour> frames(static_cast<size_t>(seconds) * 25, {30, 40, 220});
        return vesk::media::WriteColourMovie(argv[5], w, h, 25, frames, true) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_make_movie OUTPUT.mpg\n");
        return 2;
    }
    const vesk::media::MovieColour colours[] = {{120, 180, 240}, {40, 90, 170}, {40, 120, 60}, {250, 250, 250}};
    std::vector<vesk::media::MovieColour> frames;
    for (const auto& c : colours) frames.insert(frames.end(), 12, c);
    if (!vesk::media::WriteColourMovie(argv[1], 160, 120, 24, frames, true)) {
        std::fprintf(stderr, "sample_make_movie: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
