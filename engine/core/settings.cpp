// razezivi.ini: read once in FormCreate, written back in FormDestroy.
#include <string>
#include <vector>

#include "engine/core/mainwindow.h"
#include "engine/core/scenariotext.h"
#include "platform/base/files.h"
#include "platform/base/inifile.h"
#include "platform/base/sjis.h"
#include "platform/desktop.h"
#include "shared/resolvepath.h"
#include "shared/settingskeys.h"

namespace {

using vesk::SettingKey;
namespace keys = vesk::settings;

using vesk::ReadSettingNumber;
using vesk::WriteSettingNumber;
using vesk::WriteSettingText;

template <size_t N>
void ReadText(const TIniFile& ini, const SettingKey& k, char (&field)[N]) {
    StoreText(field, vesk::ReadSettingText(ini, k).c_str());
}

// floor(a / 2), also for a negative a (a desktop smaller than the window).
int HalfRoundedDown(int a) { return a >= 0 ? a / 2 : -((-a + 1) / 2); }

// Lexical full path: "." dropped, ".." takes the folder before it away.
std::vector<std::string> FullPathComponents(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    return parts;
}

// The settings file holds Shift-JIS: names found on a UTF-8 disk go back to Shift-JIS, and
// letters are lower-cased with double-byte characters untouched.
std::string ToSettingsText(const std::string& diskName) {
    std::string sjis;
    if (!vesk::TryUtf8ToSjis(diskName, sjis)) sjis = diskName;
    for (size_t i = 0; i < sjis.size(); ++i) {
        uint8_t b = static_cast<uint8_t>(sjis[i]);
        if (vesk::CodePageCharLength(sjis, i) == 2) {
            ++i;
            continue;
        }
        if (b >= 'A' && b <= 'Z') sjis[i] = static_cast<char>(b + ('a' - 'A'));
    }
    return sjis;
}

// The scenario file's path relative to the program folder, "\"-separated and lower-cased.
std::string RelativeToProgramFolder(const std::string& scenarioOnDisk) {
    std::vector<std::string> target = FullPathComponents(scenarioOnDisk);
    std::vector<std::string> base = FullPathComponents(vesk::ProgramFolder());
    for (auto& p : target) p = ToSettingsText(p);
    for (auto& p : base) p = ToSettingsText(p);
    size_t common = 0;
    while (common < base.size() && common + 1 < target.size() && base[common] == target[common]) ++common;
    std::string out;
    for (size_t i = common; i < base.size(); ++i) out += "..\\";
    for (size_t i = common; i < target.size(); ++i) {
        if (i > common) out += "\\";
        out += target[i];
    }
    return out;
}

}  // namespace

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
    if (desktop.width == 640 && desktop.height == 480) SCREEN_FULL = 1;
    SetClientSize(640, 480);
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
    select_y = MESSAGEY;
    MESSAGEPX = ReadSettingNumber(ini, keys::PosMessagePX);
    MESSAGEPY = ReadSettingNumber(ini, keys::PosMessagePY);
    SCENARIOSET = ReadSettingNumber(ini, keys::MainScenarioSet);
    ReadText(ini, keys::MainScenario, MAIN_SCENARIO);
    StoreText(script, MAIN_SCENARIO);
    MESSAGE_INTERVAL = ReadSettingNumber(ini, keys::MessageInterval);
}

std::string TForm1::ScenarioSettingAtExit() const {
    if (SCENARIOSET == 0) return MAIN_SCENARIO;
    if (vesk::IsScenarioUrl(script)) return script;
    std::string onDisk;
    // A scenario that is gone keeps the first scenario as read, so the next start still has one.
    if (!vesk::FindRegularFile(ResolvePath(script), onDisk)) return MAIN_SCENARIO;
    std::string relative = RelativeToProgramFolder(onDisk);
    return relative.empty() ? std::string(MAIN_SCENARIO) : relative;
}

bool TForm1::WriteSettings() {
    // The file is updated rather than emptied: keys that the engine only reads (message layout,
    // SELECT_X, the title keys) and keys of the game's own stay as they are.
    TIniFile ini(vesk::GameSettingsPath());
    bool debugging = DebugMonitorState != MonitorNone;

    WriteSettingNumber(ini, keys::ScreenFull, SCREEN_FULL);
    WriteSettingText(ini, keys::EndBgm, END_BGM);
    WriteSettingText(ini, keys::EndPic, END_PIC);
    WriteSettingText(ini, keys::BgmCdDrive, CDDRIVE);
    if (debugging) {
        WriteSettingNumber(ini, keys::SystemDebug, 1);
    } else {
        vesk::DeleteSetting(ini, keys::SystemDebug);
        vesk::DeleteSetting(ini, keys::SystemDebugX);
        vesk::DeleteSetting(ini, keys::SystemDebugY);
    }
    WriteSettingNumber(ini, keys::TextTeloWait, TELOWAIT);
    WriteSettingText(ini, keys::FileData, FILE_DATA);
    bool full = SCREEN_FULL != 0;
    WriteSettingNumber(ini, keys::PosTop, full ? POS_TOP : Top());
    WriteSettingNumber(ini, keys::PosLeft, full ? POS_LEFT : Left());
    if (debugging && DebugMonitorWindow) {
        WriteSettingNumber(ini, keys::SystemDebugX, DebugMonitorWindow->Left());
        WriteSettingNumber(ini, keys::SystemDebugY, DebugMonitorWindow->Top());
    }
    WriteSettingNumber(ini, keys::MainScenarioSet, SCENARIOSET);
    WriteSettingText(ini, keys::MainScenario, ScenarioSettingAtExit());
    WriteSettingNumber(ini, keys::MessageInterval, MESSAGE_INTERVAL);
    return ini.UpdateFile();
}
