// Window mode and full-screen mode. The display mode itself is never changed: full screen is a
// borderless window over the whole screen that shows the 640 x 480 stage scaled and centred.
#include "engine/core/mainwindow.h"
#include "platform/base/stage.h"
#include "platform/ui/desktop.h"
#include "platform/ui/image.h"

namespace {

bool DesktopHoldsTheScreen() {
    const vesk::ui::DesktopSize desktop = vesk::ui::GetDesktopSize();
    return desktop.width >= vesk::kStageWidth && desktop.height >= vesk::kStageHeight;
}

}  // namespace

void TForm1::EnterFullScreen() {
    if (!DesktopHoldsTheScreen()) {
        SCREEN_FULL = 0;
        return;
    }
    vesk::ui::ShowStageFullScreen(*this, *Image2);
    SCREEN_FULL = 1;
}

void TForm1::LeaveFullScreen() {
    vesk::ui::ShowStageInWindow(*this, *Image2, POS_LEFT, POS_TOP);
    SCREEN_FULL = 0;
}
