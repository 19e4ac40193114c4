// The media player (TMediaPlayer) for audio files, on SDL2_mixer: music files play on the mixer's
// one music stream (WAV, MIDI through FluidSynth, MP3, OGG). Audio only; with no sound device the
// "dummy" driver is opened so the programs still run, silently.
#pragma once

#include <memory>
#include <string>

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpOpen };

namespace vesk::media {
// Opens the mixer once (SDL audio only, no SDL signal handlers). False when not even the dummy
// driver opens.
bool EnsureAudio();
// The name of the SDL audio driver in use, empty before EnsureAudio succeeded.
std::string AudioDriverName();
}  // namespace vesk::media

class TMediaPlayer {
public:
    TMediaPlayer();
    ~TMediaPlayer();
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    // The file to open: a path (Shift-JIS), found without regard to case.
    std::string FileName;

    // Opens FileName (closing what was open); raises EngineError with a message when the file is
    // missing or no player can read it.
    void Open();
    // Starts playing from the start; the call returns at once. Raises EngineError when not open.
    void Play();
    void Stop();
    void Close();
    // mpNotReady when nothing is open, mpPlaying while the sound plays, else mpStopped.
    TMPModes Mode() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
