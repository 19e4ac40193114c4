// The master volume (a gain on the engine's own final mix, never the desktop's volume) and the
// music fades stepped by the main loop.
#include "engine/present/volume.h"

#include <algorithm>

#include "engine/core/mainwindow.h"
#include "platform/base/clock.h"
#include "platform/media/mediaplayer.h"

namespace vesk::present {

uint32_t PercentOfControl(uint32_t value, uint32_t minimum, uint32_t maximum) {
    if (maximum <= minimum) return 0;
    const uint64_t range = maximum - minimum;
    const uint64_t above = value > minimum ? std::min<uint64_t>(value - minimum, range) : 0;
    return static_cast<uint32_t>((above * 100 + range / 2) / range);
}

uint32_t ControlOfPercent(uint32_t percent, uint32_t minimum, uint32_t maximum) {
    if (maximum <= minimum) return minimum;
    return minimum + static_cast<uint32_t>(uint64_t{maximum - minimum} * std::min<uint32_t>(percent, 100) / 100);
}

int NextFadeCounter(int counter, int normalVolume, int fadeTimeMs) {
    const int steps = std::max(1, fadeTimeMs / static_cast<int>(kFadeTickMs));
    const int delta = std::max(1, normalVolume / steps);
    return std::max(0, counter - delta);
}

}  // namespace vesk::present

namespace {

// The volume access of the mixer: open or not, and the control once looked up.
struct MixerState {
    bool open = false;
    bool controlKnown = false;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
};
MixerState g_mixer;

constexpr uint32_t kStopWaitMs = 1000;

}  // namespace

int TForm1::OpenMixer() {
    if (g_mixer.open) return 1;
    if (!vesk::media::EnsureAudio()) return 0;
    g_mixer.open = true;
    return 1;
}

void TForm1::CloseMixer() {
    g_mixer.open = false;
    g_mixer.controlKnown = false;
}

int TForm1::FindVolumeControl() {
    if (g_mixer.controlKnown) return 1;
    if (!OpenMixer()) return 0;
    g_mixer.minimum = 0;
    g_mixer.maximum = vesk::media::kMasterGainMaximum;
    g_mixer.controlKnown = true;
    return 1;
}

int TForm1::GetMasterVolume(int& percent) {
    uint32_t value = 0;
    if (!FindVolumeControl() || !vesk::media::ReadMasterGain(value)) return 0;
    percent = static_cast<int>(vesk::present::PercentOfControl(value, g_mixer.minimum, g_mixer.maximum));
    return 1;
}

int TForm1::SetMasterVolume(int percent) {
    if (!FindVolumeControl()) return 0;
    const uint32_t p = static_cast<uint32_t>(std::clamp(percent, 0, 100));
    return vesk::media::WriteMasterGain(vesk::present::ControlOfPercent(p, g_mixer.minimum, g_mixer.maximum)) ? 1 : 0;
}

void TForm1::StartMusicFade(const char* name, int direction) {
    const bool named = name && name[0] != 0;
    if (!named) {
        bgm[0] = 0;
        if (direction == 0) {
            SetMasterVolume(NormalVolume);
            return;
        }
    } else {
        StoreText(bgm, name);
    }
    MusicFadeDirection = direction;
    if (direction == 0) {
        // Music that cannot be opened raises before the counter is set: no fade runs, and the
        // volume stays at 0 until the next reset.
        SetMasterVolume(0);
        char copy[sizeof bgm];
        StoreText(copy, name);
        PlayMusicOrTrack(copy);
        MusicFadeCounter = NormalVolume;
        return;
    }
    StoreText(QueuedMusic, named ? name : "");
    MusicFadeCounter = NormalVolume;
    // With no volume to fade, the fade-out ends at once: the music stops and the queued one starts.
    if (MusicFadeCounter <= 0) FinishMusicFadeOut();
}

void TForm1::StepMusicFade() {
    if (MusicFadeCounter <= 0) return;
    MusicFadeCounter = vesk::present::NextFadeCounter(MusicFadeCounter, NormalVolume, soundfadetime);
    if (MusicFadeDirection == 0) {
        SetMasterVolume(NormalVolume - MusicFadeCounter);
        return;
    }
    SetMasterVolume(MusicFadeCounter);
    if (MusicFadeCounter > 0) return;
    FinishMusicFadeOut();
}

void TForm1::FinishMusicFadeOut() {
    MusicFadeCounter = 0;
    PlayMusic("");
    const uint32_t start = timeGetTime();
    while (timeGetTime() - start < kStopWaitMs) {
        const TMPModes mode = MediaPlayer1->Mode();
        if (mode == mpNotReady || mode == mpStopped) break;
        Sleep(1);
    }
    ResetMusicVolume();
    if (QueuedMusic[0] == 0) return;
    char queued[sizeof QueuedMusic];
    StoreText(queued, QueuedMusic);
    QueuedMusic[0] = 0;
    PlayMusicOrTrack(queued);
}

void TForm1::ResetMusicVolume() {
    MusicFadeCounter = 0;
    SetMasterVolume(NormalVolume);
}
