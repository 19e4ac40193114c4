/*
 * Tests the table of settings keys: kGameSettingKeys must list each key once in a fixed order, and
 * FindSettingKey must return each key's type, its default and whether it is written at exit.
 * Lookup ignores letter case, matches section and key together, and returns null for a pair the
 * table lacks.
 */
#include "shared/settingskeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using vesk::SettingType;

TEST(SettingKeys, TableHoldsEveryKeyOnceInTheEnginesReadingOrder) {
    const char* want[] = {
        "SYSTEM/DEBUG",       "SYSTEM/DEBUG_X",   "SYSTEM/DEBUG_Y",
        "BGM/CDDRIVE",        "END/BGM",          "END/PIC",
        "SCREEN/FULL",        "POS/TOP",          "POS/LEFT",
        "FILE/DATA",          "TEXT/TELOWAIT",    "POS/MESSAGELINE",
        "POS/MESSAGEMOJISUU", "POS/MESSAGEWIDTH", "POS/MESSAGEX",
        "POS/MESSAGEY",       "MESSAGE/SELECT_X", "POS/MESSAGEPX",
        "POS/MESSAGEPY",      "MAIN/SCENARIOSET", "MAIN/SCENARIO",
        "MESSAGE/INTERVAL",   "TITLE/TIME",       "TITLE/FADE",
    };
    // Checking the count first keeps the loop from reading past want when the table grows.
    ASSERT_EQ(vesk::kGameSettingKeyCount, sizeof want / sizeof want[0]);
    for (size_t i = 0; i < vesk::kGameSettingKeyCount; ++i) {
        const vesk::SettingKey* k = vesk::kGameSettingKeys[i];
        EXPECT_EQ(std::string(k->section) + "/" + k->key, want[i]);
    }
}

TEST(SettingKeys, DefaultsAndTypes) {
    struct Case {
        const char* section;
        const char* key;
        SettingType type;
        int number;
        const char* text;
        bool written;
    };
    // The lower-case system/debug_x entry checks that lookup ignores case; number entries check
    // numberDefault and text entries check textDefault.
    const Case cases[] = {
        {"SYSTEM", "DEBUG", SettingType::Number, 0, nullptr, true},
        {"system", "debug_x", SettingType::Number, 100, nullptr, true},
        {"BGM", "CDDRIVE", SettingType::Text, 0, "", true},
        {"END", "BGM", SettingType::Text, 0, "se\\sleep.wav", true},
        {"END", "PIC", SettingType::Text, 0, "VESK", true},
        {"SCREEN", "FULL", SettingType::Number, 1, nullptr, true},
        {"FILE", "DATA", SettingType::Text, 0, "veskadv.dat", true},
        {"TEXT", "TELOWAIT", SettingType::Number, 50, nullptr, true},
        {"POS", "MESSAGEY", SettingType::Number, 348, nullptr, false},
        {"MESSAGE", "SELECT_X", SettingType::Number, 32, nullptr, false},
        {"MAIN", "SCENARIO", SettingType::Text, 0, "story.zns", true},
        {"MESSAGE", "INTERVAL", SettingType::Number, 500, nullptr, true},
        {"TITLE", "FADE", SettingType::Number, 3000, nullptr, false},
    };
    for (const auto& c : cases) {
        const vesk::SettingKey* k = vesk::FindSettingKey(c.section, c.key);
        ASSERT_NE(k, nullptr) << c.section << "/" << c.key;
        EXPECT_EQ(k->type, c.type) << c.key;
        EXPECT_EQ(k->writtenAtExit, c.written) << c.key;
        // Only the default that matches the type is compared; the other field is not checked.
        if (c.type == SettingType::Number) EXPECT_EQ(k->numberDefault, c.number) << c.key;
        else EXPECT_STREQ(k->textDefault, c.text) << c.key;
    }
    // Window position defaults come from the screen, flagged by defaultFromScreen.
    EXPECT_TRUE(vesk::FindSettingKey("POS", "TOP")->defaultFromScreen);
    EXPECT_TRUE(vesk::FindSettingKey("POS", "LEFT")->defaultFromScreen);
    // DEBUG exists only under SYSTEM, so the section must match as well as the key.
    EXPECT_EQ(vesk::FindSettingKey("POS", "DEBUG"), nullptr);
    EXPECT_EQ(vesk::FindSettingKey("GAME", "OWN"), nullptr);
}

}  // namespace
