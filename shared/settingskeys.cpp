/*
 * Holds the table of every game setting key and reads or writes single keys of an open settings
 * file through TIniFile; each read falls back to the key's own default.
 */
#include "shared/settingskeys.h"

#include "platform/base/files.h"
#include "platform/base/inifile.h"
#include "shared/resolvepath.h"

namespace vesk {

using namespace settings;

const SettingKey* const kGameSettingKeys[] = {
    &SystemDebug,       &SystemDebugX,    &SystemDebugY, &BgmCdDrive,      &EndBgm,         &EndPic,
    &ScreenFull,        &PosTop,          &PosLeft,      &FileData,        &TextTeloWait,   &PosMessageLine,
    &PosMessageMojisuu, &PosMessageWidth, &PosMessageX,  &PosMessageY,     &MessageSelectX, &PosMessagePX,
    &PosMessagePY,      &MainScenarioSet, &MainScenario, &MessageInterval, &TitleTime,      &TitleFade,
};
// Counted from the array at compile time, so adding a key to the table also updates the count (24
// entries now).
const size_t kGameSettingKeyCount = sizeof kGameSettingKeys / sizeof kGameSettingKeys[0];

std::string GameSettingsPath() { return ProgramFolder() + kGameSettingsFileName; }

const SettingKey* FindSettingKey(std::string_view section, std::string_view key) {
    // A linear search in table order in which section and key must both match without regard to
    // case, so "pos" and "top" find PosTop.
    for (const SettingKey* k : kGameSettingKeys)
        if (SameNameIgnoringCase(k->section, section) && SameNameIgnoringCase(k->key, key)) return k;
    return nullptr;
}

int ReadSettingNumber(const TIniFile& ini, const SettingKey& k) { return ReadSettingNumber(ini, k, k.numberDefault); }

int ReadSettingNumber(const TIniFile& ini, const SettingKey& k, int def) {
    return ini.ReadInteger(k.section, k.key, def);
}

std::string ReadSettingText(const TIniFile& ini, const SettingKey& k) {
    // Number keys have a null textDefault, so reading one of them as text falls back to an empty
    // text instead of passing null on.
    return ini.ReadString(k.section, k.key, k.textDefault ? k.textDefault : "");
}

void WriteSettingNumber(TIniFile& ini, const SettingKey& k, int value) { ini.WriteInteger(k.section, k.key, value); }

void WriteSettingText(TIniFile& ini, const SettingKey& k, std::string_view value) {
    ini.WriteString(k.section, k.key, value);
}

void DeleteSetting(TIniFile& ini, const SettingKey& k) { ini.DeleteKey(k.section, k.key); }

}  // namespace vesk
