/*
 * Opens SDL audio and SDL_mixer once per process, falling back to the dummy driver, and plays
 * music files for TMediaPlayer on the mixer's one music stream. g_musicOwner records which player
 * last started music, so Stop and Mode act only for that player, and another player's Play takes
 * the stream over. Open must come before Play; Close and the destructor stop and free the loaded
 * music.
 */
#include "platform/mediaplayer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include "platform/base/files.h"
#include "platform/forms.h"

namespace vesk::media {

namespace {

// g_audioTried makes EnsureAudio try once; every later call returns the first result.
bool g_audioOpen = false;
bool g_audioTried = false;
// The player whose music is on the mixer's one music stream.
const TMediaPlayer* g_musicOwner = nullptr;

// The first path that exists is used; with none, the mixer's own setting stays.
const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// 44.1 kHz stereo in the default sample format, with a 2048-sample buffer.
bool OpenMixer() { return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0; }

void UseSoundFont() {
    for (const char* path : kSoundFonts) {
        struct stat st {};
        if (stat(path, &st) == 0) {
            Mix_SetSoundFonts(path);
            return;
        }
    }
}

}  // namespace

bool EnsureAudio() {
    if (g_audioTried) return g_audioOpen;
    g_audioTried = true;
    // The programs handle SIGINT and SIGTERM themselves.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !OpenMixer()) {
        // The failed start is undone before trying again with the dummy driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // No sound device: the dummy driver keeps the timing of playing and ending without sound.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // The driver picked by the subsystem start is shut so that the dummy one can be named
        // explicitly.
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") != 0 || !OpenMixer()) return false;
    }
    Mix_Init(MIX_INIT_MID | MIX_INIT_MP3 | MIX_INIT_OGG);
    UseSoundFont();
    g_audioOpen = true;
    return true;
}

std::string AudioDriverName() {
    const char* name = g_audioOpen ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

}  // namespace vesk::media

using vesk::media::g_musicOwner;

struct TMediaPlayer::Impl {
    Mix_Music* music = nullptr;
};

TMediaPlayer::TMediaPlayer() : impl_(std::make_unique<Impl>()) {}

TMediaPlayer::~TMediaPlayer() { Close(); }

void TMediaPlayer::Open() {
    Close();
    std::string found;
    if (!vesk::FindRegularFile(FileName, found))
        throw EngineError("Cannot open the file \"" + FileName + "\": it does not exist.");
    if (!vesk::media::EnsureAudio())
        throw EngineError("Cannot open the file \"" + FileName + "\": no audio device.");
    impl_->music = Mix_LoadMUS(found.c_str());
    if (!impl_->music) throw EngineError("Cannot open the file \"" + FileName + "\": " + Mix_GetError());
}

void TMediaPlayer::Play() {
    if (!impl_->music) throw EngineError("The media player is not open.");
    // A loop count of 1 plays the file once.
    if (Mix_PlayMusic(impl_->music, 1) != 0) throw EngineError(std::string("Cannot play the file: ") + Mix_GetError());
    g_musicOwner = this;
}

void TMediaPlayer::Stop() {
    // Music started by another player is left playing.
    if (g_musicOwner == this) {
        Mix_HaltMusic();
        g_musicOwner = nullptr;
    }
}

void TMediaPlayer::Close() {
    Stop();
    if (impl_->music) {
        Mix_FreeMusic(impl_->music);
        impl_->music = nullptr;
    }
}

TMPModes TMediaPlayer::Mode() const {
    if (!impl_->music) return mpNotReady;
    // Music from another player counts as stopped for this one.
    if (g_musicOwner == this && Mix_PlayingMusic()) return mpPlaying;
    return mpStopped;
}
