// The keys of the game settings file razezivi.ini: section, key, type and the engine's default.
// The engine reads and writes them (engine/core/settings.cpp), veskconf edits some of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TIniFile;

namespace vesk {

constexpr const char* kGameSettingsFileName = "razezivi.ini";

enum class SettingType { Number, Text };

struct SettingKey {
    const char* section;
    const char* key;
    SettingType type;
    int numberDefault;        // number keys
    const char* textDefault;  // text keys
    // POS/TOP and POS/LEFT: the engine centres the window on the screen when they are absent.
    bool defaultFromScreen;
    // The engine writes the key back at exit (the others it keeps as they stand in the file).
    bool writtenAtExit;
};

namespace settings {
// clang-format off
inline constexpr SettingKey SystemDebug     {"SYSTEM",  "DEBUG",          SettingType::Number, 0,    nullptr,        false, true};
inline constexpr SettingKey SystemDebugX    {"SYSTEM",  "DEBUG_X",        SettingType::Number, 100,  nullptr,        false, true};
inline constexpr SettingKey SystemDebugY    {"SYSTEM",  "DEBUG_Y",        SettingType::Number, 100,  nullptr,        false, true};
inline constexpr SettingKey BgmCdDrive      {"BGM",     "CDDRIVE",        SettingType::Text,   0,    "",             false, true};
inline constexpr SettingKey EndBgm          {"END",     "BGM",            SettingType::Text,   0,    "se\\sleep.wav", false, true};
inline constexpr SettingKey EndPic          {"END",     "PIC",            SettingType::Text,   0,    "VESK",         false, true};
inline constexpr SettingKey ScreenFull      {"SCREEN",  "FULL",           SettingType::Number, 1,    nullptr,        false, true};
inline constexpr SettingKey PosTop          {"POS",     "TOP",            SettingType::Number, 0,    nullptr,        true,  true};
inline constexpr SettingKey PosLeft         {"POS",     "LEFT",           SettingType::Number, 0,    nullptr,        true,  true};
inline constexpr SettingKey FileData        {"FILE",    "DATA",           SettingType::Text,   0,    "veskadv.dat",  false, true};
inline constexpr SettingKey TextTeloWait    {"TEXT",    "TELOWAIT",       SettingType::Number, 50,   nullptr,        false, true};
inline constexpr SettingKey PosMessageLine  {"POS",     "MESSAGELINE",    SettingType::Number, 6,    nullptr,        false, false};
inline constexpr SettingKey PosMessageMojisuu{"POS",    "MESSAGEMOJISUU", SettingType::Number, 56,   nullptr,        false, false};
inline constexpr SettingKey PosMessageWidth {"POS",     "MESSAGEWIDTH",   SettingType::Number, 630,  nullptr,        false, false};
inline constexpr SettingKey PosMessageX     {"POS",     "MESSAGEX",       SettingType::Number, 12,   nullptr,        false, false};
inline constexpr SettingKey PosMessageY     {"POS",     "MESSAGEY",       SettingType::Number, 348,  nullptr,        false, false};
inline constexpr SettingKey MessageSelectX  {"MESSAGE", "SELECT_X",       SettingType::Number, 32,   nullptr,        false, false};
inline constexpr SettingKey PosMessagePX    {"POS",     "MESSAGEPX",      SettingType::Number, 604,  nullptr,        false, false};
inline constexpr SettingKey PosMessagePY    {"POS",     "MESSAGEPY",      SettingType::Number, 442,  nullptr,        false, false};
inline constexpr SettingKey MainScenarioSet {"MAIN",    "SCENARIOSET",    SettingType::Number, 0,    nullptr,        false, true};
inline constexpr SettingKey MainScenario    {"MAIN",    "SCENARIO",       SettingType::Text,   0,    "story.zns",    false, true};
inline constexpr SettingKey MessageInterval {"MESSAGE", "INTERVAL",       SettingType::Number, 500,  nullptr,        false, true};
inline constexpr SettingKey TitleTime       {"TITLE",   "TIME",           SettingType::Number, 3,    nullptr,        false, false};
inline constexpr SettingKey TitleFade       {"TITLE",   "FADE",           SettingType::Number, 3000, nullptr,        false, false};
// clang-format on
}  // namespace settings

// Every key, in the order in which the engine reads them (the title keys last).
extern const SettingKey* const kGameSettingKeys[];
extern const size_t kGameSettingKeyCount;

// The settings file beside the program: ProgramFolder() + "razezivi.ini".
std::string GameSettingsPath();

// The key of that section and name (without regard to case), or none.
const SettingKey* FindSettingKey(std::string_view section, std::string_view key);

// Reading and writing one key of an open settings file, with the key's own default.
int ReadSettingNumber(const TIniFile& ini, const SettingKey& k);
int ReadSettingNumber(const TIniFile& ini, const SettingKey& k, int def);
std::string ReadSettingText(const TIniFile& ini, const SettingKey& k);
void WriteSettingNumber(TIniFile& ini, const SettingKey& k, int value);
void WriteSettingText(TIniFile& ini, const SettingKey& k, std::string_view value);
void DeleteSetting(TIniFile& ini, const SettingKey& k);

}  // namespace vesk
