// The title window shown before the main window: the title picture fades in over what the
// screen showed there, stays, and fades out; a click closes it, Space, Enter or the middle
// button cut a fade short.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"

class TForm3 : public TDialog {
public:
    static constexpr int kWidth = 205;
    static constexpr int kHeight = 203;
    static constexpr int kMaxTicksBeforeOnScreen = 20;

    TForm3();  // FormCreate runs here
    ~TForm3() override;

    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void FormClick();
    void Fade(int direction, uint32_t duration);  // 0 in, 1 out

    TImage* Image1;
    TImage* Image2;
    std::unique_ptr<TTimer> Timer1;

    int FirstTick = 1;
    int TicksBeforeOnScreen = 0;
    int WindowLeft = 0;
    int WindowTop = 0;
    int SkipRequested = 0;
    int64_t StartSecond = 0;
    int TitleTime = 0;
    int TitleFade = 0;
    TBitmap DesktopBitmap;
    TBitmap TitleBitmap;
    TBitmap WorkBitmap;
};

extern TForm3* Form3;

namespace vesk::title {
// Runs the title window modally, as the program's start does before the main window exists.
void ShowTitleWindow();
}  // namespace vesk::title
