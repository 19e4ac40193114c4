/*
 * Converts decoded FFmpeg frames of any pixel format into BGR24 rows of the same size through one
 * cached swscale context, and sizes the buffer those rows go into. Scale checks the frame's size
 * and planes, then calls Accepts, which reuses or rebuilds the context for the frame's format,
 * before sws_scale writes every row.
 */
#include "platform/media/moviescale.h"

extern "C" {
#include <libavutil/macros.h>
#include <libavutil/pixdesc.h>
}

namespace vesk::media {

ScaledRowsLayout ScaledRowsLayout::For(int width, int height) {
    ScaledRowsLayout layout;
    // Example: width 100 rounds up to 128 pixels, 384 bytes, already a multiple of 64, so the
    // stride is 384.
    layout.stride = FFALIGN(FFALIGN(width, kBlockPixels) * 3, kRowAlign);
    layout.bytes = static_cast<size_t>(layout.stride) * static_cast<size_t>(height) + kTailBytes;
    return layout;
}

FrameScaler::~FrameScaler() {
    if (sws_) sws_freeContext(sws_);
}

bool FrameScaler::Accepts(int width, int height, AVPixelFormat format) {
    if (width <= 0 || height <= 0 || !av_pix_fmt_desc_get(format)) return false;
    // The cached context is returned as is when nothing changed; source and destination share one
    // size, so only the format is converted.
    sws_ = sws_getCachedContext(sws_, width, height, format, width, height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                nullptr, nullptr);
    return sws_ != nullptr;
}

bool FrameScaler::Scale(const AVFrame& frame, int width, int height, uint8_t* rows, int stride) {
    if (frame.width != width || frame.height != height || !frame.data[0]) return false;
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (!Accepts(width, height, format)) return false;
    const int planes = av_pix_fmt_count_planes(format);
    if (planes <= 0 || planes > AV_NUM_DATA_POINTERS) return false;
    for (int i = 0; i < planes; ++i)
        if (!frame.data[i] || frame.linesize[i] == 0) return false;
    uint8_t* dst[1] = {rows};
    const int dstStride[1] = {stride};
    // Success needs every one of the height rows written.
    return sws_scale(sws_, frame.data, frame.linesize, 0, height, dst, dstStride) == height;
}

}  // namespace vesk::media
