#include "platform/media/mediaplayer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/base/clock.h"
#include "platform/base/asciicase.h"
#include "platform/base/files.h"
#include "platform/media/cdimage.h"
#include "platform/base/engineerror.h"
#include "platform/media/midilength.h"
#include "platform/media/movie.h"

namespace vesk::media {

namespace {

constexpr int kEffectChannel = 0;
// MIDI files past this size are not music; the tempo map is read from at most this much.
constexpr size_t kMaxMidiBytes = 16 * 1024 * 1024;

struct AudioState {
    bool tried = false;
    bool open = false;
    int frequency = 44100;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    std::atomic<uint32_t> gain{kMasterGainMaximum};
};
AudioState g_audio;

// The GUI thread's receiver of the back end's end reports (they are posted from the audio thread).
QObject* g_poster = nullptr;
// The players that exist; a posted report for a player that is gone is dropped.
std::set<TMediaPlayer*> g_players;

// What plays on one output: the player and the generation of its play. The audio thread reads
// the generation only; everything else is the GUI thread's.
struct OutputSlot {
    TMediaPlayer* owner = nullptr;
    std::atomic<uint64_t> generation{0};
    // Raised before a halt, so the finished hook that the halt itself calls reports nothing.
    std::atomic<bool> stopping{false};
};
OutputSlot g_music;
OutputSlot g_effect;
std::atomic<uint64_t> g_nextGeneration{1};

OutputSlot& SlotOf(TMediaOutput output) { return output == TMediaOutput::MusicStream ? g_music : g_effect; }

// The report goes to the player whose play has this generation (generations are never reused),
// also when a stop has meanwhile taken the output from it.
void PostEnd(uint64_t generation, TMPNotifyValues value) {
    if (!g_poster) return;
    QMetaObject::invokeMethod(
        g_poster,
        [generation, value] {
            const std::vector<TMediaPlayer*> players(g_players.begin(), g_players.end());
            for (TMediaPlayer* player : players)
                if (g_players.count(player)) player->DeliverEnd(generation, value);
        },
        Qt::QueuedConnection);
}

// Both hooks run on the audio thread at a natural end, and inside Mix_HaltMusic/Mix_HaltChannel.
void SDLCALL MusicFinished() {
    if (g_music.stopping.load()) return;
    PostEnd(g_music.generation.load(), nvSuccessful);
}

void SDLCALL ChannelFinished(int channel) {
    if (channel != kEffectChannel || g_effect.stopping.load()) return;
    PostEnd(g_effect.generation.load(), nvSuccessful);
}

void SDLCALL MasterGainPostMix(void*, Uint8* stream, int len) {
    const uint32_t gain = g_audio.gain.load();
    if (gain >= kMasterGainMaximum) return;
    ApplyMasterGain(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 2, gain);
}

bool OpenMixerDevice() { return Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) == 0; }

// With no sound card, ALSA prints some nine "ALSA lib ..." lines while SDL probes it, though the
// silent fallback is fine. Its error handler is set to a quiet one unless VESK_AUDIO_DEBUG asks for
// them. libasound is loaded by name, as SDL loads it; without it there is nothing to quieten.
void QuietAlsaErrorHandler(const char*, int, const char*, int, const char*, ...) {}
void KeepSoundLibraryDiagnosticsOff() {
    const char* debug = SDL_getenv("VESK_AUDIO_DEBUG");
    if (debug && *debug && std::strcmp(debug, "0") != 0) return;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(QuietAlsaErrorHandler);
}

void UseSoundFont() {
    // SDL_mixer reads SDL_SOUNDFONTS itself unless a path is set here.
    const char* fromEnvironment = SDL_getenv("SDL_SOUNDFONTS");
    if (fromEnvironment && *fromEnvironment) return;
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
        if (RegularFileExists(path)) {
            Mix_SetSoundFonts(path);
            return;
        }
    }
}

std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return name.substr(dot);
}

bool IsCueName(const std::string& name) { return HasExtension(name, ".cue"); }

}  // namespace

bool EnsureAudio() {
    if (g_audio.tried) return g_audio.open;
    g_audio.tried = true;
    // The programs handle SIGINT and SIGTERM themselves.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    KeepSoundLibraryDiagnosticsOff();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !OpenMixerDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // No sound device: the dummy driver keeps the timing of playing and ending without sound.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") != 0 || !OpenMixerDevice()) return false;
    }
    Mix_Init(MIX_INIT_MID | MIX_INIT_MP3 | MIX_INIT_OGG);
    UseSoundFont();
    Mix_QuerySpec(&g_audio.frequency, &g_audio.format, &g_audio.channels);
    Mix_ReserveChannels(1);
    Mix_HookMusicFinished(MusicFinished);
    Mix_ChannelFinished(ChannelFinished);
    Mix_SetPostMix(MasterGainPostMix, nullptr);
    if (!g_poster && QCoreApplication::instance()) g_poster = new QObject(QCoreApplication::instance());
    g_audio.open = true;
    return true;
}

void ShutDownAudio() {
    if (!g_audio.open) {
        g_audio.tried = false;
        return;
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audio.open = g_audio.tried = false;
}

std::string AudioDriverName() {
    const char* name = g_audio.open ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

bool ReadMasterGain(uint32_t& gain) {
    if (!EnsureAudio()) return false;
    gain = g_audio.gain.load();
    return true;
}

bool WriteMasterGain(uint32_t gain) {
    if (!EnsureAudio()) return false;
    g_audio.gain.store(std::min(gain, kMasterGainMaximum));
    return true;
}

void ApplyMasterGain(int16_t* samples, size_t count, uint32_t gain) {
    gain = std::min(gain, kMasterGainMaximum);
    for (size_t i = 0; i < count; ++i)
        samples[i] =
            static_cast<int16_t>(int32_t{samples[i]} * static_cast<int32_t>(gain) / int32_t{kMasterGainMaximum});
}

bool IsMovieExtension(const std::string& ext) {
    for (const char* movie : {".avi", ".mpg", ".qt", ".mov", ".mpe"})
        if (BeginsIgnoringAsciiCase(ext, movie)) return true;
    return false;
}

// ---- streams fed through the mixer's music hook (CD audio, movie sound) ------------------------

// Converts 44.1 kHz 16-bit stereo (a CD's sectors) to the device's format when they differ.
class CdFormatConverter {
public:
    CdFormatConverter() {
        if (g_audio.frequency != 44100 || g_audio.format != AUDIO_S16LSB || g_audio.channels != 2)
            stream_ = SDL_NewAudioStream(AUDIO_S16LSB, 2, 44100, g_audio.format, static_cast<Uint8>(g_audio.channels),
                                         g_audio.frequency);
    }
    ~CdFormatConverter() {
        if (stream_) SDL_FreeAudioStream(stream_);
    }
    CdFormatConverter(const CdFormatConverter&) = delete;
    CdFormatConverter& operator=(const CdFormatConverter&) = delete;
    bool Direct() const { return stream_ == nullptr; }
    SDL_AudioStream* Stream() const { return stream_; }

private:
    SDL_AudioStream* stream_ = nullptr;
};

class HookSource {
public:
    virtual ~HookSource() = default;
    // Writes up to len bytes of device-format audio; fewer means the stream has ended.
    virtual size_t Fill(uint8_t* out, size_t len) = 0;
    uint64_t generation = 0;
    std::atomic<bool> ended{false};
};

class CdSource : public HookSource {
public:
    CdSource(CdDisc* disc, uint32_t first, uint32_t end) : disc_(disc), next_(first), end_(end) {}

    size_t Fill(uint8_t* out, size_t len) override {
        size_t done = 0;
        while (done < len) {
            if (converter_.Direct()) {
                if (at_ == filled_ && !ReadSectors()) break;
                const size_t n = std::min(len - done, filled_ - at_);
                std::memcpy(out + done, buffer_ + at_, n);
                at_ += n;
                done += n;
            } else {
                const int got = SDL_AudioStreamGet(converter_.Stream(), out + done, static_cast<int>(len - done));
                if (got > 0) {
                    done += static_cast<size_t>(got);
                    continue;
                }
                if (!ReadSectors()) {
                    if (!flushed_) {
                        flushed_ = true;
                        SDL_AudioStreamFlush(converter_.Stream());
                        continue;
                    }
                    break;
                }
                SDL_AudioStreamPut(converter_.Stream(), buffer_, static_cast<int>(filled_));
                at_ = filled_;
            }
        }
        return done;
    }

private:
    static constexpr uint32_t kSectorsAtOnce = 8;

    bool ReadSectors() {
        if (next_ >= end_) return false;
        const uint32_t n = std::min(kSectorsAtOnce, end_ - next_);
        // A sector that cannot be read plays as silence rather than ending the track early.
        if (!disc_->ReadAudioSectors(next_, n, buffer_)) std::memset(buffer_, 0, size_t{n} * kCdSectorBytes);
        next_ += n;
        at_ = 0;
        filled_ = size_t{n} * kCdSectorBytes;
        return true;
    }

    CdDisc* disc_;
    uint32_t next_, end_;
    CdFormatConverter converter_;
    uint8_t buffer_[kSectorsAtOnce * kCdSectorBytes] = {};
    size_t at_ = 0, filled_ = 0;
    bool flushed_ = false;
};

class MovieSoundSource : public HookSource {
public:
    explicit MovieSoundSource(MovieDecoder* movie) : movie_(movie) {}
    size_t Fill(uint8_t* out, size_t len) override { return movie_->TakeSound(out, len); }

private:
    MovieDecoder* movie_;
};

void SDLCALL HookFill(void* udata, Uint8* stream, int len) {
    auto* source = static_cast<HookSource*>(udata);
    const size_t want = static_cast<size_t>(len);
    const size_t got = source->Fill(stream, want);
    if (got < want) {
        std::memset(stream + got, 0, want - got);
        if (!source->ended.exchange(true) && !g_music.stopping.load())
            PostEnd(source->generation, nvSuccessful);
    }
}

}  // namespace vesk::media

using namespace vesk::media;
using vesk::FindRegularFile;
using vesk::ReadWholeFile;

struct TMediaPlayer::Impl {
    TMediaOutput output;
    explicit Impl(TMediaOutput o) : output(o) {}

    // What is open: at most one of these.
    Mix_Music* music = nullptr;
    Mix_Chunk* chunk = nullptr;
    std::unique_ptr<CdDisc> disc;
    bool cdDevice = false;  // opened as CD audio (with or without a disc)
    std::unique_ptr<MovieDecoder> movie;
    uint32_t lengthMs = 0;

    // The current play.
    uint64_t generation = 0;
    bool playing = false;  // started and neither stopped nor reported at its end
    std::unique_ptr<HookSource> hook;
    uint32_t playStart = 0;
    uint32_t playLength = 0;
    bool timedOnVirtualClock = false;
    bool virtualEndDelivered = false;
    // A MIDI play ends at the file's last event, not when the synthesiser has let its last
    // notes die away: the player ends it there itself.
    bool endsAtLength = false;
    std::unique_ptr<QTimer> lengthTimer;
    // The play ran out and was stopped before its end was reported: that report still comes.
    bool endOwed = false;

    uint32_t startPos = 0, endPos = 0;
    bool startSet = false, endSet = false;

    TImage* display = nullptr;
    int displayLeft = 0, displayTop = 0, displayWidth = 0, displayHeight = 0;
};

namespace {
// The plays timed on the virtual clock, checked by the message processing.
std::set<TMediaPlayer::Impl*> g_virtualPlays;
}  // namespace

TMediaPlayer::TMediaPlayer(TMediaOutput output) : impl_(std::make_unique<Impl>(output)) {
    g_players.insert(this);
    vesk::clock::AddVirtualDueWork(vesk::media::DeliverDueVirtualEnds);
}

TMediaPlayer::~TMediaPlayer() {
    Close();
    g_players.erase(this);
}

namespace {

[[noreturn]] void RaiseOpenError(const std::string& name, const std::string& why) {
    throw EngineError("Cannot open the file \"" + name + "\": " + why);
}

// The file is opened and closed here: the mixer's own loader leaves the file it opened behind
// when the bytes are no sound it knows.
Mix_Chunk* LoadChunk(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    return chunk;
}

uint32_t ChunkLengthMs(const Mix_Chunk* chunk) {
    const uint64_t frameBytes = uint64_t(SDL_AUDIO_BITSIZE(g_audio.format) / 8) * std::max(1, g_audio.channels);
    if (frameBytes == 0 || g_audio.frequency <= 0) return 0;
    const uint64_t frequency = static_cast<uint64_t>(g_audio.frequency);
    return static_cast<uint32_t>((uint64_t{chunk->alen} / frameBytes * 1000 + frequency / 2) / frequency);
}

uint32_t MusicLengthMs(Mix_Music* music) {
    const double seconds = Mix_MusicDuration(music);
    if (seconds > 0 && seconds < 24.0 * 3600) return static_cast<uint32_t>(std::lround(seconds * 1000.0));
    return 0;
}

// The synthesiser takes any bytes and only finds out while it plays them: a MIDI file is read
// here, for whether it is one and for its length.
bool ReadMidiLength(const std::string& path, uint32_t& lengthMs) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kMaxMidiBytes) || !IsMidiFile(bytes)) return false;
    lengthMs = MidiFileLengthMs(bytes);
    return true;
}

}  // namespace

void TMediaPlayer::Open() {
    Close();
    Impl& d = *impl_;
    if (DeviceType == dtCDAudio) {
        d.cdDevice = true;
        // No drive, no disc or no image is "no disc": the player stays not ready, quietly.
        d.disc = IsCueName(FileName) ? OpenCueImage(FileName) : OpenCdDrive(FileName);
        if (d.disc) d.lengthMs = SectorsToMs(d.disc->EndSector());
        if (d.disc && !EnsureAudio()) d.disc.reset();
        return;
    }
    std::string found;
    if (!FindRegularFile(FileName, found)) RaiseOpenError(FileName, "it does not exist.");
    if (!EnsureAudio()) RaiseOpenError(FileName, "no audio device.");
    if (IsMovieExtension(ExtensionOf(FileName))) {
        std::string error;
        d.movie = MovieDecoder::Open(found, g_audio.frequency, g_audio.channels, error);
        if (!d.movie) RaiseOpenError(FileName, error);
        d.lengthMs = d.movie->LengthMs();
        d.displayWidth = d.movie->Width();
        d.displayHeight = d.movie->Height();
        return;
    }
    if (d.output == TMediaOutput::EffectChannel) {
        d.chunk = LoadChunk(found);
        if (!d.chunk) RaiseOpenError(FileName, Mix_GetError());
        d.lengthMs = ChunkLengthMs(d.chunk);
        return;
    }
    d.music = Mix_LoadMUS(found.c_str());
    if (!d.music) RaiseOpenError(FileName, Mix_GetError());
    if (Mix_GetMusicType(d.music) != MUS_MID) {
        d.lengthMs = MusicLengthMs(d.music);
        return;
    }
    if (!ReadMidiLength(found, d.lengthMs)) {
        Close();
        RaiseOpenError(FileName, "it is no MIDI file.");
    }
    d.endsAtLength = true;
}

namespace {

// Takes an output away from whoever plays on it, without a notification of the halt itself.
void HaltOutput(TMediaOutput output) {
    OutputSlot& slot = SlotOf(output);
    slot.stopping = true;
    if (output == TMediaOutput::EffectChannel) {
        Mix_HaltChannel(kEffectChannel);
    } else {
        Mix_HookMusic(nullptr, nullptr);
        Mix_HaltMusic();
    }
    slot.stopping = false;
}

}  // namespace

void TMediaPlayer::Play() {
    Impl& d = *impl_;
    const bool opened = d.music || d.chunk || d.disc || d.movie;
    if (!opened) throw EngineError(d.cdDevice ? "The CD audio device is not ready." : "The media player is not open.");

    uint32_t firstSector = 0, endSector = 0;
    if (d.disc) {
        firstSector = d.startSet ? MsToSectors(d.startPos) : 0;
        endSector = d.endSet ? MsToSectors(d.endPos) : d.disc->EndSector();
        d.startSet = d.endSet = false;
        endSector = std::min(endSector, d.disc->EndSector());
        if (firstSector >= endSector) throw EngineError("The CD audio device cannot play that range.");
    }

    const bool replacing = d.playing;
    OutputSlot& slot = SlotOf(d.output);
    TMediaPlayer* previous = slot.owner;
    if (previous && previous != this) previous->Stop();
    if (d.playing) {
        HaltOutput(d.output);
        if (d.movie) d.movie->Stop();
    }
    d.hook.reset();
    d.lengthTimer.reset();
    g_virtualPlays.erase(&d);
    d.playing = false;
    d.endOwed = false;

    d.generation = g_nextGeneration++;
    slot.owner = this;
    slot.generation = d.generation;
    d.playStart = timeGetTime();
    d.timedOnVirtualClock = vesk::clock::IsVirtual();
    d.virtualEndDelivered = false;
    d.playLength = d.disc ? SectorsToMs(endSector) - SectorsToMs(firstSector) : d.lengthMs;

    if (d.timedOnVirtualClock) {
        // Tests on the virtual clock: the play lasts its length on that clock, without sound.
        g_virtualPlays.insert(&d);
        if (d.movie) d.movie->Start(d.playStart, false, nullptr);
    } else if (d.chunk) {
        if (Mix_PlayChannel(kEffectChannel, d.chunk, 0) < 0)
            throw EngineError(std::string("Cannot play the sound: ") + Mix_GetError());
    } else if (d.music) {
        if (Mix_PlayMusic(d.music, 1) != 0) throw EngineError(std::string("Cannot play the music: ") + Mix_GetError());
        if (d.endsAtLength) EndAtLength();
    } else {
        if (d.disc) {
            d.hook = std::make_unique<CdSource>(d.disc.get(), firstSector, endSector);
        } else {
            const uint64_t generation = d.generation;
            d.movie->Start(d.playStart, true,
                           [generation] { PostEnd(generation, nvSuccessful); });
            if (d.movie->HasSound()) d.hook = std::make_unique<MovieSoundSource>(d.movie.get());
        }
        if (d.hook) {
            d.hook->generation = d.generation;
            Mix_HookMusic(HookFill, d.hook.get());
        }
    }
    d.playing = true;
    if (replacing) PostEnd(d.generation, nvSuperseded);
}

// The timer halts the music at the play's length and reports the natural end.
void TMediaPlayer::EndAtLength() {
    Impl& d = *impl_;
    const uint64_t generation = d.generation;
    d.lengthTimer = std::make_unique<QTimer>();
    d.lengthTimer->setSingleShot(true);
    d.lengthTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(d.lengthTimer.get(), &QTimer::timeout, [this, generation] {
        Impl& p = *impl_;
        if (p.generation != generation || !p.playing) return;
        if (SlotOf(p.output).owner == this) HaltOutput(p.output);
        DeliverEnd(generation, nvSuccessful);
    });
    d.lengthTimer->start(static_cast<int>(std::min<uint32_t>(d.playLength, INT32_MAX)));
}

void TMediaPlayer::Stop() {
    Impl& d = *impl_;
    // A play that has run out by itself is not ended by the stop: its natural end is still
    // reported (the report is on its way, or is posted here when the player times the end).
    const bool ranOut = d.playing && Mode() == mpStopped;
    const bool endTimedHere = d.timedOnVirtualClock || d.endsAtLength;
    OutputSlot& slot = SlotOf(d.output);
    if (slot.owner == this) {
        HaltOutput(d.output);
        slot.owner = nullptr;
    }
    if (d.movie) d.movie->Stop();
    d.hook.reset();
    d.lengthTimer.reset();
    g_virtualPlays.erase(&d);
    d.playing = false;
    if (ranOut) {
        d.endOwed = true;
        if (endTimedHere) PostEnd(d.generation, nvSuccessful);
        return;
    }
    // Whatever the stopped play still had on its way is now stale.
    d.generation = g_nextGeneration++;
}

void TMediaPlayer::Close() {
    Stop();
    Impl& d = *impl_;
    // A closed player reports nothing more, not even an end that a stop kept.
    d.generation = g_nextGeneration++;
    d.endOwed = false;
    d.endsAtLength = false;
    if (d.music) Mix_FreeMusic(d.music);
    if (d.chunk) Mix_FreeChunk(d.chunk);
    d.music = nullptr;
    d.chunk = nullptr;
    d.disc.reset();
    d.movie.reset();
    d.cdDevice = false;
    d.lengthMs = 0;
    d.displayWidth = d.displayHeight = 0;
}

TMPModes TMediaPlayer::Mode() const {
    const Impl& d = *impl_;
    if (!(d.music || d.chunk || d.disc || d.movie)) return mpNotReady;
    if (!d.playing || SlotOf(d.output).owner != this) return mpStopped;
    const bool pastLength = timeGetTime() - d.playStart >= d.playLength;
    if (d.timedOnVirtualClock) return pastLength ? mpStopped : mpPlaying;
    if (d.endsAtLength && pastLength) return mpStopped;
    if (d.movie) return d.movie->Finished() ? mpStopped : mpPlaying;
    if (d.hook) return d.hook->ended.load() ? mpStopped : mpPlaying;
    if (d.chunk) return Mix_Playing(kEffectChannel) ? mpPlaying : mpStopped;
    return Mix_PlayingMusic() ? mpPlaying : mpStopped;
}

void TMediaPlayer::DeliverEnd(uint64_t generation, TMPNotifyValues value) {
    Impl& d = *impl_;
    if (generation != d.generation) return;  // a report of an earlier play
    if (value == nvSuccessful) {
        if (!d.playing && !d.endOwed) return;
        d.endOwed = false;
        d.playing = false;
        g_virtualPlays.erase(&d);
        if (d.movie) d.movie->Stop();
    }
    notifyValue_ = value;
    if (OnNotify) OnNotify();
}

void vesk::media::DeliverDueVirtualEnds() {
    std::vector<TMediaPlayer*> due;
    for (TMediaPlayer* player : g_players) {
        if (player->impl_->movie && g_virtualPlays.count(player->impl_.get())) player->impl_->movie->Pump();
        if (player->Mode() == mpStopped && g_virtualPlays.count(player->impl_.get())) due.push_back(player);
    }
    for (TMediaPlayer* player : due) {
        if (g_players.count(player)) player->DeliverEnd(player->impl_->generation, nvSuccessful);
    }
}

uint32_t TMediaPlayer::Length() const { return impl_->lengthMs; }

uint32_t TMediaPlayer::Position() const {
    const Impl& d = *impl_;
    if (!d.playing) return 0;
    return std::min(timeGetTime() - d.playStart, d.playLength);
}

int TMediaPlayer::Tracks() const { return impl_->disc ? static_cast<int>(impl_->disc->Tracks().size()) : 0; }

namespace {
const CdTrack& TrackOf(const CdDisc* disc, int track) {
    const CdTrack* t = disc ? disc->Track(track) : nullptr;
    if (!t) throw EngineError("The CD has no track " + std::to_string(track) + ".");
    if (!t->audio) throw EngineError("Track " + std::to_string(track) + " of the CD is not an audio track.");
    return *t;
}
}  // namespace

uint32_t TMediaPlayer::TrackPosition(int track) const { return SectorsToMs(TrackOf(impl_->disc.get(), track).start); }

uint32_t TMediaPlayer::TrackLength(int track) const {
    const CdTrack& t = TrackOf(impl_->disc.get(), track);
    return SectorsToMs(t.start + t.sectors) - SectorsToMs(t.start);
}

void TMediaPlayer::SetStartPos(uint32_t ms) {
    impl_->startPos = ms;
    impl_->startSet = true;
}

void TMediaPlayer::SetEndPos(uint32_t ms) {
    impl_->endPos = ms;
    impl_->endSet = true;
}

void TMediaPlayer::SetDisplay(TImage* image) { impl_->display = image; }

void TMediaPlayer::SetDisplayRect(int left, int top, int width, int height) {
    Impl& d = *impl_;
    d.displayLeft = left;
    d.displayTop = top;
    if (d.movie) d.movie->SetTarget(d.display, left, top);
    (void)width;
    (void)height;
}

int TMediaPlayer::DisplayWidth() const { return impl_->displayWidth; }
int TMediaPlayer::DisplayHeight() const { return impl_->displayHeight; }
bool TMediaPlayer::IsMovie() const { return impl_->movie != nullptr; }
