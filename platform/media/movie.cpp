#include "platform/media/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QTimer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/base/clock.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"

namespace vesk::media {

namespace {

// Bounds on what a file may ask for: a movie larger than this is refused, and the decoder
// never holds more than this many frames or this much sound ahead of the clock.
constexpr int kMaxMovieSide = 4096;
constexpr size_t kFramesAhead = 4;
constexpr int kPacketsPerPump = 64;
constexpr uint32_t kSoundAheadMs = 3000;

struct Frame {
    uint32_t ms = 0;
    TBitmap picture;
};

// The scaler's vector code writes whole blocks, so a row may be written up to a block past its
// last pixel. Frames are scaled into rows with that room, then copied out row by row; a guard
// behind the room tells whether the scaler ever wrote further.
class ScalerRows {
public:
    static constexpr int kBlockPixels = 32;
    static constexpr int kRowAlign = 64;
    static constexpr size_t kTailBytes = 256;
    static constexpr size_t kGuardBytes = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    ScalerRows() = default;
    ScalerRows(const ScalerRows&) = delete;
    ScalerRows& operator=(const ScalerRows&) = delete;
    ~ScalerRows() { av_free(bytes_); }

    bool Allocate(int width, int height) {
        stride_ = FFALIGN(FFALIGN(width, kBlockPixels) * 3, kRowAlign);
        rowsBytes_ = static_cast<size_t>(stride_) * static_cast<size_t>(height);
        bytes_ = static_cast<uint8_t*>(av_malloc(rowsBytes_ + kTailBytes + kGuardBytes));
        if (!bytes_) return false;
        std::fill(bytes_, bytes_ + rowsBytes_ + kTailBytes, uint8_t{0});
        std::fill(Guard(), Guard() + kGuardBytes, kGuardByte);
        return true;
    }
    uint8_t* Rows() { return bytes_; }
    int Stride() const { return stride_; }
    const uint8_t* Row(int y) const { return bytes_ + static_cast<size_t>(y) * static_cast<size_t>(stride_); }
    bool GuardIntact() const {
        return bytes_ && std::all_of(Guard(), Guard() + kGuardBytes, [](uint8_t b) { return b == kGuardByte; });
    }

private:
    uint8_t* Guard() const { return bytes_ + rowsBytes_ + kTailBytes; }

    uint8_t* bytes_ = nullptr;
    int stride_ = 0;
    size_t rowsBytes_ = 0;
};

class FfmpegMovie : public MovieDecoder {
public:
    FfmpegMovie(int frequency, int channels) : frequency_(frequency), channels_(channels) {}

    ~FfmpegMovie() override {
        Stop();
        if (sws_) sws_freeContext(sws_);
        if (swr_) swr_free(&swr_);
        if (video_) avcodec_free_context(&video_);
        if (audio_) avcodec_free_context(&audio_);
        if (format_) avformat_close_input(&format_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
    }

    bool OpenFile(const std::string& path, std::string& error) {
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_) return Fail(error, "out of memory");
        if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return Fail(error, "not a movie file");
        if (avformat_find_stream_info(format_, nullptr) < 0) return Fail(error, "the movie's streams cannot be read");
        videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoStream_ < 0 || !OpenCodec(videoStream_, video_))
            return Fail(error, "no video stream that can be decoded");
        width_ = video_->width;
        height_ = video_->height;
        if (width_ <= 0 || height_ <= 0 || width_ > kMaxMovieSide || height_ > kMaxMovieSide)
            return Fail(error, "the movie's picture size is not usable");
        sws_ = sws_getContext(width_, height_, video_->pix_fmt, width_, height_, AV_PIX_FMT_BGR24, SWS_BILINEAR,
                              nullptr, nullptr, nullptr);
        if (!sws_) return Fail(error, "the movie's pixel format is not supported");
        if (!scaled_.Allocate(width_, height_)) return Fail(error, "out of memory");
        audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
        if (audioStream_ >= 0 && !(OpenCodec(audioStream_, audio_) && OpenResampler())) audioStream_ = -1;
        if (format_->duration > 0)
            lengthMs_ = static_cast<uint32_t>(std::min<int64_t>(format_->duration / 1000, INT32_MAX));
        return true;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    uint32_t LengthMs() const override { return lengthMs_; }
    bool HasSound() const override { return audioStream_ >= 0; }
    bool ScalerStayedInside() const override { return scaled_.GuardIntact(); }

    void SetTarget(TImage* image, int left, int top) override {
        target_ = image;
        left_ = left;
        top_ = top;
    }

    void Start(uint32_t start, bool withSound, std::function<void()> onEnd) override {
        Stop();
        Rewind();
        start_ = start;
        withSound_ = withSound && HasSound();
        onEnd_ = std::move(onEnd);
        running_ = true;
        finished_ = false;
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(5);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { Pump(); });
        timer_->start();
        Pump();
    }

    void Stop() override {
        timer_.reset();
        running_ = false;
        if (target_ && shown_) target_->HideOverlay();
        shown_ = false;
        frames_.clear();
        std::lock_guard<std::mutex> lock(soundLock_);
        sound_.clear();
    }

    bool Finished() const override { return finished_; }

    void Pump() override {
        if (!running_ || finished_) return;
        const uint32_t now = timeGetTime() - start_;
        for (int i = 0; i < kPacketsPerPump && !demuxerAtEnd_ && NeedsMore(now); ++i) ReadPacket();
        ShowDueFrame(now);
        if (demuxerAtEnd_ && frames_.empty() && SoundDrained()) {
            finished_ = true;
            timer_.reset();
            if (onEnd_) onEnd_();
        }
    }

    size_t TakeSound(uint8_t* out, size_t len) override {
        std::lock_guard<std::mutex> lock(soundLock_);
        const size_t n = std::min(len, sound_.size());
        std::copy(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(n), out);
        sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(n));
        std::fill(out + n, out + len, 0);
        return len;
    }

private:
    bool Fail(std::string& error, const char* why) {
        error = why;
        return false;
    }

    bool OpenCodec(int stream, AVCodecContext*& context) {
        const AVCodecParameters* parameters = format_->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) return false;
        context = avcodec_alloc_context3(codec);
        if (!context) return false;
        if (avcodec_parameters_to_context(context, parameters) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
            avcodec_free_context(&context);
            return false;
        }
        return true;
    }

    bool OpenResampler() {
        AVChannelLayout out;
        av_channel_layout_default(&out, channels_);
        const int r = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, frequency_, &audio_->ch_layout,
                                          audio_->sample_fmt, audio_->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&out);
        return r >= 0 && swr_ && swr_init(swr_) >= 0;
    }

    void Rewind() {
        av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(video_);
        if (audio_) avcodec_flush_buffers(audio_);
        demuxerAtEnd_ = false;
    }

    size_t SoundBytesPerMs() const {
        return static_cast<size_t>(frequency_) * static_cast<size_t>(channels_) * 2 / 1000;
    }

    bool SoundDrained() {
        if (!withSound_) return true;
        std::lock_guard<std::mutex> lock(soundLock_);
        return sound_.empty();
    }

    bool NeedsMore(uint32_t now) {
        if (frames_.size() < kFramesAhead) return true;
        if (frames_.back().ms <= now) return true;
        if (!withSound_) return false;
        std::lock_guard<std::mutex> lock(soundLock_);
        return sound_.size() < SoundBytesPerMs() * 500;
    }

    uint32_t MsOf(int64_t pts, int stream) const {
        if (pts == AV_NOPTS_VALUE) return frames_.empty() ? 0 : frames_.back().ms;
        const AVRational base = format_->streams[stream]->time_base;
        const int64_t startPts =
            format_->streams[stream]->start_time == AV_NOPTS_VALUE ? 0 : format_->streams[stream]->start_time;
        const int64_t ms = av_rescale_q(pts - startPts, base, AVRational{1, 1000});
        return static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
    }

    void ReadPacket() {
        if (av_read_frame(format_, packet_) < 0) {
            demuxerAtEnd_ = true;
            Drain(video_, videoStream_);
            if (withSound_) Drain(audio_, audioStream_);
            return;
        }
        if (packet_->stream_index == videoStream_) {
            if (avcodec_send_packet(video_, packet_) >= 0) ReceiveFrames(video_, videoStream_);
        } else if (withSound_ && packet_->stream_index == audioStream_) {
            if (avcodec_send_packet(audio_, packet_) >= 0) ReceiveFrames(audio_, audioStream_);
        }
        av_packet_unref(packet_);
    }

    void Drain(AVCodecContext* context, int stream) {
        avcodec_send_packet(context, nullptr);
        ReceiveFrames(context, stream);
    }

    void ReceiveFrames(AVCodecContext* context, int stream) {
        while (avcodec_receive_frame(context, frame_) >= 0) {
            if (stream == videoStream_) KeepVideoFrame();
            else KeepSound();
            av_frame_unref(frame_);
        }
    }

    void KeepVideoFrame() {
        if (frame_->width != width_ || frame_->height != height_) return;
        Frame f;
        f.ms = MsOf(frame_->best_effort_timestamp, videoStream_);
        uint8_t* dst[1] = {scaled_.Rows()};
        const int dstStride[1] = {scaled_.Stride()};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, height_, dst, dstStride);
        f.picture.SetSize(width_, height_);
        const size_t rowBytes = static_cast<size_t>(width_) * 3;
        for (int y = 0; y < height_; ++y) std::memcpy(f.picture.ScanLine(y), scaled_.Row(y), rowBytes);
        frames_.push_back(std::move(f));
    }

    void KeepSound() {
        const int maxOut = swr_get_out_samples(swr_, frame_->nb_samples);
        if (maxOut <= 0) return;
        std::vector<uint8_t> buffer(static_cast<size_t>(maxOut) * static_cast<size_t>(channels_) * 2);
        uint8_t* out[1] = {buffer.data()};
        const int got =
            swr_convert(swr_, out, maxOut, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
        if (got <= 0) return;
        buffer.resize(static_cast<size_t>(got) * static_cast<size_t>(channels_) * 2);
        std::lock_guard<std::mutex> lock(soundLock_);
        // A file whose sound runs far ahead of its pictures is not held without bound.
        if (sound_.size() + buffer.size() > SoundBytesPerMs() * kSoundAheadMs * 4) return;
        sound_.insert(sound_.end(), buffer.begin(), buffer.end());
    }

    void ShowDueFrame(uint32_t now) {
        bool any = false;
        while (!frames_.empty() && frames_.front().ms <= now) {
            if (frames_.size() == 1 || frames_[1].ms > now) {
                any = true;
                break;
            }
            frames_.pop_front();
        }
        if (!any || !target_) {
            if (any) frames_.pop_front();
            return;
        }
        target_->Overlay()->Assign(&frames_.front().picture);
        target_->ShowOverlay(left_, top_);
        shown_ = true;
        frames_.pop_front();
        target_->Repaint();
    }

    int frequency_, channels_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    SwsContext* sws_ = nullptr;
    ScalerRows scaled_;
    SwrContext* swr_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int videoStream_ = -1, audioStream_ = -1;
    int width_ = 0, height_ = 0;
    uint32_t lengthMs_ = 0;

    TImage* target_ = nullptr;
    int left_ = 0, top_ = 0;
    bool shown_ = false;

    uint32_t start_ = 0;
    bool running_ = false, finished_ = false, withSound_ = false, demuxerAtEnd_ = false;
    std::function<void()> onEnd_;
    std::unique_ptr<QTimer> timer_;
    std::deque<Frame> frames_;
    std::mutex soundLock_;
    std::deque<uint8_t> sound_;
};

}  // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::string& path, int frequency, int channels,
                                                 std::string& error) {
    av_log_set_level(AV_LOG_QUIET);
    auto movie = std::make_unique<FfmpegMovie>(frequency, channels);
    if (!movie->OpenFile(path, error)) return nullptr;
    return movie;
}

}  // namespace vesk::media
