// Window mode and full-screen mode. The display mode itself is never changed: full screen is a
// borderless 640 x 480 window at the top left of a desktop that can hold it.
#include "engine/core/mainwindow.h"
#include "platform/desktop.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

bool DesktopHoldsTheScreen() {
    const vesk::ui::DesktopSize desktop = vesk::ui::GetDesktopSize();
    return desktop.width >= kScreenWidth && desktop.height >= kScreenHeight;
}

}  // namespace

void TForm1::EnterFullScreen() {
    if (!DesktopHoldsTheScreen()) {
        SCREEN_FULL = 0;
        return;
    }
    SetBorderStyle(bsNone);
    SetClientSize(kScreenWidth, kScreenHeight);
    SetPosition(0, 0);
    SCREEN_FULL = 1;
}

void TForm1::LeaveFullScreen() {
    SetBorderStyle(bsSingle);
    SetClientSize(kScreenWidth, kScreenHeight);
    SetPosition(POS_LEFT, POS_TOP);
    SCREEN_FULL = 0;
}
