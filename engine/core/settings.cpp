// razezivi.ini: read once in FormCreate, written back in FormDestroy.
#include <string>
#include <vector>

#include "engine/core/mainwindow.h"
#include "engine/core/scenariotext.h"
#include "engine/core/settingspaths.h"
#include "platform/base/files.h"
#include "platform/base/inifile.h"
#include "platform/base/sjis.h"
#include "platform/base/stage.h"
#include "platform/ui/desktop.h"
#include "shared/resolvepath.h"
#include "shared/settingskeys.h"

namespace {

using vesk::SettingKey;
namespace keys = vesk::settings;

using vesk::ReadSettingNumber;
using vesk::WriteSettingNumber;
using vesk::WriteSettingText;

// The array length N is deduced from the field, so each call passes the size of the exact member
// it fills.
template <size_t N>
void ReadText(const TIniFile& ini, const SettingKey& k, char (&field)[N]) {
    StoreText(field, vesk::ReadSettingText(ini, k).c_str());
}

// floor(a / 2), also for a negative a (a desktop smaller than the window).
int HalfRoundedDown(int a) { return a >= 0 ? a / 2 : -((-a + 1) / 2); }

}  // namespace

// Order matters here. END_BGM and END_PIC must be read before they are copied into EndingSound and
// EndingPicture. SetClientSize must run before ClientHeight and ClientWidth feed the centring
// defaults. MESSAGEY must be read before select_y copies it, and MAIN_SCENARIO before script takes
// it.
void TForm1::ReadSettings() {
    TIniFile ini(vesk::GameSettingsPath());

    DebugMonitorState = MonitorNone;
    if (ReadSettingNumber(ini, keys::SystemDebug) != 0) DebugMonitorState = MonitorRequested;
    DEBUG_X = ReadSettingNumber(ini, keys::SystemDebugX);
    DEBUG_Y = ReadSettingNumber(ini, keys::SystemDebugY);
    ReadText(ini, keys::BgmCdDrive, CDDRIVE);
    ReadText(ini, keys::EndBgm, END_BGM);
    ReadText(ini, keys::EndPic, END_PIC);
    StoreText(EndingSound, END_BGM);
    StoreText(EndingPicture, END_PIC);

    SCREEN_FULL = ReadSettingNumber(ini, keys::ScreenFull);
    vesk::ui::DesktopSize desktop = vesk::ui::GetDesktopSize();
    // A desktop exactly the stage size forces full screen, whatever the file says.
    if (desktop.width == vesk::kStageWidth && desktop.height == vesk::kStageHeight) SCREEN_FULL = 1;
    SetClientSize(vesk::kStageWidth, vesk::kStageHeight);
    // When the file has no value, the default centres the window with a floor division. A 768-high
    // desktop and a 480-high client give (768 - 480) / 2 = 144. A 399-high desktop gives -81,
    // which rounds down to -41.
    POS_TOP = ReadSettingNumber(ini, keys::PosTop, HalfRoundedDown(desktop.height - ClientHeight()));
    POS_LEFT = ReadSettingNumber(ini, keys::PosLeft, HalfRoundedDown(desktop.width - ClientWidth()));

    ReadText(ini, keys::FileData, FILE_DATA);
    TELOWAIT = ReadSettingNumber(ini, keys::TextTeloWait);
    MESSAGELINE = ReadSettingNumber(ini, keys::PosMessageLine);
    MESSAGEMOJISUU = ReadSettingNumber(ini, keys::PosMessageMojisuu);
    MESSAGEWIDTH = ReadSettingNumber(ini, keys::PosMessageWidth);
    MESSAGEX = ReadSettingNumber(ini, keys::PosMessageX);
    MESSAGEY = ReadSettingNumber(ini, keys::PosMessageY);
    select_x = ReadSettingNumber(ini, keys::MessageSelectX);
    // There is no key of its own: the selection row starts at the message row.
    select_y = MESSAGEY;
    MESSAGEPX = ReadSettingNumber(ini, keys::PosMessagePX);
    MESSAGEPY = ReadSettingNumber(ini, keys::PosMessagePY);
    SCENARIOSET = ReadSettingNumber(ini, keys::MainScenarioSet);
    ReadText(ini, keys::MainScenario, MAIN_SCENARIO);
    StoreText(script, MAIN_SCENARIO);
    MESSAGE_INTERVAL = ReadSettingNumber(ini, keys::MessageInterval);
}

// A scenario set of 0 writes back the scenario as read, and a URL is kept verbatim. A local name
// is resolved and must exist as a regular file. It is then stored relative to the program folder,
// falling back to MAIN_SCENARIO when the relative form is empty.
std::string TForm1::ScenarioSettingAtExit() const {
    if (SCENARIOSET == 0) return MAIN_SCENARIO;
    if (vesk::IsScenarioUrl(script)) return script;
    std::string onDisk;
    // A scenario that is gone keeps the first scenario as read, so the next start still has one.
    if (!vesk::FindRegularFile(ResolvePath(script), onDisk)) return MAIN_SCENARIO;
    std::string relative = vesk::RelativeToProgramFolder(onDisk);
    return relative.empty() ? std::string(MAIN_SCENARIO) : relative;
}

// The result is whatever UpdateFile reports, so a failed write reaches the caller as false.
bool TForm1::WriteSettings() {
    // The file is updated rather than emptied: keys that the engine only reads (message layout,
    // SELECT_X, the title keys) and keys of the game's own stay as they are.
    TIniFile ini(vesk::GameSettingsPath());
    bool debugging = DebugMonitorState != MonitorNone;

    WriteSettingNumber(ini, keys::ScreenFull, SCREEN_FULL);
    WriteSettingText(ini, keys::EndBgm, END_BGM);
    WriteSettingText(ini, keys::EndPic, END_PIC);
    WriteSettingText(ini, keys::BgmCdDrive, CDDRIVE);
    // Leaving debug mode removes all three debug keys, so the next ReadSettings starts with no
    // monitor and a zero position.
    if (debugging) {
        WriteSettingNumber(ini, keys::SystemDebug, 1);
    } else {
        vesk::DeleteSetting(ini, keys::SystemDebug);
        vesk::DeleteSetting(ini, keys::SystemDebugX);
        vesk::DeleteSetting(ini, keys::SystemDebugY);
    }
    WriteSettingNumber(ini, keys::TextTeloWait, TELOWAIT);
    WriteSettingText(ini, keys::FileData, FILE_DATA);
    // In full screen the window position as read is written back unchanged; a windowed game stores
    // where the window is now.
    bool full = SCREEN_FULL != 0;
    WriteSettingNumber(ini, keys::PosTop, full ? POS_TOP : Top());
    WriteSettingNumber(ini, keys::PosLeft, full ? POS_LEFT : Left());
    // When debugging is on but no monitor window exists, the stored monitor position is left as it
    // was.
    if (debugging && DebugMonitorWindow) {
        WriteSettingNumber(ini, keys::SystemDebugX, DebugMonitorWindow->Left());
        WriteSettingNumber(ini, keys::SystemDebugY, DebugMonitorWindow->Top());
    }
    WriteSettingNumber(ini, keys::MainScenarioSet, SCENARIOSET);
    WriteSettingText(ini, keys::MainScenario, ScenarioSettingAtExit());
    WriteSettingNumber(ini, keys::MessageInterval, MESSAGE_INTERVAL);
    return ini.UpdateFile();
}
