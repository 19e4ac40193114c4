/*
 * Writes an MPEG program stream of solid-colour MPEG-1 frames, with an MP2 440 Hz tone in one or
 * more parts when sound parts are given. WriteColourMovie opens the video encoder, the first audio
 * encoder, the file and its header, encodes every frame, flushes the video, then writes each sound
 * part in turn through its own encoder on the one audio stream, and ends with the trailer. Output
 * owns every FFmpeg object and frees them on any early return. Send moves an encoder's packets
 * into the file and records where the sound ends, so that each later part starts after the padded
 * end of the one before.
 */
#include "platform/media/moviewriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>

namespace vesk::media {

namespace {

struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int64_t soundEnd = 0;  // where the sound written so far ends, in the stream's time base

    // The IO context is closed first because freeing the format context does not close it.
    ~Output() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // A null f flushes the encoder. Packets are moved from the encoder's time base to the
    // stream's; an audio packet without a duration still advances soundEnd by one tick. False on
    // the first failed send or write.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* f) {
        if (avcodec_send_frame(codec, f) < 0) return false;
        // Drains every packet ready now; the loop ends when the encoder needs more input or has
        // been flushed.
        while (avcodec_receive_packet(codec, packet) >= 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (stream == audioStream && packet->pts != AV_NOPTS_VALUE)
                soundEnd = std::max(soundEnd, packet->pts + std::max<int64_t>(packet->duration, 1));
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    }
};

bool OpenVideo(Output& o, int width, int height, int fps) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!codec) return false;
    o.videoStream = avformat_new_stream(o.format, nullptr);
    o.video = avcodec_alloc_context3(codec);
    if (!o.videoStream || !o.video) return false;
    o.video->width = width;
    o.video->height = height;
    o.video->time_base = AVRational{1, fps};
    o.video->framerate = AVRational{fps, 1};
    o.video->pix_fmt = AV_PIX_FMT_YUV420P;
    o.video->gop_size = 5;
    o.video->bit_rate = 800000;
    if (o.format->oformat->flags & AVFMT_GLOBALHEADER) o.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(o.video, codec, nullptr) < 0) return false;
    // The stream takes the encoder's time base, so Send's rescale changes nothing for video.
    o.videoStream->time_base = o.video->time_base;
    return avcodec_parameters_from_context(o.videoStream->codecpar, o.video) >= 0;
}

// An encoder for one part of the sound. The first part makes the stream; later parts write their
// frames into it, each frame saying its own layout and rate.
bool OpenAudio(Output& o, const MovieSoundPart& part) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return false;
    // The previous part's encoder is freed; its packets were already drained by WriteSound's
    // flush.
    avcodec_free_context(&o.audio);
    const bool first = o.audioStream == nullptr;
    if (first) o.audioStream = avformat_new_stream(o.format, nullptr);
    o.audio = avcodec_alloc_context3(codec);
    if (!o.audioStream || !o.audio) return false;
    o.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    o.audio->sample_rate = part.rate;
    o.audio->bit_rate = part.channels == 1 ? 64000 : 128000;
    av_channel_layout_default(&o.audio->ch_layout, part.channels);
    o.audio->time_base = AVRational{1, part.rate};
    if (avcodec_open2(o.audio, codec, nullptr) < 0) return false;
    // Only the first part sets the stream's time base and parameters; a later part's other rate or
    // channels reach the file only through its frames.
    if (!first) return true;
    o.audioStream->time_base = o.audio->time_base;
    return avcodec_parameters_from_context(o.audioStream->codecpar, o.audio) >= 0;
}

// Y covers every pixel; U and V cover half the width and half the height (4:2:0). Example: white
// (255, 255, 255) gives Y 235 and U, V 128.
void FillColour(AVFrame* f, MovieColour c) {
    // BT.601 limited range, as the decoder's scaler converts back.
    const double y = 16 + 0.257 * c.r + 0.504 * c.g + 0.098 * c.b;
    const double u = 128 - 0.148 * c.r - 0.291 * c.g + 0.439 * c.b;
    const double v = 128 + 0.439 * c.r - 0.368 * c.g - 0.071 * c.b;
    for (int row = 0; row < f->height; ++row)
        for (int x = 0; x < f->width; ++x) f->data[0][row * f->linesize[0] + x] = static_cast<uint8_t>(std::lround(y));
    for (int row = 0; row < f->height / 2; ++row)
        for (int x = 0; x < f->width / 2; ++x) {
            f->data[1][row * f->linesize[1] + x] = static_cast<uint8_t>(std::lround(u));
            f->data[2][row * f->linesize[2] + x] = static_cast<uint8_t>(std::lround(v));
        }
}

// A 440 Hz tone from second `from` to second `to`, at the part's rate and channels.
bool WriteSound(Output& o, double from, double to) {
    const int rate = o.audio->sample_rate, channels = o.audio->ch_layout.nb_channels;
    // A frame size of 0 means the encoder takes any size; 1152 is the MP2 frame length.
    const int perFrame = o.audio->frame_size > 0 ? o.audio->frame_size : 1152;
    // An encoder pads its last frame: the next part starts after it.
    const int64_t written = av_rescale_q_rnd(o.soundEnd, o.audioStream->time_base, AVRational{1, rate},
                                             static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
    // The later of the part's own start and the end of earlier sound, so parts never overlap.
    const int64_t first = std::max(static_cast<int64_t>(from * rate), written);
    const int64_t total = static_cast<int64_t>(to * rate);
    // Frames hold whole perFrame samples, so the last may run past `to`.
    for (int64_t at = first; at < total; at += perFrame) {
        AVFrame* f = av_frame_alloc();
        f->nb_samples = perFrame;
        f->format = AV_SAMPLE_FMT_S16;
        f->sample_rate = rate;
        av_channel_layout_copy(&f->ch_layout, &o.audio->ch_layout);
        if (av_frame_get_buffer(f, 0) < 0) {
            av_frame_free(&f);
            return false;
        }
        auto* samples = reinterpret_cast<int16_t*>(f->data[0]);
        for (int i = 0; i < perFrame; ++i)
            for (int c = 0; c < channels; ++c)
                samples[channels * i + c] = static_cast<int16_t>(800 * std::sin((at + i) * 2 * M_PI * 440 / rate));
        // pts counts samples, matching the encoder's time base of 1/rate.
        f->pts = at;
        const bool ok = o.Send(o.audio, o.audioStream, f);
        av_frame_free(&f);
        if (!ok) return false;
    }
    // The flush writes the padded last frame, moving soundEnd for the next part.
    return o.Send(o.audio, o.audioStream, nullptr);
}

}  // namespace

bool WriteColourMovie(const std::string& path, int width, int height, int fps, const std::vector<MovieColour>& frames,
                      bool withSound) {
    // The bool form means one stereo part at 44100 Hz, or none.
    return WriteColourMovie(path, width, height, fps, frames,
                            withSound ? std::vector<MovieSoundPart>{{2, 44100}} : std::vector<MovieSoundPart>{});
}

bool WriteColourMovie(const std::string& path, int width, int height, int fps, const std::vector<MovieColour>& frames,
                      const std::vector<MovieSoundPart>& sound) {
    const bool withSound = !sound.empty();
    // This sets FFmpeg's log level for the whole process.
    av_log_set_level(AV_LOG_ERROR);
    Output o;
    // The "mpeg" muxer is named, so the path's extension does not choose the format.
    if (avformat_alloc_output_context2(&o.format, nullptr, "mpeg", path.c_str()) < 0 || !o.format) return false;
    if (!OpenVideo(o, width, height, fps)) return false;
    // The first sound part's stream must exist before the header is written; later parts are
    // opened in the loop below.
    if (withSound && !OpenAudio(o, sound[0])) return false;
    if (avio_open(&o.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(o.format, nullptr) < 0) return false;
    o.frame = av_frame_alloc();
    o.packet = av_packet_alloc();
    o.frame->format = AV_PIX_FMT_YUV420P;
    o.frame->width = width;
    o.frame->height = height;
    if (av_frame_get_buffer(o.frame, 0) < 0) return false;
    for (size_t i = 0; i < frames.size(); ++i) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // its own buffer before it is overwritten.
        if (av_frame_make_writable(o.frame) < 0) return false;
        FillColour(o.frame, frames[i]);
        // pts is the frame index, in the time base 1/fps.
        o.frame->pts = static_cast<int64_t>(i);
        if (!o.Send(o.video, o.videoStream, o.frame)) return false;
    }
    // All video is flushed before any sound is encoded.
    if (!o.Send(o.video, o.videoStream, nullptr)) return false;
    // Parts share the movie's length equally. Example: 30 frames at 10 fps with 2 parts give 0 to
    // 1.5 s and 1.5 to 3 s.
    const double seconds = double(frames.size()) / fps;
    for (size_t k = 0; k < sound.size(); ++k) {
        if (k > 0 && !OpenAudio(o, sound[k])) return false;
        if (!WriteSound(o, seconds * k / sound.size(), seconds * (k + 1) / sound.size())) return false;
    }
    return av_write_trailer(o.format) >= 0;
}

}  // namespace vesk::media
