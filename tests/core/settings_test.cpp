// razezivi.ini as the real engine window reads it at start and writes it at exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/base/inifile.h"
#include "platform/base/sjis.h"
#include "platform/ui/desktop.h"
#include "platform/testsupport/widgets.h"
#include "support/engine_form.h"

using vesk::testsupport::Widget;

namespace {

// Reads a reference file from the source tree's settings_golden folder as raw bytes. Binary mode
// keeps the \r\n line ends that the exact comparisons depend on. A missing file reads as an empty
// string, so a comparison against it fails rather than crashing.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/tests/core/settings_golden/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// form, folder, NewForm, Read and StoreText come through EngineForm, because gtest's Test supplies
// none of them.
class SettingsTest : public ::testing::Test, public vesk::test::EngineForm {
protected:
    // The window is made on a 1024x768 desktop.
    SettingsTest() {
        // The desktop size is set before NewForm so the form is built on it. With 1024x768 the
        // centred defaults are left (1024-640)/2 = 192 and top (768-480)/2 = 144.
        vesk::ui::SetDesktopSizeForTests(1024, 768);
        NewForm();
    }
    void TearDown() override {
        // The form is released while the test's desktop size is still set, and only then is the
        // size cleared.
        form.reset();
        vesk::ui::SetDesktopSizeForTests(0, 0);
    }
    // What the start-up does with the position once the settings are read.
    void ReadAndPlace() {
        form->ReadSettings();
        // A full-screen window goes to 0,0 and ignores POS. The exit tests need this because
        // WriteSettings writes back the position that SetPosition set, as
        // ValuesInUseAreWrittenBack shows.
        if (form->SCREEN_FULL) form->SetPosition(0, 0);
        else form->SetPosition(form->POS_LEFT, form->POS_TOP);
    }
    // The file is read by the lower-case name that the exit writes.
    std::string Ini() const { return Read("razezivi.ini"); }
};

TEST_F(SettingsTest, FirstStartWithoutAFileTakesEveryDefault) {
    form->ReadSettings();
    TForm1& f = *form;
    EXPECT_EQ(f.DebugMonitorState, MonitorNone);
    EXPECT_EQ(f.DEBUG_X, 100);
    EXPECT_EQ(f.DEBUG_Y, 100);
    EXPECT_STREQ(f.CDDRIVE, "");
    EXPECT_STREQ(f.END_BGM, "se\\sleep.wav");
    EXPECT_STREQ(f.END_PIC, "VESK");
    EXPECT_STREQ(f.EndingSound, "se\\sleep.wav");
    EXPECT_STREQ(f.EndingPicture, "VESK");
    // Full screen is the default even on this 1024x768 desktop, which is larger than 640x480.
    EXPECT_EQ(f.SCREEN_FULL, 1);
    EXPECT_EQ(f.ClientWidth(), 640);
    EXPECT_EQ(f.ClientHeight(), 480);
    // Both positions are centred from the desktop size set in the constructor.
    EXPECT_EQ(f.POS_TOP, 144);
    EXPECT_EQ(f.POS_LEFT, 192);
    EXPECT_STREQ(f.FILE_DATA, "veskadv.dat");
    EXPECT_EQ(f.TELOWAIT, 50);
    EXPECT_EQ(f.MESSAGELINE, 6);
    EXPECT_EQ(f.MESSAGEMOJISUU, 56);
    EXPECT_EQ(f.MESSAGEWIDTH, 630);
    EXPECT_EQ(f.MESSAGEX, 12);
    EXPECT_EQ(f.MESSAGEY, 348);
    // select_y starts at MESSAGEY, and the next test shows it following a MESSAGEY read from the
    // file.
    EXPECT_EQ(f.select_x, 32);
    EXPECT_EQ(f.select_y, 348);
    EXPECT_EQ(f.MESSAGEPX, 604);
    EXPECT_EQ(f.MESSAGEPY, 442);
    EXPECT_EQ(f.SCENARIOSET, 0);
    EXPECT_STREQ(f.MAIN_SCENARIO, "story.zns");
    EXPECT_STREQ(f.script, "story.zns");
    EXPECT_EQ(f.MESSAGE_INTERVAL, 500);
}

// Every key here is an edge case: lower-case section and key names, a negative number, an
// over-long text, an empty number, a non-number, two hexadecimal forms and an empty text.
TEST_F(SettingsTest, ReadsValuesAndTheStepsBetweenThem) {
    folder.Write("RAZEZIVI.INI",  // found without regard to case
                 "[system]\ndebug=7\ndebug_x=-5\n"
                 "[BGM]\nCDDRIVE=/dev/cdrom-and-more\n"
                 "[END]\nBGM=se\\bye.wav\nPIC=end.bmp\n"
                 "[SCREEN]\nFULL=0\n"
                 "[POS]\nTOP=-20\nLEFT=\nMESSAGEY=300\nMESSAGELINE=abc\n"
                 "[MESSAGE]\nINTERVAL=0x1F4\nSELECT_X=$10\n"
                 "[TEXT]\nTELOWAIT=0\n"
                 "[MAIN]\nSCENARIOSET=1\nSCENARIO=\n");
    form->ReadSettings();
    TForm1& f = *form;
    // A DEBUG of 7, not only 1, asks for the monitor.
    EXPECT_EQ(f.DebugMonitorState, MonitorRequested);
    EXPECT_EQ(f.DEBUG_X, -5);
    // An over-long value is cut rather than refused, so the default is not used.
    EXPECT_STREQ(f.CDDRIVE, "/dev/cdrom-");  // 11 bytes fit the field
    EXPECT_STREQ(f.EndingSound, "se\\bye.wav");
    EXPECT_STREQ(f.EndingPicture, "end.bmp");
    EXPECT_EQ(f.SCREEN_FULL, 0);
    // Negative positions are read as they stand.
    EXPECT_EQ(f.POS_TOP, -20);
    EXPECT_EQ(f.POS_LEFT, 192);  // an empty number is its default
    EXPECT_EQ(f.MESSAGEY, 300);
    EXPECT_EQ(f.select_y, 300);
    // MESSAGELINE=abc is not a number, so the default 6 stays.
    EXPECT_EQ(f.MESSAGELINE, 6);
    // 0x1F4 is 500 in hexadecimal, which is also the default, so either reading of it gives 500.
    EXPECT_EQ(f.MESSAGE_INTERVAL, 500);
    // $10 reads as the hexadecimal number 16.
    EXPECT_EQ(f.select_x, 16);
    // A zero read from the file is kept, not taken as a missing value.
    EXPECT_EQ(f.TELOWAIT, 0);
    EXPECT_EQ(f.SCENARIOSET, 1);
    EXPECT_STREQ(f.MAIN_SCENARIO, "");  // an empty text is not the default
    // script follows MAIN_SCENARIO, so it is empty too.
    EXPECT_STREQ(f.script, "");
}

// Games written for the profile reader quote values; one pair of quotes of either kind goes.
TEST_F(SettingsTest, QuotedValuesReadWithoutTheirQuotes) {
    // The file uses \r\n line ends and both kinds of quote. Quoted numbers are read as numbers as
    // well: "300" gives 300 and '20' gives 20.
    folder.Write("razezivi.ini",
                 "[MAIN]\r\nSCENARIO=\"story.zns\"\r\n[MESSAGE]\r\nINTERVAL=\"300\"\r\n"
                 "[END]\r\nPIC='end.bmp'\r\n[POS]\r\nMESSAGEX='20'\r\n");
    form->ReadSettings();
    EXPECT_STREQ(form->MAIN_SCENARIO, "story.zns");
    EXPECT_STREQ(form->script, "story.zns");
    EXPECT_EQ(form->MESSAGE_INTERVAL, 300);
    EXPECT_STREQ(form->EndingPicture, "end.bmp");
    EXPECT_EQ(form->MESSAGEX, 20);
}

TEST_F(SettingsTest, LongTextsAreCutAtACharacterBoundary) {
    // 254 single bytes are followed by a two-byte character whose lead byte is byte 255.
    std::string name = std::string(254, 'a') + "\x82\xA0" + ".zns";  // a character across byte 255
    folder.Write("razezivi.ini", "[MAIN]\r\nSCENARIO=" + name + "\r\n");
    form->ReadSettings();
    // The lead byte is dropped together with everything after it, so only the 254 'a's remain and
    // no half character is left.
    EXPECT_EQ(std::string(form->MAIN_SCENARIO), std::string(254, 'a'));
    EXPECT_EQ(std::string(form->script), std::string(254, 'a'));
}

TEST_F(SettingsTest, DesktopSizeDecidesFullScreenAndTheCentredDefaults) {
    struct Case {
        int width, height;
        const char* file;
        int full, top, left;
    };
    // A 640x480 desktop forces full screen over FULL=0, while 641x481 and 601x479 keep it. Missing
    // positions are centred and rounded down: at 601x479, left is (601-640)/2 = -19.5, giving -20,
    // and top is -0.5, giving -1. At 1920x1080, top is (1080-480)/2 = 300 and left is 640. An
    // explicit TOP=7 wins over the centre.
    const Case cases[] = {
        {640, 480, "[SCREEN]\nFULL=0\n", 1, 0, 0},
        {640, 480, "[SCREEN]\nFULL=0\n[POS]\nTOP=7\n", 1, 7, 0},
        {641, 481, "[SCREEN]\nFULL=0\n", 0, 0, 0},
        {601, 479, "[SCREEN]\nFULL=0\n", 0, -1, -20},  // rounded down, also below zero
        {1920, 1080, "", 1, 300, 640},
    };
    for (const auto& c : cases) {
        folder.Write("razezivi.ini", c.file);
        // The desktop size is changed after the file is written but before ReadSettings, so the
        // rule is applied at read time on the same form.
        vesk::ui::SetDesktopSizeForTests(c.width, c.height);
        form->ReadSettings();
        EXPECT_EQ(form->SCREEN_FULL, c.full) << c.width << "x" << c.height;
        EXPECT_EQ(form->POS_TOP, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(form->POS_LEFT, c.left) << c.width << "x" << c.height;
    }
}

TEST_F(SettingsTest, ExitFromNoFileWritesExactlyTheWriteList) {
    folder.Write("razezivi.ini", "[SCREEN]\r\nFULL=0\r\n");
    ReadAndPlace();
    folder.Write("razezivi.ini", "");
    // The file is removed after it has been read, so the write starts from nothing and the output
    // holds only the keys the exit writes.
    std::filesystem::remove(folder / "razezivi.ini");
    ASSERT_TRUE(form->WriteSettings());
    EXPECT_EQ(Ini(), Golden("from_no_file.ini"));
}

TEST_F(SettingsTest, ExitKeepsGameKeysCommentsAndReadOnlyKeys) {
    folder.Write("razezivi.ini", Golden("game_keys_before.ini"));
    ReadAndPlace();
    // These values from the golden file prove it was read before the write.
    EXPECT_EQ(form->MESSAGEY, 360);
    EXPECT_EQ(form->POS_LEFT, 20);
    ASSERT_TRUE(form->WriteSettings());
    EXPECT_EQ(Ini(), Golden("game_keys_after.ini"));
}

TEST_F(SettingsTest, DebugModeWritesTheMonitorsPosition) {
    folder.Write("razezivi.ini", Golden("debug_before.ini"));
    ReadAndPlace();
    ASSERT_EQ(form->DebugMonitorState, MonitorRequested);
    EXPECT_EQ(form->SCREEN_FULL, 1);
    TForm monitor;
    // The monitor is placed by hand and marked open, so the write records its position rather than
    // the one read.
    monitor.SetPosition(300, 40);
    form->DebugMonitorWindow = &monitor;
    form->DebugMonitorState = MonitorOpen;
    ASSERT_TRUE(form->WriteSettings());
    EXPECT_EQ(Ini(), Golden("debug_after.ini"));
}

TEST_F(SettingsTest, DebugKeysGoWhenDebugModeEndedAndStayWhileNoMonitorExists) {
    folder.Write("razezivi.ini", "[SYSTEM]\r\nDEBUG=1\r\nDEBUG_X=1\r\nDEBUG_Y=2\r\nOTHER=3\r\n");
    form->ReadSettings();
    // No monitor yet (closed before the first tick): DEBUG is written, its position stays as read.
    ASSERT_TRUE(form->WriteSettings());
    std::string ini = Ini();
    // Searching for the whole block checks that the section keeps its key order and its \r\n ends.
    EXPECT_NE(ini.find("[SYSTEM]\r\nDEBUG=1\r\nDEBUG_X=1\r\nDEBUG_Y=2\r\nOTHER=3\r\n"), std::string::npos) << ini;

    // An encoded scenario switched the monitor off: the next start is not in debug mode.
    form->DebugMonitorState = MonitorNone;
    ASSERT_TRUE(form->WriteSettings());
    ini = Ini();
    EXPECT_NE(ini.find("[SYSTEM]\r\nOTHER=3\r\n"), std::string::npos) << ini;
    // One search for "DEBUG" also catches DEBUG_X and DEBUG_Y, so all three keys are gone while
    // OTHER stays.
    EXPECT_EQ(ini.find("DEBUG"), std::string::npos) << ini;
}

TEST_F(SettingsTest, ValuesInUseAreWrittenBack) {
    ReadAndPlace();
    form->TELOWAIT = 80;
    form->SCREEN_FULL = 0;  // a display that refused the switch
    // SetPosition takes left then top, which the reread shows as POS_LEFT -20 and POS_TOP 33.
    form->SetPosition(-20, 33);
    StoreText(form->FILE_DATA, "other.dat");
    ASSERT_TRUE(form->WriteSettings());
    // Rereading the file proves each value made the round trip.
    form->ReadSettings();
    EXPECT_EQ(form->TELOWAIT, 80);
    EXPECT_EQ(form->SCREEN_FULL, 0);
    EXPECT_EQ(form->POS_LEFT, -20);
    EXPECT_EQ(form->POS_TOP, 33);
    EXPECT_STREQ(form->FILE_DATA, "other.dat");
}

TEST_F(SettingsTest, ScenarioRuleAtExit) {
    folder.Write("Story.zns", "x");
    folder.Write("Data/Chapter2.ZNS", "x");
    folder.Write(vesk::SjisToUtf8("\x91\xE6\x88\xEA\x8F\xCD") + ".zns", "x");  // 第一章.zns on a UTF-8 disk
    vesk::test::TempFolder elsewhere;
    elsewhere.Write("Far.zns", "x");
    // Both folders stand in the same temporary folder: one step up, then down into the other.
    std::string other = std::filesystem::path(elsewhere.Path()).parent_path().filename().string();
    // The name is lower-cased because the expected path comes back lower-cased.
    for (char& ch : other) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string farAway = "..\\" + other + "\\far.zns";

    struct Case {
        int scenarioSet;
        std::string script;
        std::string want;
    };
    // With SCENARIOSET 1 an existing file is matched without regard to case and written
    // lower-cased with backslashes. A URL-like name is kept as written. In the two-byte name only
    // the extension changes case. A missing file or a folder falls back to the value as read. A
    // file in another folder comes back relative, as ..\folder\far.zns.
    const Case cases[] = {
        {0, "Data\\Chapter2.zns", "first.zns"},  // not remembered: the value as read
        {1, "Story.zns", "story.zns"},
        {1, "STORY.ZNS", "story.zns"},
        {1, "data\\chapter2.zns", "data\\chapter2.zns"},
        {1, "Data/Chapter2.ZNS", "data\\chapter2.zns"},
        {1, "HTTP://Example.com/A.zns", "HTTP://Example.com/A.zns"},
        {1, "\x91\xE6\x88\xEA\x8F\xCD.ZNS", "\x91\xE6\x88\xEA\x8F\xCD.zns"},
        {1, "gone.zns", "first.zns"},  // a scenario that is gone: the value as read
        {1, "data", "first.zns"},      // a folder is no scenario
        {1, elsewhere.Path() + "Far.zns", farAway},
    };
    for (const auto& c : cases) {
        form->SCENARIOSET = c.scenarioSet;
        // MAIN_SCENARIO is reset on every pass, so each fallback is "first.zns" whatever an
        // earlier case did.
        StoreText(form->MAIN_SCENARIO, "first.zns");
        StoreText(form->script, c.script.c_str());
        EXPECT_EQ(form->ScenarioSettingAtExit(), c.want) << c.script;
    }
}

TEST_F(SettingsTest, FailedWriteAtExitLeavesTheFileUntouched) {
    const std::string old = Golden("game_keys_before.ini");
    folder.Write("razezivi.ini", old);
    ReadAndPlace();
    form->TELOWAIT = 1;
    {
        vesk::test::FileSizeLimit limit(16);
        // The limit lasts only for this block, so the checks below read the file normally.
        EXPECT_FALSE(form->WriteSettings());
    }
    EXPECT_EQ(Ini(), old);
    // The folder still holds a single entry, so a failed write leaves no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(SettingsTest, ReadOnlyFolderAtExit) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    const std::string old = "[MAIN]\r\nSCENARIO=a.zns\r\n";
    folder.Write("razezivi.ini", old);
    form->ReadSettings();
    // The file's own mode is untouched, yet the write fails in a folder that cannot take new
    // entries.
    chmod(folder.Path().c_str(), 0555);
    EXPECT_FALSE(form->WriteSettings());
    // Permissions are restored at once, so the folder can be written and removed again afterwards.
    chmod(folder.Path().c_str(), 0755);
    EXPECT_EQ(Ini(), old);
}

TEST_F(SettingsTest, BadFilesGiveDefaultsAndAreNeverDamaged) {
    std::string binary;
    // Because 131 is odd, every block of 256 bytes holds each byte value once.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 131) & 0xFF));
    // 5000 nines are too long for 32 bits, so MESSAGEX keeps its default. The line without = is
    // skipped, and MESSAGEY after it is still read as 200.
    const std::string longLine = "[POS]\r\nMESSAGEX=" + std::string(5000, '9') + "\r\nNOEQUALS\r\nMESSAGEY=200\r\n";
    // The header makes this file longer than kMaxFileBytes, and its MESSAGEY=1 is not read: the
    // default 348 stays.
    const std::string huge = "[POS]\r\nMESSAGEY=1\r\n" + std::string(vesk::ini::kMaxFileBytes, ';');
    struct Case {
        const char* name;
        std::string bytes;
        int messageY;
    };
    const Case cases[] = {
        {"empty", "", 348},
        {"binary", binary, 348},
        {"long line and a key without =", longLine, 200},
        {"huge", huge, 348},
    };
    for (const auto& c : cases) {
        folder.Write("razezivi.ini", c.bytes);
        form->ReadSettings();
        EXPECT_EQ(form->MESSAGEY, c.messageY) << c.name;
        EXPECT_EQ(form->MESSAGEX, 12) << c.name;  // a number too long for 32 bits is no number
        bool written = form->WriteSettings();
        // An oversized file is not rewritten and stays byte for byte as it was. Any other file is
        // written and reread with the same MESSAGEY.
        if (c.bytes.size() > vesk::ini::kMaxFileBytes) {
            EXPECT_FALSE(written) << c.name;
            EXPECT_TRUE(Ini() == c.bytes) << c.name;
        } else {
            EXPECT_TRUE(written) << c.name;
            form->ReadSettings();
            EXPECT_EQ(form->MESSAGEY, c.messageY) << c.name;
        }
    }
}

// The whole road: the engine window starts on a game folder, the player moves it and closes it
// with the window's close button, and the settings hold what the exit wrote.
TEST_F(SettingsTest, EngineWindowWritesTheSettingsWhenItCloses) {
    folder.Write("story.zns", "#START\n");
    folder.Write("razezivi.ini", "[SCREEN]\r\nFULL=0\r\n[TEXT]\r\nTELOWAIT=10\r\n[GAME]\r\nOWN=1\r\n");
    // FormCreate reads the settings and loads story.zns, ending in Ready.
    form->FormCreate();
    ASSERT_EQ(form->adv_mode, Ready);
    EXPECT_EQ(form->TELOWAIT, 10);
    // With FULL=0 the window stands at the centred defaults of the 1024x768 desktop.
    EXPECT_EQ(Widget(*form)->x(), 192);
    EXPECT_EQ(Widget(*form)->y(), 144);

    form->TELOWAIT = 25;
    form->SetPosition(50, 60);
    bool destroyed = false;
    // The flag makes FormDestroy run only once, even if the close handler is called again.
    form->OnClose = [this, &destroyed] {
        if (destroyed) return;
        destroyed = true;
        form->FormDestroy();
    };
    Widget(*form)->show();
    // Closing the shown window runs OnClose, which leads to FormDestroy and the write of the
    // settings.
    Widget(*form)->close();
    ASSERT_TRUE(destroyed);

    // The result is read back with TIniFile, not with the form's own reader.
    TIniFile ini(folder / "razezivi.ini");
    EXPECT_EQ(ini.ReadInteger("SCREEN", "FULL", -1), 0);
    EXPECT_EQ(ini.ReadInteger("TEXT", "TELOWAIT", -1), 25);
    EXPECT_EQ(ini.ReadInteger("POS", "LEFT", -1), 50);
    EXPECT_EQ(ini.ReadInteger("POS", "TOP", -1), 60);
    EXPECT_EQ(ini.ReadString("MAIN", "SCENARIO", ""), "story.zns");
    // The game's own section survives the exit's write.
    EXPECT_EQ(ini.ReadString("GAME", "OWN", ""), "1");
    // No DEBUG key is written when debug mode was never asked for.
    EXPECT_FALSE(ini.ValueExists("SYSTEM", "DEBUG"));
}

}  // namespace
