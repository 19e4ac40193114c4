// The rows of "bgm", "bgmfadein", "bgmfadeout", "cd" and "wav". A medium that cannot be opened or
// played shows the player's error, and the script goes on at the next line instead of standing still.
#include <limits>

#include "engine/core/mainwindow.h"

namespace {

int TrackNumberOf(int64_t n) {
    if (n < 0) return 0;
    return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(n);
}

}  // namespace

void TForm1::CmdBgm(CommandStep& step) {
    ResetMusicVolume();
    RunHandler([&] { PlayMusic(step.arg); });
}

void TForm1::CmdBgmFadeIn(CommandStep& step) {
    RunHandler([&] { StartMusicFade(step.arg, 0); });
}

void TForm1::CmdBgmFadeOut(CommandStep& step) {
    RunHandler([&] { StartMusicFade(step.arg, 1); });
}

void TForm1::CmdCd(CommandStep& step) {
    ResetMusicVolume();
    RunHandler([&] { PlayCdTrack(TrackNumberOf(step.number)); });
}

void TForm1::CmdWav(CommandStep& step) {
    ResetMusicVolume();
    RunHandler([&] { PlaySoundEffect(step.arg); });
}
