/*
 * Decodes a movie with FFmpeg for the media player. Open builds an FfmpegMovie, which opens the
 * container, requires a decodable video stream of usable size and pixel format, and takes an audio
 * stream if one can be decoded and resampled. Start rewinds and runs a 5 ms Qt timer that calls
 * Pump. Each pump reads packets while NeedsMore says the queues are short. Video is scaled into
 * recycled Frame buffers, sound is resampled into a byte queue, the newest due picture is shown on
 * the control's overlay, and onEnd runs once the demuxer, the picture queue and the sound queue
 * are all empty. The audio thread takes sound through TakeSound; soundLock_ guards the one queue
 * both threads touch.
 */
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
#include "platform/media/moviescale.h"

namespace vesk::media {

namespace {

// Bounds on what a file may ask for: a movie larger than this is refused, and the decoder
// never holds more than this many frames or this much sound ahead of the clock.
constexpr int kMaxMovieSide = 4096;
// Decoding always continues while fewer than this many pictures are queued.
constexpr size_t kFramesAhead = 4;
// Bounds the packets read in one pump, so each pump hands control back to the GUI loop.
constexpr int kPacketsPerPump = 64;
// How far the newest queued picture may run ahead of the clock while sound plays; the sound
// queue's hard cap is four times this.
constexpr uint32_t kSoundAheadMs = 3000;
constexpr int kMaxSoundChannels = 64;
// 256 MiB: beyond this many bytes of queued pictures, NeedsMore stops further reading.
constexpr size_t kMaxPicturesAheadBytes = size_t{256} << 20;

// A decoded picture in the rows the scaler writes (ScaledRowsLayout), which are copied row by row
// into the control's overlay when the frame is shown.
class Frame {
public:
    Frame() = default;
    Frame(Frame&& other) noexcept { *this = std::move(other); }
    // Moving swaps buffers, so the moved-from frame takes this one's old buffer and frees it in
    // its destructor.
    Frame& operator=(Frame&& other) noexcept {
        std::swap(ms, other.ms);
        std::swap(bytes_, other.bytes_);
        std::swap(stride_, other.stride_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~Frame() { av_free(bytes_); }

    // Keeps the buffer when the stride matches and it is large enough, so a frame recycled from
    // spare_ usually allocates nothing. When av_malloc fails, the frame is left empty and false is
    // returned.
    bool Allocate(int width, int height) {
        const ScaledRowsLayout layout = ScaledRowsLayout::For(width, height);
        if (bytes_ && stride_ == layout.stride && capacity_ >= layout.bytes) return true;
        av_free(bytes_);
        bytes_ = static_cast<uint8_t*>(av_malloc(layout.bytes));
        stride_ = bytes_ ? layout.stride : 0;
        capacity_ = bytes_ ? layout.bytes : 0;
        return bytes_ != nullptr;
    }
    uint8_t* Rows() { return bytes_; }
    int Stride() const { return stride_; }
    const uint8_t* Row(int y) const { return bytes_ + static_cast<size_t>(y) * static_cast<size_t>(stride_); }

    uint32_t ms = 0;

private:
    uint8_t* bytes_ = nullptr;
    int stride_ = 0;
    size_t capacity_ = 0;
};

// What the resampler was set up for; a frame of sound that differs sets it up again.
struct SoundInput {
    AVChannelLayout layout{};
    int format = AV_SAMPLE_FMT_NONE;
    int rate = 0;

    bool Matches(const AVFrame& f) const {
        return f.format == format && f.sample_rate == rate && av_channel_layout_compare(&f.ch_layout, &layout) == 0;
    }
};

class FfmpegMovie : public MovieDecoder {
public:
    // frequency and channels describe the mixer's output; sound is always converted to interleaved
    // signed 16-bit at these.
    FfmpegMovie(int frequency, int channels) : frequency_(frequency), channels_(channels) {}

    ~FfmpegMovie() override {
        // Stop runs first, ending the timer so no Pump can run while the FFmpeg objects are freed.
        Stop();
        if (swr_) swr_free(&swr_);
        av_channel_layout_uninit(&soundIn_.layout);
        if (video_) avcodec_free_context(&video_);
        if (audio_) avcodec_free_context(&audio_);
        if (format_) avformat_close_input(&format_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
    }

    bool OpenFile(const std::string& path, std::string& error) {
        // Every failure returns false with error set and leaves whatever was allocated for the
        // destructor to free.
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
        if (!scaler_.Accepts(width_, height_, video_->pix_fmt))
            return Fail(error, "the movie's pixel format is not supported");
        // The audio stream is chosen relative to the video stream. If its codec or resampler
        // cannot be set up, the movie opens silent with audioStream_ at -1 instead of failing.
        audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
        if (audioStream_ >= 0 &&
            !(OpenCodec(audioStream_, audio_) &&
              SetUpResampler(&audio_->ch_layout, audio_->sample_fmt, audio_->sample_rate)))
            audioStream_ = -1;
        // duration is in AV_TIME_BASE units (microseconds), hence the division by 1000. An unknown
        // duration leaves the length at 0.
        if (format_->duration > 0)
            lengthMs_ = static_cast<uint32_t>(std::min<int64_t>(format_->duration / 1000, INT32_MAX));
        return true;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    uint32_t LengthMs() const override { return lengthMs_; }
    bool HasSound() const override { return audioStream_ >= 0; }

    void SetTarget(TImage* image, int left, int top) override {
        target_ = image;
        left_ = left;
        top_ = top;
    }

    void Start(uint32_t start, bool withSound, std::function<void()> onEnd) override {
        Stop();
        // Every play starts from the beginning. Stop has already dropped queued pictures and
        // sound, and Rewind drops what the decoders still hold.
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
        // Pumps once at once, so a picture due at time 0 appears without waiting for the first
        // tick.
        Pump();
    }

    void Stop() override {
        timer_.reset();
        running_ = false;
        if (target_ && shown_) target_->HideOverlay();
        shown_ = false;
        frames_.clear();
        // Locked because the audio thread may be inside TakeSound on the same queue.
        std::lock_guard<std::mutex> lock(soundLock_);
        sound_.clear();
    }

    bool Finished() const override { return finished_; }

    void Pump() override {
        if (!running_ || finished_) return;
        // Milliseconds since start_ on the same clock Start was given. The subtraction is
        // unsigned, so a clock that wraps still counts forward.
        const uint32_t now = timeGetTime() - start_;
        for (int i = 0; i < kPacketsPerPump && !demuxerAtEnd_ && NeedsMore(now); ++i) ReadPacket();
        ShowDueFrame(now);
        // The end needs all three: no packets left, no pictures waiting, and (when playing sound)
        // no sound waiting. finished_ then makes later pumps return at once.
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
        // What the queue lacks is filled with silence, and the full len is always reported, so the
        // mixer never sees a short read.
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

    // The resampler for sound of this layout, format and rate; none (false) when it cannot be had.
    bool SetUpResampler(AVChannelLayout* layout, int format, int rate) {
        // The old resampler and input record are cleared first, so after any failure swr_ is null,
        // soundIn_ matches no frame, and the next sound frame tries again.
        if (swr_) swr_free(&swr_);
        av_channel_layout_uninit(&soundIn_.layout);
        soundIn_.format = AV_SAMPLE_FMT_NONE;
        soundIn_.rate = 0;
        if (av_channel_layout_check(layout) != 1 || layout->nb_channels > kMaxSoundChannels || rate <= 0 ||
            format <= AV_SAMPLE_FMT_NONE || format >= AV_SAMPLE_FMT_NB)
            return false;
        AVChannelLayout out;
        // The output layout is the default one for channels_ channels.
        av_channel_layout_default(&out, channels_);
        const int r = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, frequency_, layout,
                                          static_cast<AVSampleFormat>(format), rate, 0, nullptr);
        av_channel_layout_uninit(&out);
        if (r < 0 || !swr_ || swr_init(swr_) < 0) {
            if (swr_) swr_free(&swr_);
            return false;
        }
        if (av_channel_layout_copy(&soundIn_.layout, layout) < 0) {
            swr_free(&swr_);
            return false;
        }
        soundIn_.format = format;
        soundIn_.rate = rate;
        return true;
    }

    // Whether the frame's planes are all there for its layout and format: a damaged stream may
    // give a frame that says less than it claims.
    static bool SoundFrameWhole(const AVFrame& f) {
        if (f.nb_samples <= 0 || !f.extended_data || f.ch_layout.nb_channels <= 0 ||
            f.ch_layout.nb_channels > kMaxSoundChannels || f.format <= AV_SAMPLE_FMT_NONE ||
            f.format >= AV_SAMPLE_FMT_NB)
            return false;
        const auto format = static_cast<AVSampleFormat>(f.format);
        // A planar format keeps one plane per channel; a packed format keeps all channels in one
        // plane. Stereo packed S16 with 1024 samples needs 4096 bytes in plane 0, and linesize[0]
        // must hold at least that.
        const int planes = av_sample_fmt_is_planar(format) ? f.ch_layout.nb_channels : 1;
        const int planeBytes =
            av_samples_get_buffer_size(nullptr, av_sample_fmt_is_planar(format) ? 1 : f.ch_layout.nb_channels,
                                       f.nb_samples, format, 1);
        if (planeBytes <= 0 || f.linesize[0] < planeBytes) return false;
        for (int i = 0; i < planes; ++i)
            if (!f.extended_data[i]) return false;
        return true;
    }

    void Rewind() {
        // Seeks the whole file to its start and flushes both decoders, so no frame from the
        // previous play comes out.
        av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(video_);
        if (audio_) avcodec_flush_buffers(audio_);
        demuxerAtEnd_ = false;
    }

    size_t SoundBytesPerMs() const {
        // For 44100 Hz stereo this is 44100 × 2 × 2 / 1000 = 176 (176.4 truncated).
        return static_cast<size_t>(frequency_) * static_cast<size_t>(channels_) * 2 / 1000;
    }

    bool SoundDrained() {
        if (!withSound_) return true;
        std::lock_guard<std::mutex> lock(soundLock_);
        return sound_.empty();
    }

    bool NeedsMore(uint32_t now) {
        if (frames_.size() < kFramesAhead) return true;
        // A clock far ahead (a late pump, pictures all of one time) makes every picture due, and
        // they are kept until the next is shown: a pump decodes no more than memory allows.
        if (frames_.size() * ScaledRowsLayout::For(width_, height_).bytes >= kMaxPicturesAheadBytes) return false;
        // A newest picture already due means more are needed right away.
        if (frames_.back().ms <= now) return true;
        if (!withSound_) return false;
        // Sound that runs short (its track ended or broke) would pull every picture after it into
        // memory: it may only take the pictures as far as the sound is held ahead.
        if (frames_.back().ms - now >= kSoundAheadMs) return false;
        std::lock_guard<std::mutex> lock(soundLock_);
        // With sound, reading goes on until about 500 ms is queued: 176 × 500 = 88,000 bytes at
        // 44.1 kHz stereo.
        return sound_.size() < SoundBytesPerMs() * 500;
    }

    uint32_t MsOf(int64_t pts, int stream) const {
        // A frame without a timestamp takes the newest queued picture's time, or 0.
        if (pts == AV_NOPTS_VALUE) return frames_.empty() ? 0 : frames_.back().ms;
        const AVRational base = format_->streams[stream]->time_base;
        const int64_t startPts =
            format_->streams[stream]->start_time == AV_NOPTS_VALUE ? 0 : format_->streams[stream]->start_time;
        // Counted from the stream's start_time and clamped to 0..INT32_MAX, so early or huge
        // timestamps cannot wrap the uint32_t.
        const int64_t ms = av_rescale_q(pts - startPts, base, AVRational{1, 1000});
        return static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
    }

    void ReadPacket() {
        // A read error counts as the end as well. A null packet makes each decoder give up the
        // frames it still holds.
        if (av_read_frame(format_, packet_) < 0) {
            demuxerAtEnd_ = true;
            Drain(video_, videoStream_);
            if (withSound_) Drain(audio_, audioStream_);
            return;
        }
        if (packet_->stream_index == videoStream_) {
            // Packets of other streams, or audio packets when playing without sound, are dropped.
            // So is any packet the decoder refuses.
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
        // Takes every frame the decoder has ready. The one frame_ is reused and unreferenced after
        // each.
        while (avcodec_receive_frame(context, frame_) >= 0) {
            if (stream == videoStream_) KeepVideoFrame();
            else KeepSound();
            av_frame_unref(frame_);
        }
    }

    // A frame of another size, or of a format that cannot be converted, is dropped.
    void KeepVideoFrame() {
        Frame f;
        // Reuses a buffer from a picture already shown, if there is one.
        if (!spare_.empty()) {
            f = std::move(spare_.back());
            spare_.pop_back();
        }
        if (!f.Allocate(width_, height_) || !scaler_.Scale(*frame_, width_, height_, f.Rows(), f.Stride())) {
            // On failure the buffer goes back to spare_ so it is not lost.
            spare_.push_back(std::move(f));
            return;
        }
        f.ms = MsOf(frame_->best_effort_timestamp, videoStream_);
        frames_.push_back(std::move(f));
    }

    // Sound whose layout, format or rate differs from the last sets the resampler up again; a
    // frame that cannot be converted is left out.
    void KeepSound() {
        if (!SoundFrameWhole(*frame_)) return;
        if ((!swr_ || !soundIn_.Matches(*frame_)) &&
            !SetUpResampler(&frame_->ch_layout, frame_->format, frame_->sample_rate))
            return;
        const int maxOut = swr_get_out_samples(swr_, frame_->nb_samples);
        if (maxOut <= 0) return;
        // Room for maxOut samples of channels_ 16-bit values, trimmed afterwards to what
        // swr_convert produced.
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
        // Drops every due picture that has a later due picture behind it, so a late pump skips
        // pictures instead of playing them slowly. With pictures at 0, 40 and 80 ms and now at 50,
        // the one at 0 is dropped, the one at 40 is shown, and the one at 80 waits.
        while (!frames_.empty() && frames_.front().ms <= now) {
            if (frames_.size() == 1 || frames_[1].ms > now) {
                any = true;
                break;
            }
            frames_.pop_front();
        }
        if (!any || !target_) {
            // Without a control the due picture is still taken off the queue, so playback keeps
            // pace with the clock.
            if (any) frames_.pop_front();
            return;
        }
        TBitmap* overlay = target_->Overlay();
        overlay->Reshape(width_, height_);
        const Frame& f = frames_.front();
        // Copies width × 3 bytes from each row into the overlay, which is reshaped to the movie's
        // size first.
        const size_t rowBytes = static_cast<size_t>(width_) * 3;
        for (int y = 0; y < height_; ++y) std::memcpy(overlay->ScanLine(y), f.Row(y), rowBytes);
        target_->ShowOverlay(left_, top_);
        shown_ = true;
        // The shown picture's buffer is moved to spare_ for the next decoded frame.
        spare_.push_back(std::move(frames_.front()));
        frames_.pop_front();
        target_->Repaint();
    }

    int frequency_, channels_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    FrameScaler scaler_;
    SwrContext* swr_ = nullptr;
    SoundInput soundIn_;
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
    std::vector<Frame> spare_;  // rows of shown frames, for the next ones
    std::mutex soundLock_;
    std::deque<uint8_t> sound_;
};

}  // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::string& path, int frequency, int channels,
                                                 std::string& error) {
    // Silences FFmpeg's log output for the whole process.
    av_log_set_level(AV_LOG_QUIET);
    auto movie = std::make_unique<FfmpegMovie>(frequency, channels);
    // On failure the partly opened movie is destroyed here, and its destructor frees what it
    // holds.
    if (!movie->OpenFile(path, error)) return nullptr;
    return movie;
}

}  // namespace vesk::media
