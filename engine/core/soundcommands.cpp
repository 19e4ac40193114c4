// The rows of "bgm", "bgmfadein", "bgmfadeout", "cd" and "wav". A medium that cannot be opened or
// played raises the player's error out of the step: the tick shows it, the position stays on the
// line and the run state stays busy, so the script stands still until a "#MENU" jump or a load.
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
    PlayMusic(step.arg);
}

void TForm1::CmdBgmFadeIn(CommandStep& step) {
    StartMusicFade(step.arg, 0);
}

void TForm1::CmdBgmFadeOut(CommandStep& step) {
    StartMusicFade(step.arg, 1);
}

void TForm1::CmdCd(CommandStep& step) {
    ResetMusicVolume();
    PlayCdTrack(TrackNumberOf(step.number));
}

void TForm1::CmdWav(CommandStep& step) {
    ResetMusicVolume();
    PlaySoundEffect(step.arg);
}
