/*
 * Tests ResolvePath against a temporary program folder: relative names are appended to the folder
 * as written, absolute names pass through, and a resolved name opens its file whatever its letter
 * case or separator. The fixed-size overload must refuse, and leave empty, any result with no room
 * for its terminating zero.
 */
#include "shared/resolvepath.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/files.h"
#include "platform/tempfolder.h"

namespace {

class ResolvePathTest : public ::testing::Test {
protected:
    // The program folder is global, so it is saved here and restored in TearDown; the files use
    // mixed case and subfolders so that lookups must ignore case.
    void SetUp() override {
        saved_ = vesk::ProgramFolder();
        vesk::SetProgramFolder(game.Path());
        game.Write("Story.zns", "story");
        game.Write("Frame/FRAME.bmp", "frame");
        game.Write("Data/Sub/Bg01.JPG", "bg");
        game.Write("se/Sleep.WAV", "wav");
    }
    void TearDown() override { vesk::SetProgramFolder(saved_); }
    vesk::test::TempFolder game;
    std::string saved_;
};

TEST_F(ResolvePathTest, RelativeNamesAreUnderTheProgramFolder) {
    struct Case {
        const char* name;
        std::string want;
    };
    const Case cases[] = {
        {"story.zns", game.Path() + "story.zns"},
        {"frame\\frame.bmp", game.Path() + "frame\\frame.bmp"},  // backslashes kept in the text
        {"D:x.bmp", game.Path() + "D:x.bmp"},                    // a colon without a backslash
        {"..\\other\\a.zns", game.Path() + "..\\other\\a.zns"},
        {"C:\\games\\a.zns", "C:\\games\\a.zns"},  // absolute forms stand as they are
        {"/srv/game/a.zns", "/srv/game/a.zns"},
        {"", game.Path()},
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::ResolvePath(c.name), c.want) << c.name;
}

TEST_F(ResolvePathTest, ResolvedNamesOpenWhateverTheirCase) {
    const char* names[] = {"story.zns",           "STORY.ZNS",     "frame\\frame.bmp", "FRAME\\Frame.BMP",
                           "data\\sub\\bg01.jpg", "se\\sleep.wav", "Data/Sub/BG01.jpg"};
    for (const char* n : names) EXPECT_TRUE(vesk::RegularFileExists(vesk::ResolvePath(n))) << n;
    EXPECT_FALSE(vesk::RegularFileExists(vesk::ResolvePath("frame")));  // a folder is no data file
    EXPECT_FALSE(vesk::RegularFileExists(vesk::ResolvePath("nothing.bmp")));
}

TEST_F(ResolvePathTest, FixedFieldRefusesWhatDoesNotFit) {
    char field[512];
    ASSERT_TRUE(vesk::ResolvePath("story.zns", field));
    EXPECT_EQ(std::string(field), game.Path() + "story.zns");

    // If the folder path is 20 bytes, 492 letters make a 512-byte result that fills the field with
    // no room for the zero.
    std::string tooLong(512 - game.Path().size(), 'a');  // result of exactly 512 bytes: no room for the zero
    EXPECT_FALSE(vesk::ResolvePath(tooLong.c_str(), field));
    EXPECT_EQ(field[0], 0);
    tooLong.pop_back();
    EXPECT_TRUE(vesk::ResolvePath(tooLong.c_str(), field));
    EXPECT_EQ(std::string(field).size(), 511u);
}

TEST(ProgramFolder, SetterAddsTheClosingSlash) {
    std::string saved = vesk::ProgramFolder();
    // A folder given without a trailing slash gets one, so names join without a separator of their
    // own.
    vesk::SetProgramFolder("/tmp/game");
    EXPECT_EQ(vesk::ProgramFolder(), "/tmp/game/");
    EXPECT_EQ(vesk::ResolvePath("a.bmp"), "/tmp/game/a.bmp");
    vesk::SetProgramFolder(saved);
}

}  // namespace
