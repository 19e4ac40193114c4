#include "engine/core/mainwindow.h"

void TForm1::FormCreate() {
    adv_mode = Busy;
    JumpRequest[0] = 0;
    WindowRequest = WindowNone;
    ScriptBuffer.clear();
    ScriptPos = kNoPosition;
    ResetGameState();
    StoreText(SystemName, "VESK Adventure SYSTEM");
    StoreText(VersionText, "1.18");
    SetCaption(SystemName);
    RemoveMaximizeButton();
    SetClientSize(640, 480);
    adv_mode = Ready;
    Timer1->SetEnabled(true);
}

void TForm1::FormDestroy() { Timer1->SetEnabled(false); }
