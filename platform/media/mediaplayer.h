// The media player (TMediaPlayer): music files, CD audio tracks and movies on the mixer's one
// music stream, sound effects on one reserved mixer channel. Audio files are WAV, MIDI (through
// FluidSynth; a MIDI play ends at the file's last event), MP3 and OGG; a CD is a drive read
// digitally or a CUE/BIN image; movies are decoded with FFmpeg and drawn into a rectangle of a
// picture control. With no sound device the "dummy" driver is opened so the programs still run,
// silently, and every medium still lasts its length.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TImage;

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
enum TMPDeviceTypes { dtAutoSelect, dtCDAudio };
// How the last command that asked for a notification ended.
enum TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };
// Where a player's sound goes: the one music stream, or the reserved sound-effect channel.
enum class TMediaOutput { MusicStream, EffectChannel };

namespace vesk::media {
// Opens the mixer once: SDL audio only, no SDL signal handlers; the dummy driver by name when no
// device opens. False when not even that opens.
bool EnsureAudio();
// Closes the mixer and SDL audio (the players stop); EnsureAudio opens them again.
void ShutDownAudio();
// The name of the SDL audio driver in use, empty before EnsureAudio succeeded.
std::string AudioDriverName();

// The master gain on the final mix (music, sounds, CD and movie audio), 0..65535. The desktop's
// volume is never touched. False when the mixer is not open.
constexpr uint32_t kMasterGainMaximum = 65535;
bool ReadMasterGain(uint32_t& gain);
bool WriteMasterGain(uint32_t gain);
// Scales interleaved 16-bit samples by gain / 65535 (what the final mix goes through).
void ApplyMasterGain(int16_t* samples, size_t count, uint32_t gain);

// Whether a name's extension marks a movie: ".avi", ".mpg", ".qt", ".mov" or ".mpe" at its start,
// without regard to case (".mpeg" counts too). ext is the extension from its last '.' on.
bool IsMovieExtension(const std::string& ext);

// Delivers the ends of plays timed on the virtual clock that are now due (the application's
// message processing runs it once a player has been made).
void DeliverDueVirtualEnds();
}  // namespace vesk::media

class TMediaPlayer {
public:
    explicit TMediaPlayer(TMediaOutput output = TMediaOutput::MusicStream);
    ~TMediaPlayer();
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    // The file to open (a path in Shift-JIS, found without regard to case), or for dtCDAudio the
    // drive: empty or a drive letter for the default drive, a device path, or a ".cue" image.
    std::string FileName;
    TMPDeviceTypes DeviceType = dtAutoSelect;

    // Opens FileName, closing what was open. A file that is missing or that no player reads
    // raises EngineError. A CD device without a drive or disc opens quietly in mpNotReady.
    void Open();
    // Plays asynchronously (from StartPos to EndPos for a CD); the call returns at once. Every play
    // asks for a notification at its end. Raises EngineError when not open or refused.
    void Play();
    // Stops without a notification for the stop itself; the play it ends never notifies. A play
    // that has already run out by itself is not ended by the stop: its natural end is reported.
    void Stop();
    void Close();
    // mpNotReady when nothing is open (or a CD device has no disc), mpPlaying while playing, else
    // mpStopped. Read live: a play that has run out reads mpStopped before its notification.
    TMPModes Mode() const;

    // Called on the GUI thread when a play ends: NotifyValue tells a natural end (nvSuccessful)
    // from a play replaced by another (nvSuperseded).
    std::function<void()> OnNotify;
    TMPNotifyValues NotifyValue() const { return notifyValue_; }

    // Times in milliseconds. Length: the opened medium (the whole disc for a CD).
    uint32_t Length() const;
    uint32_t Position() const;
    int Tracks() const;
    uint32_t TrackPosition(int track) const;  // raises EngineError for a track the disc lacks
    uint32_t TrackLength(int track) const;
    // The range of the next Play of a CD; both are used once and then forgotten.
    void SetStartPos(uint32_t ms);
    void SetEndPos(uint32_t ms);

    // Movies: the picture control the frames are drawn into, and the rectangle there. The
    // display rectangle reads the movie's own size right after opening.
    void SetDisplay(TImage* image);
    void SetDisplayRect(int left, int top, int width, int height);
    int DisplayWidth() const;
    int DisplayHeight() const;
    bool IsMovie() const;

    // Internal: the back end tells the player that the play with this generation ended.
    void DeliverEnd(uint64_t generation, TMPNotifyValues value);
    struct Impl;

private:
    friend void vesk::media::DeliverDueVirtualEnds();
    void EndAtLength();
    std::unique_ptr<Impl> impl_;
    TMPNotifyValues notifyValue_ = nvSuccessful;
};
