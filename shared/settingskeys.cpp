#include "shared/settingskeys.h"

#include "platform/base/files.h"
#include "shared/resolvepath.h"

namespace vesk {

using namespace settings;

const SettingKey* const kGameSettingKeys[] = {
    &SystemDebug,    &SystemDebugX,     &SystemDebugY,    &BgmCdDrive,      &EndBgm,          &EndPic,
    &ScreenFull,     &PosTop,           &PosLeft,         &FileData,        &TextTeloWait,    &PosMessageLine,
    &PosMessageMojisuu, &PosMessageWidth, &PosMessageX,   &PosMessageY,     &MessageSelectX,  &PosMessagePX,
    &PosMessagePY,   &MainScenarioSet,  &MainScenario,    &MessageInterval, &TitleTime,       &TitleFade,
};
const size_t kGameSettingKeyCount = sizeof kGameSettingKeys / sizeof kGameSettingKeys[0];

std::string GameSettingsPath() { return ProgramFolder() + kGameSettingsFileName; }

const SettingKey* FindSettingKey(std::string_view section, std::string_view key) {
    for (const SettingKey* k : kGameSettingKeys)
        if (SameNameIgnoringCase(k->section, section) && SameNameIgnoringCase(k->key, key)) return k;
    return nullptr;
}

}  // namespace vesk
