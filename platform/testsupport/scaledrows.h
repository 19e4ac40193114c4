// Rows laid out as the movie decoder lays out the rows it scales frames into, followed by a
// guard: whether the scaler ever writes past the room the layout gives it. With a plain decode of
// every video frame of a file, to feed the scaler the frames the decoder would get. Nothing
// outside tests/ includes this.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/media/moviescale.h"

namespace vesk::testsupport {

class GuardedScaledRows {
public:
    static constexpr size_t kGuardBytes = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    GuardedScaledRows(int width, int height)
        : layout_(media::ScaledRowsLayout::For(width, height)), bytes_(layout_.bytes + kGuardBytes, 0) {
        std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(layout_.bytes), bytes_.end(), kGuardByte);
    }
    uint8_t* Rows() { return bytes_.data(); }
    int Stride() const { return layout_.stride; }
    // Blue, green, red of pixel (x, y).
    const uint8_t* Pixel(int x, int y) const {
        return bytes_.data() + static_cast<size_t>(y) * static_cast<size_t>(layout_.stride) + static_cast<size_t>(x) * 3;
    }
    bool GuardIntact() const {
        return std::all_of(bytes_.begin() + static_cast<std::ptrdiff_t>(layout_.bytes), bytes_.end(),
                           [](uint8_t b) { return b == kGuardByte; });
    }

private:
    media::ScaledRowsLayout layout_;
    std::vector<uint8_t> bytes_;
};

// Decodes every frame of the file's video stream with the library alone and hands each to
// onFrame. The number of frames, or -1 when the file does not open as a movie.
inline int DecodeEveryVideoFrame(const std::string& path, const std::function<void(const AVFrame&)>& onFrame) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    int count = -1;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* decoder = stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
    if (decoder && (codec = avcodec_alloc_context3(decoder)) &&
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(codec, decoder, nullptr) >= 0) {
        count = 0;
        const auto receive = [&] {
            while (avcodec_receive_frame(codec, frame) >= 0) {
                ++count;
                onFrame(*frame);
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) receive();
            av_packet_unref(packet);
        }
        avcodec_send_packet(codec, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return count;
}

}  // namespace vesk::testsupport
