// Scaling a decoded movie frame into 24-bit BGR rows. FFmpeg-facing: included by the movie
// decoder and by test support only.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstddef>
#include <cstdint>

namespace vesk::media {

// The scaler's vector code writes whole blocks, so a row may be written up to a block past its
// last pixel, and the last row a little further: rows carry that room and a tail follows them.
struct ScaledRowsLayout {
    static constexpr int kBlockPixels = 32;
    static constexpr int kRowAlign = 64;
    static constexpr size_t kTailBytes = 256;

    int stride = 0;
    size_t bytes = 0;  // rows and tail

    static ScaledRowsLayout For(int width, int height);
};

// Converts frames of any pixel format into BGR rows of one size. Set up for the first frame's
// format and again whenever a frame comes in another one.
class FrameScaler {
public:
    FrameScaler() = default;
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;
    ~FrameScaler();

    // Whether frames of this format can be converted (sets the scaler up for it).
    bool Accepts(int width, int height, AVPixelFormat format);
    // False, leaving rows as they were, when the frame is not width x height or its format cannot
    // be converted. rows are laid out as ScaledRowsLayout::For(width, height).
    bool Scale(const AVFrame& frame, int width, int height, uint8_t* rows, int stride);

private:
    SwsContext* sws_ = nullptr;
};

}  // namespace vesk::media
