// The save and load requests: the runners open the SAVE/LOAD/URL, save and load windows with the
// main loop stopped, then save, load a saved game or a scenario, or report a name that is
// neither.
#include "engine/core/saveload.h"


#include "engine/core/mainwindow.h"
#include "engine/core/timerguard.h"
#include "engine/windows/loadwindow.h"
#include "engine/windows/modalrun.h"
#include "engine/windows/saveloadwindow.h"
#include "engine/windows/savewindow.h"
#include "platform/base/asciicase.h"
#include "platform/base/sjis.h"

using vesk::TimerStoppedWhile;

namespace vesk::saveload {

std::string FileExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::string();
    const size_t separator = name.find_last_of("\\/:");
    if (separator != std::string::npos && separator > dot) return std::string();
    return name.substr(dot);
}

LoadKind LoadKindOf(const std::string& name) {
    const std::string ext = FileExtension(name);
    if (vesk::BeginsIgnoringAsciiCase(ext, ".zns")) return LoadKind::Scenario;
    if (vesk::BeginsIgnoringAsciiCase(ext, ".znd")) return LoadKind::SavedGame;
    if (vesk::BeginsIgnoringAsciiCase(name, "http:")) return LoadKind::Url;
    return LoadKind::Unsupported;
}

}  // namespace vesk::saveload

using vesk::saveload::LoadKind;

void TForm1::RunSaveLoadWindow() {
    int previous = adv_mode;
    adv_mode = Busy;
    DialogRequest = DialogNothing;
    TimerStoppedWhile stopped(Timer1, TimerStoppedWhile::RestartAsFound);
    vesk::windows::RunCentredModal<TForm5>(Form5);
    if (DialogRequest == DialogSaveOrFile) {
        SaveGame(RequestFileName, previous);
    } else if (DialogRequest == DialogLoadOrHelp) {
        previous = CarryOutLoadRequest(previous);
    }
    // An error above leaves the engine Busy until a "#MENU" jump or another load.
    adv_mode = previous;
}

void TForm1::RunSaveWindow() {
    TimerStoppedWhile stopped(Timer1, TimerStoppedWhile::RestartAsFound);
    vesk::windows::RunCentredModal<TForm_SAVE>(Form_SAVE);
    if (DialogRequest == DialogSaveOrFile) SaveGame(RequestFileName, adv_mode);
}

void TForm1::RunLoadWindow() {
    TimerStoppedWhile stopped(Timer1, TimerStoppedWhile::RestartAsFound);
    vesk::windows::RunCentredModal<TForm_LOAD>(Form_LOAD);
    if (DialogRequest == DialogLoadOrHelp) adv_mode = CarryOutLoadRequest(adv_mode);
}

int TForm1::CarryOutLoadRequest(int stateBefore) {
    // A copy: the loaders change the field that holds the name.
    const std::string name = RequestFileName;
    switch (vesk::saveload::LoadKindOf(name)) {
        case LoadKind::Scenario:
        case LoadKind::Url:
            if (LoadScenario(name.c_str()) != 0) {
                // After a failure status the game is ending: no message holds it up.
                if (!EndingRequested) ShowMessage(vesk::Utf8ToSjis("シナリオの読み込みに失敗しました。"));
            } else {
                ResetGameState();
            }
            return Ready;
        case LoadKind::SavedGame: return LoadGame(name.c_str(), 0) ? adv_mode : stateBefore;
        case LoadKind::Unsupported: break;
    }
    ShowMessage(vesk::Utf8ToSjis("このデータには対応していません。"));
    return Ready;
}
