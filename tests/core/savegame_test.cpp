// Saving and restoring a game through real files and a real offscreen main window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/scenario_httpserver.h"
#include "engine/core/savegame.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/base/sjis.h"
#include "platform/picture/jpeg.h"
#include "support/engine_form.h"

namespace sg = vesk::savegame;

namespace {

const std::string kGameScript =
    "#START\n"
    "[pic]room.bmp\n"
    "[text]\n"
    "first line\n"
    "second line\n"
    "[sel]\n"
    "yes\n"
    "no\n"
    "[end]\n";

std::string BmpOfColour(int w, int h, TColor colour) {
    TBitmap b(w, h);
    b.Canvas()->Brush.Color = colour;
    b.Canvas()->FillRect(TRect{0, 0, w, h});
    b.Canvas()->SetPixel(0, 0, clWhite);  // the key colour of a character picture
    const std::vector<uint8_t> bytes = b.SaveToBytes();
    return std::string(bytes.begin(), bytes.end());
}

// JPEG keeps flat areas within a few steps of each channel.
bool Near(TColor a, TColor b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6) return false;
    return true;
}

class SaveGameTest : public ::testing::Test, public vesk::test::EngineForm {
protected:
    void SetUp() override {
        form->Timer1->SetEnabled(false);
        form->CreateWorkBitmaps();
        folder.Write("game.zns", kGameScript);
        folder.Write("other.zns", "#OTHER\n[end]\n");
        folder.Write("girl.bmp", BmpOfColour(40, 100, RGBColor(200, 0, 0)));
    }

    // A game in the middle of a choice, with everything a saved game records set.
    void PrepareGame() {
        ASSERT_EQ(form->LoadScenario("game.zns"), 0);
        form->ResetGameState();
        form->ScriptPos = kGameScript.find("second line");
        StoreText(form->scene, "#START");
        StoreText(form->picture, "room.bmp");
        StoreText(form->bgm, "bgm\\theme.mid");
        form->BGMLOOP = 1;
        form->WAVLOOP = 1;
        form->textcolor = RGBColor(1, 2, 3);
        form->bgtextcolor = RGBColor(4, 5, 6);
        form->selectcolor = RGBColor(7, 8, 9);
        form->selectbackcolor = RGBColor(10, 11, 12);
        form->selecttextcolor = RGBColor(13, 14, 15);
        form->graphicpencolor = RGBColor(16, 17, 18);
        form->graphicbrushcolor = RGBColor(19, 20, 21);
        form->soundfadetime = 3500;
        form->skip_mode = 0;
        form->message_exist = 1;
        form->select_x = 30;
        form->select_y = 300;
        StoreText(form->select_text, "yes\nno");
        form->select_number = 2;
        form->select_now = 2;
        CopyText(form->VariableValue("flag"), 256, "12");
        CopyText(form->VariableValue("name"), 256, "a=b");
        CopyText(form->VariableValue("empty"), 256, "");

        form->FillBackBuffer(RGBColor(0, 0, 255));
        form->ShowCharacters("girl.bmp");
        form->Image2->Canvas()->Brush.Color = RGBColor(0, 160, 0);
        form->Image2->Canvas()->FillRect(TRect{0, 0, 640, 480});
        form->bMESSAAGE_BAK->SetSize(64, 32);
        form->bMESSAAGE_BAK->Canvas()->Brush.Color = RGBColor(250, 250, 0);
        form->bMESSAAGE_BAK->Canvas()->FillRect(TRect{0, 0, 64, 32});
        form->wait_bmp = form->WaitIconSelect;
        form->MESSAGEPX = 600;
        form->MESSAGEPY = 440;
        form->ShowWaitIcon();
        form->adv_mode = SelectWait;
    }

    // The state that a failed load must leave exactly as it was.
    struct Observed {
        std::string script, scene, picture, chara, var;
        size_t pos;
        int adv_mode, textcolor, wait_mode;
        std::vector<uint8_t> screen, buffer;
        bool operator==(const Observed& o) const {
            return script == o.script && scene == o.scene && picture == o.picture && chara == o.chara && var == o.var &&
                   pos == o.pos && adv_mode == o.adv_mode && textcolor == o.textcolor && wait_mode == o.wait_mode &&
                   screen == o.screen && buffer == o.buffer;
        }
    };
    Observed Observe() const {
        Observed o;
        o.script = form->script;
        o.scene = form->scene;
        o.picture = form->picture;
        o.chara = form->chara;
        o.var = Var("flag");
        o.pos = form->ScriptPos;
        o.adv_mode = form->adv_mode;
        o.textcolor = form->textcolor;
        o.wait_mode = form->wait_mode;
        const TBitmap* s = form->Image2->Picture();
        const TBitmap* b = form->Image1->Picture();
        o.screen.assign(s->Bits(), s->Bits() + static_cast<size_t>(s->RowBytes()) * s->Height());
        o.buffer.assign(b->Bits(), b->Bits() + static_cast<size_t>(b->RowBytes()) * b->Height());
        return o;
    }
};

TEST_F(SaveGameTest, AFullGameComesBackThroughAFile) {
    PrepareGame();
    const std::vector<uint8_t> bufferBefore(
        form->Image1->Picture()->Bits(), form->Image1->Picture()->Bits() + form->Image1->Picture()->RowBytes() * 480);
    form->SaveGame("slot1", SelectWait);
    const std::string file = folder.Read("slot1.znd");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file[0], 'X');
    // The characters came back on the back buffer after the snapshot.
    EXPECT_EQ(std::vector<uint8_t>(form->Image1->Picture()->Bits(),
                                   form->Image1->Picture()->Bits() + form->Image1->Picture()->RowBytes() * 480),
              bufferBefore);
    EXPECT_EQ(form->adv_mode, SelectWait);

    // Another scenario, another state: the load brings back the saved scenario and everything else.
    ASSERT_EQ(form->LoadScenario("other.zns"), 0);
    form->ResetGameState();
    form->adv_mode = Ready;
    CopyText(form->VariableValue("stale"), 256, "1");
    form->Image2->Canvas()->Brush.Color = clBlack;
    form->Image2->Canvas()->FillRect(TRect{0, 0, 640, 480});
    // As after a fresh start: no message drawn yet, so the bitmap has no size and takes the picture's.
    form->bMESSAAGE_BAK->SetSize(0, 0);

    ASSERT_TRUE(form->LoadGame("slot1.znd", 0));
    EXPECT_STREQ(form->script, "game.zns");
    ASSERT_FALSE(form->ScriptBuffer.empty());
    EXPECT_EQ(std::string(form->ScriptBuffer.data()), kGameScript);
    // Standing on a continuation line of a text, the game resumes at the text command.
    EXPECT_EQ(form->ScriptPos, kGameScript.find("[text]"));
    EXPECT_STREQ(form->scene, "#START");
    EXPECT_STREQ(form->picture, "room.bmp");
    EXPECT_STREQ(form->bgm, "");  // no music was playing
    EXPECT_STREQ(form->chara, "girl.bmp");
    EXPECT_EQ(form->CharaCount, 1);
    EXPECT_EQ(form->BGMLOOP, 1);
    EXPECT_EQ(form->WAVLOOP, 1);
    EXPECT_EQ(form->textcolor, RGBColor(1, 2, 3));
    EXPECT_EQ(form->bgtextcolor, RGBColor(4, 5, 6));
    EXPECT_EQ(form->selectcolor, RGBColor(7, 8, 9));
    EXPECT_EQ(form->selectbackcolor, RGBColor(10, 11, 12));
    EXPECT_EQ(form->selecttextcolor, RGBColor(13, 14, 15));
    EXPECT_EQ(form->graphicpencolor, RGBColor(16, 17, 18));
    EXPECT_EQ(form->graphicbrushcolor, RGBColor(19, 20, 21));
    EXPECT_EQ(form->soundfadetime, 3500);
    EXPECT_EQ(form->message_exist, 1);
    EXPECT_EQ(form->select_x, 30);
    EXPECT_STREQ(form->select_text, "yes\nno");
    EXPECT_EQ(form->select_now, 2);
    EXPECT_EQ(form->select_number, 2);
    EXPECT_EQ(form->adv_mode, SelectWait);
    EXPECT_NE(form->wait_mode, 0);
    EXPECT_EQ(form->wait_bmp, form->WaitIconSelect);
    EXPECT_EQ(Var("flag"), "12");
    EXPECT_EQ(Var("name"), "a=b");
    EXPECT_EQ(Var("empty"), "");
    EXPECT_EQ(Var("stale"), "<none>");
    // The pictures: the back buffer with the character drawn again over it, the screen, the
    // area under the message window.
    EXPECT_TRUE(Near(form->Image1->Canvas()->GetPixel(5, 5), RGBColor(0, 0, 255)));
    EXPECT_TRUE(Near(form->Image1->Canvas()->GetPixel(320, 470), RGBColor(200, 0, 0)));
    EXPECT_TRUE(Near(form->Image2->Canvas()->GetPixel(5, 5), RGBColor(0, 160, 0)));
    EXPECT_EQ(form->bMESSAAGE_BAK->Width(), 64);
    EXPECT_EQ(form->bMESSAAGE_BAK->Height(), 32);
    EXPECT_TRUE(Near(form->bMESSAAGE_BAK->Canvas()->GetPixel(10, 10), RGBColor(250, 250, 0)));
}

TEST_F(SaveGameTest, TheSameScenarioIsNotLoadedAgain) {
    PrepareGame();
    form->SaveGame("slot2.ZND", TextWait);
    ASSERT_FALSE(folder.Read("slot2.ZND").empty());
    const uint32_t generation = form->ScriptGeneration;
    form->ScriptBuffer[kGameScript.find("first")] = 'F';  // a reload would bring back the file's text
    const vesk::ByteBlock text = form->ScriptBuffer;
    ASSERT_TRUE(form->LoadGame("slot2.ZND", 0));
    EXPECT_EQ(form->ScriptBuffer, text);
    EXPECT_GT(form->ScriptGeneration, generation);
    EXPECT_EQ(form->adv_mode, TextWait);
    // No choice text is recorded outside SelectWait, and the reset leaves the old one.
    EXPECT_STREQ(form->select_text, "yes\nno");
}

// Local names count as one scenario by their file name part; a URL only by its whole text.
TEST_F(SaveGameTest, ASavedScenarioNameIsTheCurrentOneOnlyAsItsFormSays) {
    vesk::test::ScenarioHttpServer server;
    server.Set("/story.zns", {200, "#WEB\n[end]\n", "", false});
    server.Set("/other/story.zns", {200, "#WEB2\n[end]\n", "", false});
    folder.Write("story.zns", "#LOCAL\n[end]\n");
    folder.Write("sub/story.zns", "#SUB\n[end]\n");
    const std::string url = server.Url("/story.zns");
    struct Case {
        std::string current, saved;
        bool reloads;
    };
    const Case cases[] = {
        {url, "story.zns", true},
        {"story.zns", url, true},
        {url, url, false},
        {url, server.Url("/other/story.zns"), true},
        {"HTTP" + url.substr(4), url, true},
        {"story.zns", "sub\\story.zns", false},
        {"sub\\story.zns", "story.zns", false},
        {"story.zns", "Story.zns", true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(form->LoadScenario(c.current.c_str()), 0) << c.current;
        form->ScriptBuffer[0] = '!';  // a reload brings back the text as served or stored
        folder.Write("slot.znd", "script:" + c.saved + "\nadv_mode:2\nSETTING_END\n");
        ASSERT_TRUE(form->LoadGame("slot.znd", 0)) << c.current << " / " << c.saved;
        EXPECT_EQ(form->ScriptBuffer[0] != '!', c.reloads) << c.current << " / " << c.saved;
        EXPECT_EQ(form->script, c.reloads ? c.saved : c.current) << c.current << " / " << c.saved;
    }
}

TEST_F(SaveGameTest, NamesGetTheirExtensionAndAFolderThatDoesNotExistSavesNothing) {
    PrepareGame();
    form->SaveGame("plain", Ready);
    form->SaveGame("named.txt", Ready);
    EXPECT_FALSE(folder.Read("plain.znd").empty());
    EXPECT_FALSE(folder.Read("named.txt.znd").empty());
    form->SaveGame("missing\\slot", Ready);
    EXPECT_TRUE(folder.Read("missing/slot.znd").empty());
}

TEST_F(SaveGameTest, ASaveThatFailsPartWayLeavesTheOldFileWhole) {
    PrepareGame();
    form->SaveGame("keep", SelectWait);
    const std::string old = folder.Read("keep.znd");
    ASSERT_GT(old.size(), 2000u);
    form->textcolor = RGBColor(99, 99, 99);
    auto entries = [&] {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) n += entry.exists() ? 1 : 0;
        return n;
    };
    const size_t filesBefore = entries();
    {
        vesk::test::FileSizeLimit limit(1000);
        form->SaveGame("keep", Ready);
    }
    EXPECT_EQ(folder.Read("keep.znd"), old);
    EXPECT_EQ(entries(), filesBefore);  // no temporary file is left behind
}

TEST_F(SaveGameTest, FilesThatCannotBeReadLoadNothingAndChangeNothing) {
    PrepareGame();
    form->SaveGame("good", SelectWait);
    const std::string good = folder.Read("good.znd");
    ASSERT_FALSE(good.empty());
    form->ScriptPos = 3;
    form->adv_mode = Ready;
    const Observed before = Observe();
    EXPECT_FALSE(form->LoadGame("no-such-file.znd", 0));
    EXPECT_TRUE(Observe() == before);
    // A huge file is refused unread.
    folder.Write("huge.znd", good);
    std::filesystem::resize_file(folder / "huge.znd", sg::kMaxSavedGameBytes + 1);
    EXPECT_FALSE(form->LoadGame("huge.znd", 0));
    EXPECT_TRUE(Observe() == before);

    // A load while a download waits is refused.
    form->DownloadInProgress = true;
    EXPECT_FALSE(form->LoadGame("good.znd", 0));
    EXPECT_TRUE(Observe() == before);
    form->DownloadInProgress = false;
    EXPECT_TRUE(form->LoadGame("good.znd", 0));
}

// The reading ends at the end of the file: what was read is restored, and the held values it
// did not get to stay 0 (resume at the start, Ready). A file that names no scenario is restored
// onto the current one.
TEST_F(SaveGameTest, AFileCutShortRestoresWhatWasRead) {
    PrepareGame();
    form->SaveGame("good", SelectWait);
    const std::string good = folder.Read("good.znd");
    ASSERT_EQ(good.back(), '\0');
    const size_t resume = kGameScript.find("[text]");
    const struct {
        const char* what;
        std::string bytes;
        size_t pos;
        int adv_mode;
        const char* flag;   // the variable "flag" afterwards
        const char* empty;  // the variable "empty" afterwards
        TColor textcolor;
    } cases[] = {
        {"without its closing NUL", good.substr(0, good.size() - 1), resume, SelectWait, "12", "", RGBColor(1, 2, 3)},
        {"with one LF behind the NUL", good + "\n", resume, SelectWait, "12", "", RGBColor(1, 2, 3)},
        // The NUL and the letters of "=\n" of the last variable line are gone.
        {"cut inside the variables", good.substr(0, good.size() - 5), resume, SelectWait, "12", "<none>",
         RGBColor(1, 2, 3)},
        {"cut inside the header",
         "X" + vesk::EncodeLetterPairs("script:game.zns\nnow:9\ntextcolor:5\nadv_mo"), 9, Ready, "<none>", "<none>",
         5},
        {"no scenario named", "now:9\nadv_mode:2\nSETTING_END\nflag=3\n", 9, TextWait, "3", "<none>", clWhite},
        {"empty", "", 0, Ready, "<none>", "<none>", clWhite},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16), 0, Ready, "<none>", "<none>",
         clWhite},
        {"a run state that does not exist", "script:game.zns\nnow:9\nadv_mode:77\nSETTING_END\n", 9, 77, "<none>",
         "<none>", clWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(form->LoadScenario("game.zns"), 0);
        form->ScriptPos = 3;
        form->adv_mode = Ready;
        CopyText(form->VariableValue("flag"), 256, "99");
        const uint32_t generation = form->ScriptGeneration;
        folder.Write("cut.znd", c.bytes);
        messages.clear();
        ASSERT_TRUE(form->LoadGame("cut.znd", 0));
        EXPECT_TRUE(messages.empty());
        EXPECT_STREQ(form->script, "game.zns");
        EXPECT_EQ(std::string(form->ScriptBuffer.data()), kGameScript);
        EXPECT_GT(form->ScriptGeneration, generation);
        EXPECT_EQ(form->ScriptPos, c.pos);
        EXPECT_EQ(form->adv_mode, c.adv_mode);
        EXPECT_EQ(Var("flag"), c.flag);
        EXPECT_EQ(Var("empty"), c.empty);
        EXPECT_EQ(form->textcolor, c.textcolor);
    }
}

// A snapshot whose bytes are no JPEG shows the JPEG error box and ends the load where it stands:
// the header read before it stays, nothing after it is read, nothing is resumed.
TEST_F(SaveGameTest, ADamagedSnapshotShowsTheJpegErrorAndEndsTheLoadWhereItStands) {
    PrepareGame();
    form->SaveGame("good", SelectWait);
    std::string bad = folder.Read("good.znd");
    const size_t jpegStart = bad.find('\n') + 1;  // the screen snapshot, the first picture
    for (size_t i = jpegStart + 2; i < jpegStart + 400; ++i) bad[i] = 'z';
    folder.Write("bad.znd", bad);
    const struct {
        const char* what;
        std::function<void()> load;
        const char* script;  // what stays: the scenario loaded before, or the first one named at start
        TColor screen;
        int adv_mode;
    } entries[] = {
        {"a load request",
         [this] {
             StoreText(form->RequestFileName, "bad.znd");
             RunHandler([this] { form->adv_mode = form->CarryOutLoadRequest(Ready); });
         },
         "other.zns", clBlack, Ready},
        // The start-up has filled the screens white and loaded no scenario yet.
        {"the command line",
         [this] {
             Application->Arguments = {"bad.znd"};
             RunHandler([this] { form->FormCreate(); });
             Application->Arguments.clear();
         },
         "story.zns", clWhite, Busy},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.what);
        ASSERT_EQ(form->LoadScenario("other.zns"), 0);
        form->ResetGameState();
        form->ScriptPos = 3;
        form->adv_mode = Ready;
        CopyText(form->VariableValue("flag"), 256, "99");
        form->Image2->Canvas()->Brush.Color = clBlack;
        form->Image2->Canvas()->FillRect(TRect{0, 0, 640, 480});
        messages.clear();
        entry.load();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(IsError(0));
        EXPECT_EQ(MessageText(0).rfind(vesk::Utf8ToSjis("JPEG エラー #"), 0), 0u) << MessageText(0);
        // The header came first and acted; the variables behind the picture were never read.
        EXPECT_STREQ(form->scene, "#START");
        EXPECT_EQ(form->textcolor, RGBColor(1, 2, 3));
        EXPECT_EQ(Var("flag"), "<none>");
        EXPECT_EQ(ScreenPixel(5, 5), entry.screen);
        // Nothing was resumed.
        EXPECT_EQ(form->adv_mode, entry.adv_mode);
        EXPECT_STREQ(form->script, entry.script);
    }
}

TEST_F(SaveGameTest, PlainFormAndAnOffsetBeyondTheText) {
    ASSERT_EQ(form->LoadScenario("game.zns"), 0);
    folder.Write("plain.znd",
                 "script:game.zns\nnow:999999\nadv_mode:4\nwait_mode:1\nwait_bmp:3\nSETTING_END\nv=say \"hi\"\n");
    ASSERT_TRUE(form->LoadGame("plain.znd", 0));
    EXPECT_EQ(form->ScriptPos, 0u);  // the scenario changed since: its start
    EXPECT_EQ(form->adv_mode, Busy);
    EXPECT_EQ(form->wait_bmp, form->WaitIconNext);
    EXPECT_NE(form->wait_mode, 0);
    EXPECT_EQ(Var("v"), "say ");  // the quoted form ends the value at a quote
}

// One read of a saved game takes at most 8190 bytes, and the rest of a longer line is read as a
// line of its own: here the key that follows the long scene and the variable behind a long one.
TEST_F(SaveGameTest, APlainLineLongerThanOneReadGoesOnAsTheNextLine) {
    ASSERT_EQ(form->LoadScenario("game.zns"), 0);
    folder.Write("long.znd", "script:game.zns\nscene:" + std::string(8184, 'a') + "now:5\nSETTING_END\nv=" +
                                 std::string(8188, 'b') + "w=1\n");
    ASSERT_TRUE(form->LoadGame("long.znd", 0));
    EXPECT_EQ(form->ScriptPos, 5u);
    EXPECT_EQ(std::string(form->scene), std::string(255, 'a'));
    EXPECT_EQ(Var("w"), "1");
    EXPECT_EQ(Var("v"), std::string(255, 'b'));
}

// The largest header our writer makes and variables far longer than one read: the reads cut the
// encoded lines only between letter pairs, so everything comes back as it was saved.
TEST_F(SaveGameTest, OurLongestSavesComeBackWholeThroughReadsOfLimitedLength) {
    const std::string longName = std::string(251, 's') + ".zns";
    folder.Write(longName, kGameScript);
    ASSERT_EQ(form->LoadScenario(longName.c_str()), 0);
    form->ScriptPos = kGameScript.find("second line");
    const std::string wide = "\x82\xA0";  // a double-byte character
    std::string scene = "#", picture;
    while (scene.size() + 2 <= 255) scene += wide;
    while (picture.size() + 2 <= 511) picture += wide;
    StoreText(form->scene, scene.c_str());
    StoreText(form->picture, picture.c_str());
    form->textcolor = -2147483647 - 1;
    form->select_x = -2147483647;
    std::vector<std::string> values;
    for (int i = 0; i < 120; ++i) {
        values.push_back(std::string(1, static_cast<char>('a' + i % 26)) + std::string(200 + i % 50, 'x') +
                         std::to_string(i));
        CopyText(form->VariableValue(("var" + std::to_string(i)).c_str()), 256, values.back().c_str());
    }
    form->adv_mode = Ready;
    form->SaveGame("big.znd", Ready);
    form->ResetGameState();
    form->ScriptPos = 0;
    ASSERT_TRUE(form->LoadGame("big.znd", 0));
    EXPECT_EQ(std::string(form->script), longName);
    EXPECT_EQ(form->ScriptPos, kGameScript.find("[text]"));
    EXPECT_EQ(std::string(form->scene), scene);
    EXPECT_EQ(std::string(form->picture), picture);
    EXPECT_EQ(form->textcolor, -2147483647 - 1);
    EXPECT_EQ(form->select_x, -2147483647);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(Var(("var" + std::to_string(i)).c_str()), values[i]) << i;
}

// The scenario loader's error ends the load after the first reading: what that reading did
// stays (the reset, the fields, the variables); the old scenario and its position remain.
TEST_F(SaveGameTest, ASavedScenarioThatCannotBeOpenedRaisesItsErrorAfterTheFirstReading) {
    PrepareGame();
    form->adv_mode = Ready;
    folder.Write("lost.znd", "script:lost.zns\nscene:#LOST\nnow:2\nadv_mode:2\nSETTING_END\nflag=99\n");
    const size_t pos = form->ScriptPos;
    EXPECT_THROW(form->LoadGame("lost.znd", 0), EngineError);
    EXPECT_STREQ(form->script, "game.zns");
    EXPECT_EQ(std::string(form->ScriptBuffer.data()), kGameScript);
    EXPECT_EQ(form->ScriptPos, pos);
    EXPECT_EQ(form->adv_mode, Ready);
    EXPECT_STREQ(form->scene, "#LOST");
    EXPECT_EQ(Var("flag"), "99");
    EXPECT_EQ(Var("name"), "<none>");
    EXPECT_EQ(form->textcolor, clWhite);
}

TEST_F(SaveGameTest, LongTextsAreCutAtACharacter) {
    ASSERT_EQ(form->LoadScenario("game.zns"), 0);
    std::string scene = "#" + std::string(253, 'a') + "\x82\xA0";  // the character crosses byte 255
    folder.Write("long.znd", "script:game.zns\nscene:" + scene + "\nSETTING_END\n");
    ASSERT_TRUE(form->LoadGame("long.znd", 0));
    EXPECT_EQ(std::string(form->scene), "#" + std::string(253, 'a'));
}

TEST_F(SaveGameTest, AnIconInItsVisiblePhaseIsTakenOffForTheSnapshot) {
    PrepareGame();
    form->wait_mode = WaitIconDueToHide;
    form->SaveGame("blink", SelectWait);
    EXPECT_EQ(form->wait_mode, 1);
    sg::LoadedGame game;
    ASSERT_EQ(sg::ParseSavedGame(folder.Read("blink.znd"), vesk::kOurLetterBases, game), sg::ParseResult::Ok);
    EXPECT_EQ(game.wait_mode, 1);
    EXPECT_EQ(game.waitIconKind, WaitIconSelectKind);
    EXPECT_EQ(game.now, static_cast<int>(kGameScript.find("[text]")));
}

TEST_F(SaveGameTest, ASaveBeforeAnyMessageHasAnEmptyMessagePicture) {
    ASSERT_EQ(form->LoadScenario("game.zns"), 0);
    form->SaveGame("early", Ready);
    const std::string file = folder.Read("early.znd");
    const std::string piece =
        vesk::EncodeLetterPairs("bMESSAAGE_BAK:0\n") + "\n" + vesk::EncodeLetterPairs("SETTING_END\n");
    EXPECT_NE(file.find(piece), std::string::npos);
    EXPECT_EQ(file.find(vesk::EncodeLetterPairs("wait_mode:")), std::string::npos);
    // And loading it draws nothing into the empty message background.
    ASSERT_TRUE(form->LoadGame("early.znd", 0));
    EXPECT_TRUE(form->bMESSAAGE_BAK->Empty());
}

// The ".znd" argument at start restores the saved game and its run state.
class SaveGameStartTest : public ::testing::Test, public vesk::test::EngineForm {
protected:
    void TearDown() override { Application->Arguments.clear(); }
};

TEST_F(SaveGameStartTest, ASavedGameNamedOnTheCommandLineIsRestored) {
    folder.Write("game.zns", kGameScript);
    folder.Write("start.znd", "script:game.zns\nnow:7\nadv_mode:2\nscene:#START\nSETTING_END\nflag=5\n");
    form->Timer1->SetEnabled(false);
    Application->Arguments = {"start.znd"};
    form->FormCreate();
    EXPECT_STREQ(form->script, "game.zns");
    EXPECT_EQ(form->ScriptPos, 7u);
    EXPECT_EQ(form->adv_mode, TextWait);
    EXPECT_STREQ(form->scene, "#START");
    EXPECT_EQ(Var("flag"), "5");
}

TEST_F(SaveGameStartTest, AMissingSavedGameLeavesTheEngineBusyWithoutAScenario) {
    form->Timer1->SetEnabled(false);
    Application->Arguments = {"gone.znd"};
    form->FormCreate();
    EXPECT_EQ(form->adv_mode, Busy);
    EXPECT_TRUE(form->ScriptBuffer.empty());
}

}  // namespace
