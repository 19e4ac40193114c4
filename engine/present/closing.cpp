// The closing sequence: the closing picture fades in on white, a fade to white timed to end with
// the closing sound, then the main window is asked to close.
#include <cstring>

#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/base/clock.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/base/files.h"
#include "platform/media/mediaplayer.h"
#include "shared/resolvepath.h"

namespace {

using vesk::kStageHeight;
using vesk::kStageWidth;

constexpr uint32_t kEndingFade = 2000;
constexpr uint32_t kEndingWaitSlack = 2000;
constexpr uint32_t kEndingWaitPassMs = 5;
const char kBuiltInClosingPicture[] = "VESK";

}  // namespace

// A missing closing sound is none; one that exists but does not play raises the player's error,
// which ends the sequence there.
bool TForm1::StartEndingSound(uint32_t& lengthMs) {
    lengthMs = 0;
    const std::string path = vesk::ResolvePath(EndingSound);
    if (EndingSound[0] == 0 || !vesk::RegularFileExists(path)) return false;
    MediaPlayer2->DeviceType = dtAutoSelect;
    MediaPlayer2->FileName = path;
    MediaPlayer2->Open();
    MediaPlayer2->Play();
    lengthMs = MediaPlayer2->Length();
    return true;
}

bool TForm1::EndingSoundPlaying() { return MediaPlayer2 && MediaPlayer2->Mode() == mpPlaying; }

void TForm1::DrawEndingPicture() {
    if (EndingPicture[0] == 0) return;
    if (std::strcmp(EndingPicture, kBuiltInClosingPicture) == 0) {
        const TBitmap& closing = *Image_CLOSE->Picture();
        Image1->Canvas()->Draw(CentredPosition(kStageWidth, closing.Width()),
                               CentredPosition(kStageHeight, closing.Height()), closing);
        return;
    }
    TBitmap picture;
    LoadPictureIntoBitmap(&picture, EndingPicture);
    if (picture.Width() <= 0 || picture.Height() <= 0) return;
    Image1->Canvas()->Draw(CentredPosition(kStageWidth, picture.Width()), CentredPosition(kStageHeight, picture.Height()),
                           picture);
}

// Waits without processing messages, as the sequence is the last thing shown; the fade to white
// is timed to end with the sound. Each pass sleeps a little, and the wait gives up two seconds
// after the sound should have ended.
void TForm1::WaitForEndingSound(bool soundStarted, uint32_t start, uint32_t lengthMs) {
    bool fadePending = soundStarted && lengthMs >= kEndingFade;
    const uint32_t soundLength = soundStarted ? lengthMs : (MediaPlayer2 ? MediaPlayer2->Length() : 0);
    const uint64_t giveUp = uint64_t{soundLength} + kEndingWaitSlack;
    while (EndingSoundPlaying() && !SkipKeyHeld() && timeGetTime() - start <= giveUp) {
        if (fadePending && timeGetTime() - start > lengthMs - kEndingFade) {
            fadePending = false;
            CrossFade(kEndingFade);
        }
        Sleep(kEndingWaitPassMs);
    }
}

void TForm1::RequestClose() {
    // Only asks the window to close, through the message loop: the caller finishes its handler
    // first (it may be inside a nested loop, or in FormCreate before the loop has started), and
    // the shut-down runs once control is back in the message loop.
    QueueCall([this] { Close(); });
}

void TForm1::RunEnding() {
    EndingRequested = true;
    WAVLOOP = 0;
    StopMusic();
    // An error inside the sequence (a closing sound that does not play, a damaged closing
    // picture) abandons it with the program still running; the window's own close command
    // still ends it.
    uint32_t lengthMs = 0;
    const bool soundStarted = StartEndingSound(lengthMs);
    const uint32_t start = timeGetTime();
    if (Image1 && Image2 && Image_CLOSE) {
        FillBackBuffer(clWhite);
        DrawEndingPicture();
        CrossFade(kEndingFade);
        FillBackBuffer(clWhite);
    }
    WaitForEndingSound(soundStarted, start, lengthMs);
    RequestClose();
}
