// Movie decoding for the media player (FFmpeg behind it): frames at the movie's own size drawn
// over a picture control, sound in the mixer's format handed to the mixer's music hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TImage;

namespace vesk::media {

class MovieDecoder {
public:
    // None, with error set, when the file holds no video stream that can be decoded.
    static std::unique_ptr<MovieDecoder> Open(const std::string& path, int frequency, int channels, std::string& error);
    virtual ~MovieDecoder() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual uint32_t LengthMs() const = 0;
    virtual bool HasSound() const = 0;

    // Where the frames are drawn: the control and the top-left corner of the movie there.
    virtual void SetTarget(TImage* image, int left, int top) = 0;
    // Starts at clock time start (timeGetTime); frames are shown as the clock passes them.
    // Without sound the audio stream is not decoded. onEnd is called on the GUI thread once the
    // demuxer is at its end and every frame and sample has been played.
    virtual void Start(uint32_t start, bool withSound, std::function<void()> onEnd) = 0;
    // Stops and takes the picture off the control.
    virtual void Stop() = 0;
    virtual bool Finished() const = 0;
    // Shows the frames that are due by now (called by the play's own timer and the virtual clock).
    virtual void Pump() = 0;
    // Audio thread: fills out with sound, silence where the decoder is behind.
    virtual size_t TakeSound(uint8_t* out, size_t len) = 0;
};

}  // namespace vesk::media
