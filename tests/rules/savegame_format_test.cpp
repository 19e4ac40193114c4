// The saved-game format without a window: header text, file layout, resume offset, file names,
// numbers, and the parser, also over files cut short or damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/savegame.h"

namespace sg = vesk::savegame;
using vesk::EncodeLetterPairs;

namespace {

// Every header field gets a value, including an empty bgm, a negative select_y and waitIconKind 4.
// The golden fixture and the round-trip test both depend on these values, so a change here must
// also go into savegame_header.golden.
sg::SaveHeader SampleHeader() {
    sg::SaveHeader h;
    h.script = "story\\start.zns";
    h.scene = "#CHAPTER1";
    h.now = 1234;
    h.picture = "bg\\room.jpg";
    h.bgm = "";
    h.wav = "se\\door.wav";
    h.chara = "left.bmp,right.bmp";
    h.FRAME = 1;
    h.BGMLOOP = 1;
    h.WAVLOOP = 0;
    h.textcolor = 0xFFFFFF;
    h.bgtextcolor = 0;
    h.selectcolor = 0xFFFF00;
    h.selectbackcolor = 0xFF0000;
    h.selecttextcolor = 0x00FFFF;
    h.graphicpencolor = 0x00FF00;
    h.graphicbrushcolor = 0xFF0000;
    h.soundfadetime = 2000;
    h.adv_mode = 3;
    h.waitIcon = true;
    h.skip_mode = 0;
    h.message_exist = 1;
    h.select_x = 40;
    h.select_y = -12;
    h.waitIconKind = 4;
    h.select_now = 2;
    h.select_number = 3;
    return h;
}

sg::SaveContents SampleContents() {
    sg::SaveContents c;
    c.header = SampleHeader();
    // The length 19 is passed so that the string keeps the embedded NUL and the bytes after it.
    // The layout test expects the same 19 in the DISPLAY_IMAGE key line.
    c.screen = {true, std::string("\xFF\xD8screen\n\r\0bytes\xFF\xD9", 19)};
    // The literal is split after "\xD8" because 'b' is a hex digit and would otherwise be read
    // into that escape.
    c.buffer = {true, std::string("\xFF\xD8"
                                  "buffer\n\n\xFF\xD9")};
    // A snapshot that is present but has no bytes still writes its key line, with a count of 0.
    c.message = {true, std::string()};
    c.selectText = "yes\nno\nmaybe";
    // The second line has an '=' inside its value and the third has an empty value; the parser
    // must keep both.
    c.variableText = "flag=1\nname=a=b\nempty=\n";
    return c;
}

// Reads the fixture as raw bytes from the source tree. A missing file gives an empty string, and
// the caller's ASSERT_FALSE turns that into a clear failure instead of a confusing mismatch.
std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/tests/core/data/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SavedGameHeader, MatchesTheGoldenLines) {
    const std::string golden = ReadFixture("savegame_header.golden");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(sg::HeaderText(SampleHeader()), golden);
}

TEST(SavedGameHeader, WaitIconLinesOnlyWithAnIconAndChoiceLinesOnlyForTheChoiceIcon) {
    sg::SaveHeader h = SampleHeader();
    // Without a wait icon, none of the four icon or choice lines is written.
    h.waitIcon = false;
    std::string text = sg::HeaderText(h);
    EXPECT_EQ(text.find("wait_mode:"), std::string::npos);
    EXPECT_EQ(text.find("wait_bmp:"), std::string::npos);
    EXPECT_EQ(text.find("select_now:"), std::string::npos);
    EXPECT_EQ(text.find("select_number:"), std::string::npos);

    h.waitIcon = true;
    // Kind 3 gets wait_mode and a wait_bmp line directly after select_y, but no choice lines.
    // Those appear only for kind 4, the kind SampleHeader uses and the parser test reads back.
    h.waitIconKind = 3;
    text = sg::HeaderText(h);
    EXPECT_NE(text.find("wait_mode:1\n"), std::string::npos);
    EXPECT_NE(text.find("select_y:-12\nwait_bmp:3\n"), std::string::npos);
    EXPECT_EQ(text.find("select_now:"), std::string::npos);
}

TEST(SavedGameLayout, PiecesInTheirOrder) {
    const sg::SaveContents c = SampleContents();
    const std::string file = sg::BuildSavedGame(c);
    // After the "X" marker, each snapshot is a letter-pair-encoded key line holding its byte
    // count, then one raw LF, then the picture bytes left unencoded.
    std::string expected = "X" + EncodeLetterPairs(sg::HeaderText(c.header));
    expected += EncodeLetterPairs("bDISPLAY_IMAGE:19\n") + "\n" + c.screen.jpeg;
    expected +=
        EncodeLetterPairs("bBUFFER_IMAGE:" + std::to_string(c.buffer.jpeg.size()) + "\n") + "\n" + c.buffer.jpeg;
    expected += EncodeLetterPairs("bMESSAAGE_BAK:0\n") + "\n";
    // The choice text is encoded twice: once as the value inside its key line, then again as part
    // of the whole line.
    expected += EncodeLetterPairs("select_text:" + EncodeLetterPairs(c.selectText) + "\n") + "\n";
    expected += EncodeLetterPairs("SETTING_END\n");
    // The variables are encoded as one block after SETTING_END, and a single NUL closes the file.
    expected += EncodeLetterPairs(c.variableText);
    expected += '\0';
    EXPECT_EQ(file, expected);

    // The marker, the header and the first key make one physical line.
    const size_t firstLf = file.find('\n');
    // The encoded text holds no raw LF, so the first LF in the file is the one after the
    // DISPLAY_IMAGE key. Its offset is therefore 1 for the marker plus both encoded lengths.
    EXPECT_EQ(firstLf,
              1 + EncodeLetterPairs(sg::HeaderText(c.header)).size() + EncodeLetterPairs("bDISPLAY_IMAGE:19\n").size());
}

TEST(SavedGameLayout, NoChoiceTextOutsideSelectWaitAndANulAloneWithoutVariables) {
    sg::SaveContents c = SampleContents();
    // adv_mode 2 drops the select_text piece that the sample's adv_mode 3 writes. With no
    // variables, the NUL follows SETTING_END directly.
    c.header.adv_mode = 2;
    c.variableText.clear();
    const std::string file = sg::BuildSavedGame(c);
    const std::string tail =
        EncodeLetterPairs("bMESSAAGE_BAK:0\n") + "\n" + EncodeLetterPairs("SETTING_END\n") + std::string(1, '\0');
    ASSERT_GE(file.size(), tail.size());
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
}

TEST(SavedGameLayout, ALeftOutSnapshotHasNoPiece) {
    sg::SaveContents c = SampleContents();
    // Leaving out a snapshot removes both its key line and its bytes; the buffer piece is still
    // written.
    c.screen.present = false;
    const std::string file = sg::BuildSavedGame(c);
    EXPECT_EQ(file.find(EncodeLetterPairs("bDISPLAY_IMAGE:")), std::string::npos);
    EXPECT_NE(file.find(EncodeLetterPairs("bBUFFER_IMAGE:")), std::string::npos);
}

TEST(SavedGameResumeOffset, TheNearestCommandLineDecides) {
    struct Case {
        const char* text;
        const char* at;  // ScriptPos: the start of the first line that begins with this
        size_t expected;
    };
    const std::string script =
        "[pic]first\n"   // 0
        "[text]hello\n"  // 11
        "more text\n"    // 23
        "  [flip]\n"     // 33
        "[savewin]\n"    // 42
        "[pic]next\n"    // 52
        "plain\n";       // 62
    // Each case searches back from the position's line for the nearest line whose first byte is
    // '['. A [text] line there is the answer; so is the position's own line when it begins with
    // '['; a command line means the position's own line. For "plain" at 62 the search finds the
    // command "[pic]next", so 62 comes back. For "more text" at 23 it finds "[text]hello" and
    // gives 11.
    const Case cases[] = {
        {script.c_str(), "more text", 11},  // on a continuation line of a text: the text again
        {script.c_str(), "  [flip]", 11},   // indented command lines do not count
        {script.c_str(), "[pic]next", 52},  // the line itself begins with '['
        {script.c_str(), "plain", 62},      // the nearest '[' line is a command: here
        {script.c_str(), "[pic]first", 0},
        {"only text\nstill text\n", "still text", 0},  // the first line is never examined
        {"[text]a\n[text]b\n", "[text]b", 8},
        {"x\n[textwait]\ny\n", "y", 13},  // "[textwait]" is a command line, not a text
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const size_t pos = text.find(c.at);
        ASSERT_NE(pos, std::string::npos) << c.at;
        EXPECT_EQ(sg::ResumeOffset(text.data(), text.size(), pos), c.expected) << c.at;
    }
    // Position 0 stays 0; the clamp below turns 1000 into 68, the script's length.
    EXPECT_EQ(sg::ResumeOffset(script.data(), script.size(), 0), 0u);
    // A position past the text counts as its end.
    EXPECT_EQ(sg::ResumeOffset(script.data(), script.size(), 1000), script.size());
}

TEST(SavedGameFileName, ZndIsAppendedUnlessItIsTheExtension) {
    // ".znd" is recognised in any letter case, but only as the whole last extension, so ".txt" and
    // ".zndx" get it appended. A dot in a folder name, after either separator, is not an
    // extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/g/DATA1", "/g/DATA1.znd"},           {"/g/DATA1.znd", "/g/DATA1.znd"},
        {"/g/DATA1.ZND", "/g/DATA1.ZND"},       {"/g/DATA1.Znd", "/g/DATA1.Znd"},
        {"/g/DATA1.txt", "/g/DATA1.txt.znd"},   {"/g/DATA1.zndx", "/g/DATA1.zndx.znd"},
        {"C:\\a.b\\save", "C:\\a.b\\save.znd"}, {"/a.b/save", "/a.b/save.znd"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(sg::WithSavedGameExtension(in), out) << in;
}

TEST(SavedGameNumbers, ReadLikeTheReader) {
    // Leading blanks and tabs are skipped and an optional sign is read. Digits stop at the first
    // other byte, a space included. Values beyond 32 bits stick at INT_MAX or INT_MIN instead of
    // wrapping.
    const std::pair<const char*, int> cases[] = {
        {"42", 42},
        {"  -7x", -7},
        {"+3", 3},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"99999999999999", 2147483647},
        {"-99999999999999", -2147483647 - 1},
        {"\t12 34", 12},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(sg::ReadNumber(text), value) << text;
}

TEST(SavedGameParser, ReadsBackWhatTheWriterWrote) {
    const sg::SaveContents c = SampleContents();
    sg::LoadedGame g;
    // The writer's output starts with the X marker, so it is parsed as the encoded form and plain
    // stays false.
    ASSERT_EQ(sg::ParseSavedGame(sg::BuildSavedGame(c), vesk::kOurLetterBases, g), sg::ParseResult::Ok);
    EXPECT_FALSE(g.plain);
    EXPECT_EQ(g.script, "story\\start.zns");
    EXPECT_EQ(g.scene, "#CHAPTER1");
    EXPECT_EQ(g.now, 1234);
    EXPECT_EQ(g.picture, "bg\\room.jpg");
    // hasBgm is set even though the stored name is empty.
    EXPECT_TRUE(g.hasBgm);
    EXPECT_EQ(g.bgm, "");
    EXPECT_EQ(g.wav, "se\\door.wav");
    EXPECT_EQ(g.chara, "left.bmp,right.bmp");
    EXPECT_EQ(g.FRAME, 1);
    EXPECT_EQ(g.BGMLOOP, 1);
    EXPECT_EQ(g.selectcolor.value, 0xFFFF00);
    EXPECT_EQ(g.select_y.value, -12);
    EXPECT_EQ(g.adv_mode, 3);
    EXPECT_EQ(g.wait_mode, 1);
    EXPECT_EQ(g.waitIconKind, 4);
    EXPECT_EQ(g.select_now.value, 2);
    EXPECT_EQ(g.select_number.value, 3);
    EXPECT_EQ(g.selectText, "yes\nno\nmaybe");
    // The three snapshots come back in writing order: screen first, message last and empty.
    ASSERT_EQ(g.pictures.size(), 3u);
    EXPECT_EQ(g.pictures[0].target, sg::ScreenPicture);
    EXPECT_EQ(g.pictures[0].jpeg, c.screen.jpeg);
    EXPECT_EQ(g.pictures[1].jpeg, c.buffer.jpeg);
    EXPECT_EQ(g.pictures[2].target, sg::MessagePicture);
    EXPECT_EQ(g.pictures[2].jpeg, "");
    // Each variable line is split at its first '=' and its value is wrapped in quotes. So
    // "name=a=b" becomes name="a=b" and "empty=" becomes empty="".
    const std::vector<std::string> vars = {"flag=\"1\"", "name=\"a=b\"", "empty=\"\""};
    EXPECT_EQ(g.variableLines, vars);
}

// With every snapshot left out (memory ran out), the whole file is one line behind the "X":
// the reads of limited length must still cut it between letter pairs.
TEST(SavedGameParser, AFileWithoutSnapshotsLongerThanOneReadComesBackWhole) {
    sg::SaveContents c = SampleContents();
    c.screen.present = c.buffer.present = c.message.present = false;
    c.header.adv_mode = 2;  // no choice text, whose line would end with an LF
    c.variableText.clear();
    std::vector<std::string> vars;
    // Forty values of 201 bytes, each starting with its own letter, give about 8000 bytes of
    // variable text. The assertion below proves that no raw LF remains to split it.
    for (int i = 0; i < 40; ++i) {
        const std::string value = std::string(1, static_cast<char>('a' + i % 26)) + std::string(200, 'x');
        c.variableText += "v" + std::to_string(i) + "=" + value + "\n";
        vars.push_back("v" + std::to_string(i) + "=\"" + value + "\"");
    }
    const std::string file = sg::BuildSavedGame(c);
    ASSERT_EQ(file.find('\n'), std::string::npos);
    sg::LoadedGame g;
    ASSERT_EQ(sg::ParseSavedGame(file, vesk::kOurLetterBases, g), sg::ParseResult::Ok);
    EXPECT_EQ(g.script, "story\\start.zns");
    EXPECT_TRUE(g.pictures.empty());
    EXPECT_EQ(g.variableLines, vars);
}

TEST(SavedGameParser, PlainFormKeepsItsFirstLineAndTakesPictureBytesAfterTheKeyLine) {
    const std::string jpeg = "\xFF\xD8\nraw\n\xFF\xD9";
    // A file without the X marker is read as plain text: keys are unencoded lines, and the picture
    // is taken by its byte count so its own LFs do not end it. The select_text value still stays
    // letter-pair encoded.
    const std::string file = "script:a.zns\nnow:7\nwait_bmp:9\nbBUFFER_IMAGE:" + std::to_string(jpeg.size()) + "\n" +
                             jpeg + "select_text:" + EncodeLetterPairs("a\nb") + "\nSETTING_END\nv=x\nnovalue\n";
    sg::LoadedGame g;
    ASSERT_EQ(sg::ParseSavedGame(file, vesk::kOurLetterBases, g), sg::ParseResult::Ok);
    EXPECT_TRUE(g.plain);
    EXPECT_EQ(g.script, "a.zns");
    EXPECT_EQ(g.now, 7);
    EXPECT_EQ(g.waitIconKind, 0);  // a number outside 1..4 is ignored
    ASSERT_EQ(g.pictures.size(), 1u);
    EXPECT_EQ(g.pictures[0].jpeg, jpeg);
    EXPECT_EQ(g.selectText, "a\nb");
    // "novalue" has no '=' and is dropped.
    EXPECT_EQ(g.variableLines, std::vector<std::string>{"v=\"x\""});
}

TEST(SavedGameParser, LongVariableValuesAreCutAtACharacter) {
    // 254 bytes plus the two-byte character make 256, past the 255-byte limit. The character is
    // dropped whole and 254 bytes stay.
    std::string value(254, 'a');
    value += "\x82\xA0";  // a double-byte character across the 255-byte limit
    const std::string file = "script:a\nSETTING_END\nv=" + value + "\n";
    sg::LoadedGame g;
    ASSERT_EQ(sg::ParseSavedGame(file, vesk::kOurLetterBases, g), sg::ParseResult::Ok);
    ASSERT_EQ(g.variableLines.size(), 1u);
    EXPECT_EQ(g.variableLines[0], "v=\"" + std::string(254, 'a') + "\"");
}

// A file cut short or holding odd bytes is read to its end: what it holds is taken, unknown or
// malformed lines are passed over, and keys it does not get to keep their start values.
TEST(SavedGameParser, DamagedFilesGiveWhatWasRead) {
    const sg::SaveContents contents = SampleContents();
    const std::string good = sg::BuildSavedGame(contents);
    // The encoded header on its own; the truncation cases cut the file at or inside it.
    const std::string header = "X" + EncodeLetterPairs(sg::HeaderText(SampleHeader()));
    const std::string settingEnd = EncodeLetterPairs("SETTING_END\n");
    // A complete tail: SETTING_END, one variable and the closing NUL. The "picture longer than the
    // file" case expects the picture to swallow all of it.
    const std::string end = settingEnd + EncodeLetterPairs("v=1\n") + std::string(1, '\0');
    std::string badScene = EncodeLetterPairs("scene:#A\n");
    badScene[2] = '3';  // no letter: that line decodes to nothing the reader knows
    std::string garbage;
    // Deterministic non-text bytes for the "binary" case, which must give Truncated and leave
    // every field at its start value.
    for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 73 + 11) & 0xFF);
    // The "cut inside a picture" case keeps header.size() + 40 bytes. That is the 36-byte encoding
    // of the 18-byte DISPLAY_IMAGE key line, its LF, and 3 picture bytes. In these cases Truncated
    // always goes with never reaching SETTING_END; a cut among the variables, a missing NUL or a
    // trailing LF still gives Ok.
    const struct {
        const char* what;
        std::string bytes;
        sg::ParseResult result;
        const char* script;
        int now, adv_mode;
        size_t pictures;
        int lastPictureBytes;  // -1: no picture
        std::vector<std::string> variables;
    } cases[] = {
        {"empty", "", sg::ParseResult::Truncated, "", 0, 0, 0, -1, {}},
        {"marker only", "X", sg::ParseResult::Truncated, "", 0, 0, 0, -1, {}},
        {"cut inside the header", "X" + EncodeLetterPairs("script:a.zns\nnow:77\nadv_m"), sg::ParseResult::Truncated,
         "a.zns", 77, 0, 0, -1, {}},
        {"cut after the header", header, sg::ParseResult::Truncated, "story\\start.zns", 1234, 3, 0, -1, {}},
        {"cut inside a picture", good.substr(0, header.size() + 40), sg::ParseResult::Truncated, "story\\start.zns",
         1234, 3, 1, 3, {}},
        {"cut before the end of the settings", good.substr(0, good.find(settingEnd)), sg::ParseResult::Truncated,
         "story\\start.zns", 1234, 3, 3, 0, {}},
        {"no closing NUL", good.substr(0, good.size() - 1), sg::ParseResult::Ok, "story\\start.zns", 1234, 3, 3, 0,
         {"flag=\"1\"", "name=\"a=b\"", "empty=\"\""}},
        {"one LF behind the NUL", good + "\n", sg::ParseResult::Ok, "story\\start.zns", 1234, 3, 3, 0,
         {"flag=\"1\"", "name=\"a=b\"", "empty=\"\""}},
        {"cut inside the variables", "X" + EncodeLetterPairs("script:a.zns\n") + settingEnd +
                                         EncodeLetterPairs("flag=1\nname=a=") ,
         sg::ParseResult::Ok, "a.zns", 0, 0, 0, -1, {"flag=\"1\"", "name=\"a=\""}},
        {"a byte that is no letter", "X" + EncodeLetterPairs("script:a.zns\n") + badScene +
                                         EncodeLetterPairs("now:5\n") + end,
         sg::ParseResult::Ok, "a.zns", 5, 0, 0, -1, {"v=\"1\""}},
        {"picture longer than the file",
         "X" + EncodeLetterPairs("script:a\nbDISPLAY_IMAGE:99999999\n") + "\nxx" + end, sg::ParseResult::Truncated,
         "a", 0, 0, 1, static_cast<int>(2 + end.size()), {}},
        {"plain text without the end of the settings", "script:a.zns\nnow:3\n", sg::ParseResult::Truncated, "a.zns",
         3, 0, 0, -1, {}},
        {"plain text naming no scenario", "hello\nSETTING_END\nv=1\n", sg::ParseResult::Ok, "", 0, 0, 0, -1,
         {"v=\"1\""}},
        {"plain with control bytes", std::string("script:a\n\x01\x02\nadv_mode:2\nSETTING_END\n", 35),
         sg::ParseResult::Ok, "a", 0, 2, 0, -1, {}},
        {"binary", garbage, sg::ParseResult::Truncated, "", 0, 0, 0, -1, {}},
    };
    for (const auto& c : cases) {
        sg::LoadedGame g;
        // The parser must reset what it fills: a script set before the call reads back as "" when
        // the file names none.
        g.script = "before";
        EXPECT_EQ(sg::ParseSavedGame(c.bytes, vesk::kOurLetterBases, g), c.result) << c.what;
        EXPECT_EQ(g.script, c.script) << c.what;
        EXPECT_EQ(g.now, c.now) << c.what;
        EXPECT_EQ(g.adv_mode, c.adv_mode) << c.what;
        ASSERT_EQ(g.pictures.size(), c.pictures) << c.what;
        if (c.lastPictureBytes >= 0)
            EXPECT_EQ(g.pictures.back().jpeg.size(), static_cast<size_t>(c.lastPictureBytes)) << c.what;
        EXPECT_EQ(g.variableLines, c.variables) << c.what;
    }
}
