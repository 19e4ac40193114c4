// The closing sequence: the closing picture fades in on white, a fade to white timed to end with
// the closing sound, then the main window is asked to close.
#include <cstring>

#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/base/clock.h"
#include "platform/graphics.h"
#include "platform/image.h"

namespace {

using vesk::present::kAreaHeight;
using vesk::present::kAreaWidth;

constexpr uint32_t kEndingFade = 2000;
const char kBuiltInClosingPicture[] = "VESK";

}  // namespace

// The engine has no media players yet: no closing sound starts, so the sequence never waits
// for one. These two are where MediaPlayer2 comes in.
bool TForm1::StartEndingSound(uint32_t& lengthMs) {
    lengthMs = 0;
    return false;
}

bool TForm1::EndingSoundPlaying() { return false; }

void TForm1::DrawEndingPicture() {
    if (EndingPicture[0] == 0) return;
    if (std::strcmp(EndingPicture, kBuiltInClosingPicture) == 0) {
        const TBitmap& closing = *Image_CLOSE->Picture();
        Image1->Canvas()->Draw(CentredPosition(kAreaWidth, closing.Width()),
                               CentredPosition(kAreaHeight, closing.Height()), closing);
        return;
    }
    TBitmap picture;
    LoadPictureIntoBitmap(&picture, EndingPicture);
    if (picture.Width() <= 0 || picture.Height() <= 0) return;
    Image1->Canvas()->Draw(CentredPosition(kAreaWidth, picture.Width()),
                           CentredPosition(kAreaHeight, picture.Height()), picture);
}

// Busy-waits without processing messages, as the sequence is the last thing shown; the fade to
// white is timed to end with the sound.
void TForm1::WaitForEndingSound(bool soundStarted, uint32_t start, uint32_t lengthMs) {
    bool fadePending = soundStarted && lengthMs >= kEndingFade;
    while (EndingSoundPlaying() && !SkipKeyHeld()) {
        if (fadePending && timeGetTime() - start > lengthMs - kEndingFade) {
            fadePending = false;
            CrossFade(kEndingFade);
        }
    }
}

void TForm1::RequestClose() {
    // Only asks the window to close, through the message loop: the caller finishes its handler
    // first (it may be inside a nested loop, or in FormCreate before the loop has started), and
    // the shut-down runs once control is back in the message loop.
    QueueCall([this] { Close(); });
}

void TForm1::RunEnding() {
    WAVLOOP = 0;
    // An error inside the sequence (a damaged closing picture) still ends the program.
    try {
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
    } catch (...) {
        RequestClose();
        throw;
    }
    RequestClose();
}
