/*
 * Tests how the builder window reads and writes its settings file veskdata.ini, its list file and
 * its archive, each in the BuilderTest fixture's temporary program folder. Start runs FormCreate,
 * which reads the settings and the list. Closing through the menu writes the list and the archive,
 * and FormDestroy writes the settings. Each test calls these in that order and then inspects the
 * bytes on disk. HalfDown, ListFileLines and ListFileBytes are also checked on their own.
 */
#include <sys/stat.h>

#include <QGuiApplication>
#include <QScreen>
#include <filesystem>

#include "platform/base/inifile.h"
#include "platform/ui/menus.h"
#include "shared/archive.h"
#include "tests/veskpack/builder_fixture.h"
#include "tools/veskpack/buildersettings.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::Widget;

namespace veskpack::test {
namespace {

using Strings = std::vector<std::string>;

// Builds the exact bytes FormDestroy writes to a fresh settings file: FILE first, then FORM, with
// CRLF line ends and the keys in a fixed order; IniBytes(640, 480, 10, 20) ends with
// "TOP=10\r\nLEFT=20\r\n".
std::string IniBytes(int width, int height, int top, int left) {
    return "[FILE]\r\nDATAFILE=veskadv.dat\r\nDATAFILELIST=veskadv.lst\r\n[FORM]\r\nWIDTH=" + std::to_string(width) +
           "\r\nHEIGHT=" + std::to_string(height) + "\r\nTOP=" + std::to_string(top) +
           "\r\nLEFT=" + std::to_string(left) + "\r\n";
}

TEST_F(BuilderTest, FirstRunInAnEmptyFolder) {
    Start();
    // An empty folder still gives one empty data row, so Names returns a single empty string.
    EXPECT_EQ(Names(), Strings{""});
    EXPECT_TRUE(messages.empty());
    EXPECT_STREQ(form->DataFileName, "veskadv.dat");
    EXPECT_STREQ(form->ListFileName, "veskadv.lst");
    EXPECT_EQ(form->BuilderClientWidth(), 640);
    EXPECT_EQ(form->BuilderClientHeight(), 480);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // With no settings the window is centred: on a 1920x1080 screen y is (1080-480)>>1 = 300 and x
    // is (1920-640)>>1 = 640.
    EXPECT_EQ(Widget(*form)->y(), (screen.height() - 480) >> 1);
    EXPECT_EQ(Widget(*form)->x(), (screen.width() - 640) >> 1);
    form->FormDestroy();
    // FormDestroy writes only the settings; neither the list nor the archive is created unless the
    // window is closed through the menu.
    EXPECT_EQ(folder.Read("veskdata.ini"), IniBytes(640, 480, Widget(*form)->y(), Widget(*form)->x()));
    EXPECT_FALSE(std::filesystem::exists(folder / "veskadv.lst"));
    EXPECT_FALSE(std::filesystem::exists(folder / "veskadv.dat"));
}

TEST_F(BuilderTest, SettingsPlaceTheWindowAndKeepOtherKeys) {
    // Lower-case section and key names still match, HEIGHT=0x100 is read as hexadecimal 256, and
    // LEFT=junk is no number, so the window is centred across; EXTRA and the Other section must
    // survive the rewrite.
    folder.Write(
        "veskdata.ini",
        "; mine\r\n[form]\r\nwidth=301\r\nHEIGHT=0x100\r\nTOP=-10\r\nLEFT=junk\r\nEXTRA=1\r\n[Other]\r\nK=V\r\n");
    Start();
    EXPECT_EQ(form->BuilderClientWidth(), 301);
    EXPECT_EQ(form->BuilderClientHeight(), 256);
    EXPECT_EQ(Widget(*form)->y(), -10);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The difference can be odd: on a 1920-wide screen 1920-301 = 1619 halves down to 809.
    EXPECT_EQ(Widget(*form)->x(), veskpack::HalfDown(screen.width() - 301));
    form->FormDestroy();
    TIniFile ini(folder / "veskdata.ini");
    EXPECT_EQ(ini.ReadString("FORM", "EXTRA", ""), "1");
    EXPECT_EQ(ini.ReadString("Other", "K", ""), "V");
    EXPECT_EQ(ini.ReadInteger("FORM", "HEIGHT", 0), 256);
    EXPECT_EQ(ini.ReadInteger("FORM", "TOP", 0), -10);
    EXPECT_EQ(ini.ReadString("FILE", "DATAFILE", ""), "veskadv.dat");
    // The file's own leading comment line stays at the start after the rewrite.
    EXPECT_EQ(folder.Read("veskdata.ini").substr(0, 8), "; mine\r\n");
}

TEST(BuilderSettings, HalfDownRoundsTowardsLowerNumbers) {
    // HalfDown rounds towards minus infinity: 161 gives 80, and -3 gives -2, where division
    // truncating towards zero would give -1.
    const int cases[][2] = {{160, 80}, {161, 80}, {0, 0}, {-1, -1}, {-2, -1}, {-3, -2}};
    for (const auto& c : cases) EXPECT_EQ(veskpack::HalfDown(c[0]), c[1]) << c[0];
}

TEST_F(BuilderTest, NamesTooLongForTheirFieldsAreNotUsedNorOverwritten) {
    // 300 characters plus ".dat" makes 304, too long for DataFileName, so the field stays empty
    // while the short list name is taken.
    const std::string longName = std::string(300, 'x') + ".dat";
    folder.Write("veskdata.ini", "[FILE]\r\nDATAFILE=" + longName + "\r\nDATAFILELIST=my.lst\r\n");
    Start();
    EXPECT_STREQ(form->DataFileName, "");
    EXPECT_STREQ(form->ListFileName, "my.lst");
    form->FormDestroy();
    TIniFile ini(folder / "veskdata.ini");
    // The over-long value is written back as it was, not replaced by the empty field.
    EXPECT_EQ(ini.ReadString("FILE", "DATAFILE", ""), longName);
    EXPECT_EQ(ini.ReadString("FILE", "DATAFILELIST", ""), "my.lst");
}

TEST_F(BuilderTest, SettingsThatCannotBeWrittenRaiseAndStayAsTheyWere) {
    folder.Write("veskdata.ini", "[FORM]\r\nWIDTH=500\r\n");
    // Read-only mode makes the settings write in FormDestroy fail; the exception must leave the
    // file's bytes exactly as they were.
    chmod((folder / "veskdata.ini").c_str(), 0444);
    Start();
    form->SetBuilderClientSize(400, 300);
    EXPECT_THROW(form->FormDestroy(), EngineError);
    EXPECT_EQ(folder.Read("veskdata.ini"), "[FORM]\r\nWIDTH=500\r\n");
}

TEST(BuilderListFile, LinesAsTheReaderTakesThem) {
    struct Case {
        std::string bytes;
        Strings lines;
    };
    // A CR ends a line's text and the rest up to the next LF is dropped, a NUL ends the text the
    // same way, and a last line without an LF still counts; empty input gives no lines at all.
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},            // LF ends, last line without its end
        {"a\rjunk\r\nb\n", {"a", "b"}},  // a CR inside a line ends its text
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {std::string("a\0b\n", 4), {"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(veskpack::ListFileLines(c.bytes), c.lines) << c.bytes;
    // Writing always ends each entry with CRLF, the last one and empty ones included.
    EXPECT_EQ(veskpack::ListFileBytes({"/g/a.bmp", "", "/g/b.jpg"}), "/g/a.bmp\r\n\r\n/g/b.jpg\r\n");
}

TEST_F(BuilderTest, ListFileReadAtStart) {
    folder.Write("a.bmp", "a");
    folder.Write("sub/a.bmp", "a2");
    folder.Write("b.jpg", "b");
    folder.Write("c.wav", "c");
    // Mixed line ends, an absolute first entry and relative ones: "sub\\a.bmp\rtail" is cut at the
    // CR and yields sub\a.bmp.
    folder.Write("veskadv.lst", folder / "a.bmp" + "\nb.jpg\r\nmissing.bmp\r\nsub\\a.bmp\rtail\nc.wav");
    Start();
    EXPECT_EQ(Names(), (Strings{"a.bmp", "b.jpg", "c.wav"}));
    EXPECT_EQ(Cell(2, 1), folder / "sub\\a.bmp");  // the later path, at the place of the first
    EXPECT_EQ(messages, Strings{CannotOpen(folder / "missing.bmp")});
}

TEST_F(BuilderTest, ListWithOnlyTheEmptyRowNamesTheFolderNextTime) {
    Start();
    // Closing with only the empty row writes one empty line to the list and an empty archive, and
    // gives a message whose brackets hold the empty name.
    form->Close1Click();
    EXPECT_EQ(folder.Read("veskadv.lst"), "\r\n");
    EXPECT_EQ(messages, Strings{"ファイルを読み込めません。[]"});
    EXPECT_EQ(folder.Read("veskadv.dat"), "");
    messages.clear();
    Start();
    // The empty line read back resolves to the program folder itself, which is refused as a file.
    EXPECT_EQ(messages, Strings{CannotOpen(folder.Path())});
}

TEST_F(BuilderTest, WriteAndCloseMakesListArchiveAndSettings) {
    folder.Write("a.bmp", "AAA");
    folder.Write("b.wav", "BB");
    Start();
    Widget(*form)->show();
    form->AddFile("a.bmp");
    form->AddFile("b.wav");
    // The opened list adds its entries to the grid, but the list written on close is still the one
    // named in the settings.
    dialogAnswer = folder / "other.lst";  // an opened list is read, but the settings' one is written
    folder.Write("other.lst", "");
    form->f2->Click();
    form->Close1->Click();
    // Close1 hides the window once the files are written.
    EXPECT_FALSE(Widget(*form)->isVisible());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(folder.Read("veskadv.lst"), folder / "a.bmp" + "\r\n" + folder / "b.wav" + "\r\n");
    EXPECT_EQ(folder.Read("other.lst"), "");
    // The archive holds, in row order, each entry's header lines from ArchiveEntryLines (bare name
    // and byte count) followed directly by that file's bytes.
    EXPECT_EQ(folder.Read("veskadv.dat"),
              vesk::ArchiveEntryLines("a.bmp", 3) + "AAA" + vesk::ArchiveEntryLines("b.wav", 2) + "BB");
    const int top = Widget(*form)->y(), left = Widget(*form)->x();
    form->FormDestroy();
    EXPECT_EQ(folder.Read("veskdata.ini"), IniBytes(640, 480, top, left));

    // The next run starts with the list just written.
    Start();
    EXPECT_EQ(Names(), (Strings{"a.bmp", "b.wav"}));
}

TEST_F(BuilderTest, CloseWithoutWritingLeavesListAndArchive) {
    folder.Write("a.bmp", "AAA");
    folder.Write("veskadv.lst", "a.bmp\r\n");
    folder.Write("veskadv.dat", "old");
    Start();
    Widget(*form)->show();
    form->StringGrid1->SelectCell(1, 1);
    form->Delete1Click();
    // Quitting through N1 after removing the row leaves the old list and archive untouched; only
    // the settings are written on destroy.
    form->N1->Click();
    EXPECT_FALSE(Widget(*form)->isVisible());
    form->FormDestroy();
    EXPECT_EQ(folder.Read("veskadv.lst"), "a.bmp\r\n");
    EXPECT_EQ(folder.Read("veskadv.dat"), "old");
    EXPECT_TRUE(std::filesystem::exists(folder / "veskdata.ini"));
}

TEST_F(BuilderTest, ListFileThatCannotBeWrittenIsLeftQuietly) {
    folder.Write("a.bmp", "AAA");
    folder.Write("veskadv.lst", "a.bmp\r\n");
    chmod((folder / "veskadv.lst").c_str(), 0444);
    // The archive is set to lie inside a folder, out, that does not exist.
    folder.Write("veskdata.ini", "[FILE]\r\nDATAFILE=out\\new.dat\r\n");
    Start();
    form->AddFile(folder / "a.bmp");
    form->Close1Click();
    // The read-only list keeps its bytes and gives no message of its own.
    EXPECT_EQ(folder.Read("veskadv.lst"), "a.bmp\r\n");
    // The archive's folder is missing: the writer's message, nothing written.
    EXPECT_EQ(messages, Strings{"ファイルの書き出しに失敗しました"});
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}

TEST_F(BuilderTest, ListFileThatIsMissingOrAFolderAddsNothing) {
    folder.Write("veskdata.ini", "[FILE]\r\nDATAFILELIST=lists\\none.lst\r\n");
    // A folder with the list's name counts as missing: nothing is added and nothing is shown, both
    // at start and when the dialog names a file that does not exist.
    folder.MakeFolder("lists/none.lst");
    Start();
    EXPECT_EQ(Names(), Strings{""});
    EXPECT_TRUE(messages.empty());
    dialogAnswer = folder / "nowhere.lst";
    form->f2Click();
    EXPECT_EQ(Names(), Strings{""});
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace veskpack::test
