// The 50 ms tick of the main loop: at most one script line per tick, then the pending jump, the
// pending window and the blink of the wait icon.
#include <cstring>

#include "engine/core/mainwindow.h"
#include "platform/base/clock.h"
#include "platform/picture/graphics.h"

void TForm1::Timer1Timer() {
    TickTime = timeGetTime();
    StepDebugMonitorRequest();
    StepMusicFadeOfTick();
    if (adv_mode == Ready && !ScriptBuffer.empty()) ExecuteScriptStep();
    // A quit asked for during the step: nothing more is drawn or opened on the way out.
    if (Application->Terminated()) return;
    if (std::strcmp(JumpRequest, "#MENU") == 0) {
        // A reset that fails (a damaged frame picture) still takes its request: left pending, it
        // would fail again at every tick, each error box opening inside the one before.
        try {
            ResetToMenuScreen();
        } catch (...) {
            CarryOutJumpRequest();
            throw;
        }
    }
    if (JumpRequest[0] != 0) CarryOutJumpRequest();
    if (WindowRequest != WindowNone) OpenRequestedWindow();
    BlinkWaitIcon();
}

// The debug monitor is opened at state 1 and closed at state 3.
void TForm1::StepDebugMonitorRequest() {
    if (DebugMonitorState == MonitorRequested) {
        OpenDebugMonitor();
        DebugMonitorState = MonitorOpen;
    } else if (DebugMonitorState == MonitorToClose) {
        FreeDebugMonitor();
        DebugMonitorState = MonitorNone;
    }
}

void TForm1::StepMusicFadeOfTick() { StepMusicFade(); }

// "#MENU": the old scene and its characters go, the frame is drawn on white, and the script
// runs again from wherever the jump leaves it.
void TForm1::ResetToMenuScreen() {
    FillBackBuffer(clWhite);
    CharaCount = 0;
    chara[0] = 0;
    HideWaitIcon();
    DrawFrame();
    CrossFade(kWhiteFadeDuration);
    adv_mode = Ready;
}

void TForm1::CarryOutJumpRequest() {
    if (!ScriptBuffer.empty()) {
        const size_t found = FindLabel(JumpRequest);
        if (found != kNoPosition) ScriptPos = found;
    }
    JumpRequest[0] = 0;
}

// The request is taken also when its window ends in an error: left pending, it would open the
// window again at every tick.
void TForm1::OpenRequestedWindow() {
    struct TakeRequest {
        int& request;
        ~TakeRequest() { request = WindowNone; }
    } take{WindowRequest};
    switch (WindowRequest) {
        case WindowSave: RunSaveWindow(); break;
        case WindowLoad: RunLoadWindow(); break;
        case WindowSaveLoad: RunSaveLoadWindow(); break;
        default: break;
    }
}
