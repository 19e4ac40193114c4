/*
 * Tests how scenario bytes become script text and how the form loads scenarios from files and over
 * HTTP. The text tests feed byte cases to ScenarioTextFromFile, ScenarioTextFromBody and
 * ScenarioTextInPlace. Random plain files are also checked against ReadLikeTextModeFgets, a
 * step-by-step model of a C text-mode reader. The ScenarioLoadTest cases drive LoadScenario
 * through the EngineForm fixture's form and folder, with ScenarioHttpServer serving the downloads.
 * Most cases check that a failed load leaves the previous scenario, its position, its generation
 * and the screen as they were. The last test checks that the closing sequence waits for the
 * message loop before it closes the window.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include <cstring>
#include <functional>
#include <random>

#include <sys/stat.h>

#include "core/scenario_httpserver.h"
#include "engine/core/scenariotext.h"
#include "platform/picture/graphics.h"
#include "platform/net/http.h"
#include "platform/ui/image.h"
#include "shared/letterpair.h"
#include "platform/testsupport/widgets.h"
#include "support/engine_form.h"

using vesk::testsupport::Widget;

using vesk::EncodeLetterPairs;

namespace {

// ScenarioTextFromFile reports the encoded flag through a reference, so this wrapper makes the
// flag optional for cases that only compare the text.
std::string FromFile(const std::string& bytes, bool* encodedOut = nullptr) {
    bool encoded = false;
    std::string text = vesk::ScenarioTextFromFile(bytes, encoded);
    if (encodedOut) *encodedOut = encoded;
    return text;
}

// Same wrapper for the downloaded-body conversion, which has its own rules for CR, NUL and Ctrl-Z.
std::string FromBody(const std::string& bytes, bool* encodedOut = nullptr) {
    bool encoded = false;
    std::string text = vesk::ScenarioTextFromBody(bytes, encoded);
    if (encodedOut) *encodedOut = encoded;
    return text;
}

// A label, a text block holding non-ASCII bytes, and an end line; the encoded cases must decode
// back to exactly these bytes.
const std::string kScript = "#START\n[text]\n\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\n[end]\n";

TEST(ScenarioText, FileBytesAsTheTextModeReaderGivesThem) {
    // 3000 bytes is longer than the 2048-byte buffer of the reader model, so this line arrives in
    // more than one piece.
    const std::string longLine = std::string(3000, 'a');
    struct Case {
        const char* what;
        std::string bytes, want;
        bool encoded;
    };
    // Worked case for the CR in the first piece of a long line: the first byte '#' is read alone,
    // then a piece of 2047 bytes takes "x\r" plus 2045 'a'. The CR cut turns that piece into "x\n"
    // and drops its 2045 'a'. The next piece brings the remaining 955 'a' and the LF, which equals
    // longLine.substr(2045). A NUL drops the rest of its piece, and a leading 'X' marks the file
    // as encoded.
    const Case cases[] = {
        {"empty file", "", "", false},
        {"label first", "#START\n[end]\n", "#START\n[end]\n", false},
        {"CR LF line ends", "#A\r\n[end]\r\n", "#A\n[end]\n", false},
        {"no final line end", "#A\n[end]", "#A\n[end]", false},
        {"lone CR ends its piece", "#A\nab\rcd\n[end]\n", "#A\nab\n[end]\n", false},
        {"lone CR CR LF", "#A\nab\r\r\nx\n", "#A\nab\nx\n", false},
        {"first byte CR stays", "\rab\n", "\rab\n", false},
        {"NUL ends its piece", std::string("#A\nab\0cd\nef\n", 12), "#A\nabef\n", false},
        {"NUL first", std::string("\0ab\n", 4), "ab\n", false},
        {"long line in pieces", "#" + longLine + "\n", "#" + longLine + "\n", false},
        {"CR in a later piece", "#" + longLine + "\rzz\nok\n", "#" + longLine + "\nok\n", false},
        {"CR in the first piece of a long line", "#x\r" + longLine + "\nok\n",
         "#x\n" + longLine.substr(2047 - 2) + "\nok\n", false},
        {"Ctrl-Z ends the file", "#A\r\n[end]\r\n\x1a#B\n", "#A\n[end]\n", false},
        {"X alone", "X", "", true},
        {"X with line end", "X\r\n", "", true},
        {"encoded", "X" + EncodeLetterPairs(kScript) + "\n", kScript, true},
        {"Ctrl-Z ends an encoded file", "X" + EncodeLetterPairs(kScript) + "\r\n\x1a" + EncodeLetterPairs("#B\n"),
         kScript, true},
        {"lowercase x is plain", "x" + EncodeLetterPairs("ab"), "x" + EncodeLetterPairs("ab"), false},
    };
    // Each case checks both the text and the flag, labelled with its description.
    for (const auto& c : cases) {
        bool encoded = false;
        EXPECT_EQ(FromFile(c.bytes, &encoded), c.want) << c.what;
        EXPECT_EQ(encoded, c.encoded) << c.what;
    }
}

TEST(ScenarioText, EncodedLettersSplitOverLinesReadAsOne) {
    const std::string letters = EncodeLetterPairs(kScript);
    std::string split = "X\r\n";
    // The widths cycle 1, 7, 2, 30, 3, so line breaks fall inside letter pairs as well as between
    // them; the width of 1 splits the very first pair.
    size_t widths[] = {1, 7, 2, 30, 3};
    size_t pos = 0;
    for (int i = 0; pos < letters.size(); ++i) {
        size_t w = widths[i % 5];
        // Even i ends its line with LF and odd i with CR LF, so both line ends occur between the
        // letters.
        split += letters.substr(pos, w) + (i % 2 ? "\r\n" : "\n");
        pos += w;
    }
    EXPECT_EQ(FromFile(split), kScript);
    // As the debug monitor writes it: one encoded line per script line.
    std::string monitor = "X\n";
    for (const char* line : {"#START\n", "[text]\n", "\x82\xb1\x82\xf1\n", "[end]\n"})
        monitor += EncodeLetterPairs(line) + "\n";
    // Each line is encoded on its own and the encoded lines are joined, so this must decode to the
    // plain lines joined.
    EXPECT_EQ(FromFile(monitor), "#START\n[text]\n\x82\xb1\x82\xf1\n[end]\n");
    // Written by a game with other base letters.
    EXPECT_EQ(FromFile("X" + EncodeLetterPairs(kScript, {'a', 'k'})), kScript);
    // An odd letter count drops the last letter.
    EXPECT_EQ(FromFile("X" + EncodeLetterPairs("#A\n") + "q"), "#A\n");
}

// The plain form as a C text-mode reader gives it, step by step: CR LF read as LF and a Ctrl-Z
// as the end, the first byte, then fgets into a 2048-byte buffer, each piece appended with
// strcat (so up to a NUL) and cut at a CR that still came through.
std::string ReadLikeTextModeFgets(const std::string& file) {
    // The first pass models the text-mode stream: it stops at a Ctrl-Z and turns each CR LF into
    // LF, but keeps a lone CR for the piece cut below.
    std::string stream;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\x1a') break;
        // In "\r\r\n" only the second CR is dropped; the first is a lone CR and stays.
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
        stream += file[i];
    }
    std::string out;
    // An empty stream, including a file that starts with Ctrl-Z, gives empty text.
    if (stream.empty()) return out;
    // The first byte is taken alone, skipped if NUL, and never goes through the CR cut, which is
    // why a leading CR stays.
    if (stream[0] != 0) out += stream[0];
    size_t at = 1;
    while (at < stream.size()) {
        // fgets leaves room for its terminator, so each piece holds at most 2047 bytes and ends
        // early after an LF.
        char piece[2048];
        size_t n = 0;
        while (n < sizeof piece - 1 && at < stream.size()) {
            piece[n++] = stream[at++];
            if (piece[n - 1] == '\n') break;
        }
        piece[n] = 0;
        // strchr stops at the first NUL, so a CR after a NUL in the same piece is never found. A
        // found CR becomes LF and ends the piece, so the bytes after it are lost.
        if (char* cr = std::strchr(piece, '\r')) {
            cr[0] = '\n';
            cr[1] = 0;
        }
        // Appending a char pointer copies only up to the first NUL, like strcat.
        out += piece;
    }
    return out;
}

// Files of many lines, long and short, with the bytes that the rules act on at random places:
// the in-place conversion gives what the plain reader gives, whatever is shifted where.
TEST(ScenarioText, PlainFilesConvertInPlaceAsTheyRead) {
    // A fixed seed makes every run produce the same 400 files, so a failing round number can be
    // replayed.
    std::mt19937 random(31);
    // The sixth byte 'X' is picked only in rounds divisible by 50, where the modulus is 6 instead
    // of 5.
    const char special[] = {'\r', '\n', '\0', '\x1a', 'a', 'X'};
    for (int round = 0; round < 400; ++round) {
        std::string file;
        const int lines = static_cast<int>(random() % 12);
        for (int l = 0; l < lines; ++l) {
            // About one line in four is up to 7000 bytes long, which crosses several 2048-byte
            // pieces; the others stay under 40 bytes.
            const size_t length = random() % 4 == 0 ? random() % 7000 : random() % 40;
            std::string line(length, 'b');
            for (char& c : line)
                if (random() % 200 == 0) c = special[random() % (round % 50 == 0 ? 6 : 5)];
            file += line + (random() % 2 ? "\r\n" : "\n");
        }
        // A leading 'X' would make the file count as encoded, which the plain model does not
        // cover, so it is lowered to 'x', which reads as plain.
        if (!file.empty() && file[0] == 'X') file[0] = 'x';
        std::string converted = file;
        // The flag starts true so the expectation shows that the call clears it for a plain file.
        bool encoded = true;
        // The conversion works inside the buffer and returns the new length; resizing drops the
        // bytes past it.
        converted.resize(vesk::ScenarioTextInPlace(converted.data(), converted.size(), encoded));
        EXPECT_FALSE(encoded);
        // ASSERT stops at the first differing round instead of reporting all 400.
        ASSERT_EQ(converted, ReadLikeTextModeFgets(file)) << "round " << round;
    }
}

// Downloaded bodies follow other rules than files: a lone CR is removed, text ends at the first
// NUL, and a Ctrl-Z stays, as the binary case shows.
TEST(ScenarioText, DownloadedBodies) {
    struct Case {
        const char* what;
        std::string body, want;
        bool encoded;
    };
    const Case cases[] = {
        {"plain", "#A\r\n[end]\r\n", "#A\n[end]\n", false},
        {"lone CR removed", "#A\rB\n", "#AB\n", false},
        {"up to the first NUL", std::string("#A\n\0[end]\n", 10), "#A\n", false},
        {"empty", "", "", false},
        {"encoded with CR LF", "X" + EncodeLetterPairs(kScript) + "\r\n", kScript, true},
        {"encoded in lines", "X" + EncodeLetterPairs("#A\n").insert(2, "\r\n") + "\n", "#A\n", true},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "\x89PNG\n\x1a\n", false},
    };
    for (const auto& c : cases) {
        bool encoded = false;
        EXPECT_EQ(FromBody(c.body, &encoded), c.want) << c.what;
        EXPECT_EQ(encoded, c.encoded) << c.what;
    }
}

// The check compares the first five bytes to "http:" ignoring case, so "https" fails on its fifth
// byte and "http" is too short.
TEST(ScenarioText, UrlsAreTellByTheirFirstFiveBytes) {
    EXPECT_TRUE(vesk::IsScenarioUrl("http://a/b.zns"));
    EXPECT_TRUE(vesk::IsScenarioUrl("HTTP:x"));
    EXPECT_TRUE(vesk::IsScenarioUrl("Http:"));
    EXPECT_FALSE(vesk::IsScenarioUrl("https://a/b.zns"));
    EXPECT_FALSE(vesk::IsScenarioUrl("http"));
    EXPECT_FALSE(vesk::IsScenarioUrl("game.zns"));
}

class ScenarioLoadTest : public ::testing::Test, public vesk::test::EngineForm {
protected:
    std::string Script() const {
        return form->ScriptBuffer.empty() ? "<none>" : std::string(form->ScriptBuffer.data());
    }
    // A loaded scenario, positioned somewhere in its middle, to check that failures keep it.
    void LoadOld() {
        folder.Write("old.zns", "#OLD\n[end]\n");
        ASSERT_EQ(form->LoadScenario("old.zns"), 0);
        // Position 5 and the recorded generation are values that a successful load would change,
        // so ExpectOldKept can detect a load that went partly through.
        form->ScriptPos = 5;
        generation = form->ScriptGeneration;
        // The screen is filled with (1,2,3) so that a load which cleared it to white shows in
        // ScreenPixel.
        form->FillBackBuffer(RGBColor(1, 2, 3));
        form->FlipBackBuffer();
    }
    // Samples one pixel at the centre of the picture, (320, 240).
    TColor ScreenPixel() const { return form->Image2->Picture()->Canvas()->GetPixel(320, 240); }
    void ExpectOldKept(const char* what) {
        EXPECT_EQ(Script(), "#OLD\n[end]\n") << what;
        EXPECT_EQ(form->ScriptPos, 5u) << what;
        EXPECT_STREQ(form->script, "old.zns") << what;
        EXPECT_EQ(form->ScriptGeneration, generation) << what;
        EXPECT_EQ(ScreenPixel(), RGBColor(1, 2, 3)) << what;
    }
    uint32_t generation = 0;
};

TEST_F(ScenarioLoadTest, LoadsPlainAndEncodedFiles) {
    folder.Write("Scenario/Main.ZNS", "#START\r\n[end]\r\n");
    const uint32_t before = form->ScriptGeneration;
    // The name differs from the file on disk in case and in its separator. The load still finds
    // the file, and the script field keeps the name as it was given.
    ASSERT_EQ(form->LoadScenario("scenario\\main.zns"), 0);
    EXPECT_EQ(Script(), "#START\n[end]\n");
    // The buffer always ends in a NUL after the text.
    EXPECT_EQ(form->ScriptBuffer.back(), '\0');
    EXPECT_EQ(form->ScriptPos, 0u);
    EXPECT_STREQ(form->script, "scenario\\main.zns");
    EXPECT_GT(form->ScriptGeneration, before);
    EXPECT_EQ(ScreenPixel(), clWhite);

    folder.Write("enc.zns", "X" + EncodeLetterPairs(kScript) + "\r\n");
    // An encoded scenario moves an open monitor to MonitorToClose and a requested one to
    // MonitorNone.
    form->DebugMonitorState = MonitorOpen;
    ASSERT_EQ(form->LoadScenario("enc.zns"), 0);
    EXPECT_EQ(Script(), kScript);
    EXPECT_EQ(form->DebugMonitorState, MonitorToClose);
    form->DebugMonitorState = MonitorRequested;
    ASSERT_EQ(form->LoadScenario("enc.zns"), 0);
    EXPECT_EQ(form->DebugMonitorState, MonitorNone);
    // A plain scenario leaves the monitor as it is.
    form->DebugMonitorState = MonitorOpen;
    ASSERT_EQ(form->LoadScenario("scenario\\main.zns"), 0);
    EXPECT_EQ(form->DebugMonitorState, MonitorOpen);

    // Builds a script of more than 6 MiB with LF line ends only, so the conversion does not shrink
    // it.
    std::string big = "#BIG\n";
    while (big.size() < (size_t{6} << 20)) big += "[text]\n\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\n";
    folder.Write("big.zns", big);
    ASSERT_EQ(form->LoadScenario("big.zns"), 0);
    // The buffer is exactly the file size plus one, for the terminating NUL.
    EXPECT_EQ(form->ScriptBuffer.size(), big.size() + 1);

    folder.Write("empty.zns", "");
    ASSERT_EQ(form->LoadScenario("empty.zns"), 0);
    EXPECT_EQ(Script(), "");
    // An empty file still yields a buffer that holds only the NUL.
    EXPECT_EQ(form->ScriptBuffer.size(), 1u);
}

// A file read in pieces of any length, each translated where it lands, gives the text that the
// whole file gives: a CR LF, a lone CR or a Ctrl-Z may stand at any edge of a piece.
TEST_F(ScenarioLoadTest, FilesReadInPiecesGiveTheTextOfTheWholeFile) {
    // Seeded so the 60 random files repeat from run to run.
    std::mt19937 random(7);
    const char special[] = {'\r', '\n', '\0', 'a', '\x1a'};
    // The fixed files place a CR at the end, a CR CR LF and a Ctrl-Z after a CR LF, which are the
    // bytes most likely to land on a piece edge.
    std::vector<std::string> files = {"X" + EncodeLetterPairs(kScript) + "\r\n" + EncodeLetterPairs("#B\n") + "\r\n",
                                      "#A\r", "\r\r\n\r", "#A\r\n\x1a\r\n"};
    for (int round = 0; round < 60; ++round) {
        std::string file(random() % 5000, 'b');
        for (char& c : file)
            if (random() % 6 == 0) c = special[random() % (round % 10 == 0 ? 5 : 4)];
        files.push_back(file);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        folder.Write("piece.zns", files[i]);
        bool wholeEncoded = false;
        const std::string want = vesk::ScenarioTextFromFile(files[i], wholeEncoded);
        // Pieces of 1, 2, 3 and 61 bytes put every special byte on an edge, and kScenarioReadPiece
        // is the size used in normal loads.
        for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{61}, vesk::kScenarioReadPiece}) {
            vesk::ByteBlock text;
            // The flag starts as the opposite of the expected value, so the last check shows the
            // read really set it.
            bool encoded = !wholeEncoded;
            ASSERT_TRUE(vesk::ReadScenarioFile((folder / "piece.zns").c_str(), text, encoded, piece));
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '\0');
            EXPECT_EQ(std::string(text.data(), text.size() - 1), want) << "file " << i << ", pieces of " << piece;
            EXPECT_EQ(encoded, wholeEncoded);
        }
    }
}

TEST_F(ScenarioLoadTest, FailuresKeepTheRunningScenario) {
    LoadOld();
    folder.MakeFolder("folder.zns");
    // An empty or null name returns 1 instead of throwing.
    EXPECT_EQ(form->LoadScenario(""), 1);
    ExpectOldKept("empty name");
    EXPECT_EQ(form->LoadScenario(nullptr), 1);
    ExpectOldKept("no name");
    // Only a regular file holds a scenario: anything else fails like a file that cannot be opened.
    EXPECT_THROW(form->LoadScenario("folder.zns"), EngineError);
    ExpectOldKept("a folder");
    ASSERT_EQ(mkfifo(folder.Path().append("fifo.zns").c_str(), 0644), 0);
    EXPECT_THROW(form->LoadScenario("fifo.zns"), EngineError);
    ExpectOldKept("a FIFO");
    // The name is 304 bytes long, and a file named by its first 255 bytes does exist. The return
    // of 1 shows that the name is refused rather than cut down and loaded.
    const std::string tooLong = std::string(300, 'a') + ".zns";
    folder.Write(tooLong.substr(0, 255), "#CUT\n");
    EXPECT_EQ(form->LoadScenario(tooLong.c_str()), 1);
    ExpectOldKept("a name longer than the script field");
    EXPECT_THROW(form->LoadScenario("missing.zns"), EngineError);
    ExpectOldKept("missing file");
}

// The first scenario at start: a folder or FIFO of that name shows the error box and leaves the
// white window waiting for the menu, as a missing file does; the closing sequence never runs.
TEST_F(ScenarioLoadTest, AFirstScenarioThatIsNoFileLeavesTheWhiteWindow) {
    folder.MakeFolder("folder.zns");
    ASSERT_EQ(mkfifo(folder.Path().append("fifo.zns").c_str(), 0644), 0);
    for (const char* name : {"missing.zns", "folder.zns", "fifo.zns"}) {
        SCOPED_TRACE(name);
        // Each round writes a settings file that names the scenario and builds a fresh form, so
        // FormCreate loads that name as the first scenario.
        folder.Write("razezivi.ini", std::string("[SCREEN]\r\nFULL=0\r\n[MAIN]\r\nSCENARIO=") + name + "\r\n");
        NewForm();
        form->Timer1->SetEnabled(false);
        int closed = 0;
        form->OnClose = [&] { ++closed; };
        messages.clear();
        RunHandler([this] { form->FormCreate(); });
        Widget(*form)->show();
        Application->ProcessMessages();
        // Exactly one message appears, and it starts with "error: ".
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("error: ", 0), 0u) << messages[0];
        EXPECT_EQ(closed, 0);
        EXPECT_TRUE(Widget(*form)->isVisible());
        // The form stays Busy with no script buffer at all, while the window stays visible and
        // white.
        EXPECT_EQ(form->adv_mode, Busy);
        EXPECT_TRUE(form->ScriptBuffer.empty());
        EXPECT_EQ(ScreenPixel(), clWhite);
        form->OnClose = nullptr;
    }
}

TEST_F(ScenarioLoadTest, ReloadingByTheCurrentNameWorks) {
    LoadOld();
    folder.Write("old.zns", "#NEW\n");
    // The reload key passes the script field itself.
    ASSERT_EQ(form->LoadScenario(form->script), 0);
    EXPECT_EQ(Script(), "#NEW\n");
    EXPECT_STREQ(form->script, "old.zns");
}

TEST_F(ScenarioLoadTest, DownloadsScenarios) {
    vesk::test::ScenarioHttpServer server;
    server.Set("/plain.zns", {200, "#WEB\r\n[end]\r\n", "", false});
    server.Set("/enc.zns", {200, "X" + EncodeLetterPairs(kScript) + "\r\n", "", false});
    // The 302 reply's Location points at /plain.zns, so the load follows it and ends with that
    // body.
    server.Set("/moved.zns", {302, "", "Location: /plain.zns\r\n", false});
    form->FillBackBuffer(RGBColor(1, 2, 3));
    form->FlipBackBuffer();
    ASSERT_EQ(form->LoadScenario(server.Url("/plain.zns").c_str()), 0);
    EXPECT_EQ(Script(), "#WEB\n[end]\n");
    EXPECT_EQ(ScreenPixel(), clWhite);
    // After a download the script field holds the URL itself.
    EXPECT_EQ(form->script, server.Url("/plain.zns"));
    EXPECT_FALSE(form->DownloadInProgress);

    // Replaces "http" with "HTTP"; the scheme is matched ignoring case.
    const std::string upper = "HTTP" + server.Url("/enc.zns").substr(4);
    ASSERT_EQ(form->LoadScenario(upper.c_str()), 0);
    EXPECT_EQ(Script(), kScript);

    ASSERT_EQ(form->LoadScenario(server.Url("/moved.zns").c_str()), 0);
    EXPECT_EQ(Script(), "#WEB\n[end]\n");
}

TEST_F(ScenarioLoadTest, FailedDownloadsAreFailedLoadsOrErrors) {
    LoadOld();
    vesk::test::ScenarioHttpServer server;
    server.Set("/big.zns", {200, std::string(5000, 'a'), "", false});
    server.Set("/slow.zns", {200, "", "", true});

    // A limit of 1000 bytes against a 5000-byte body makes the load return 1 rather than throw.
    form->NMHTTP1 = new TNMHTTP();
    form->NMHTTP1->MaxBodyBytes = 1000;
    EXPECT_EQ(form->LoadScenario(server.Url("/big.zns").c_str()), 1);
    ExpectOldKept("body too large");

    // The /slow.zns reply has never set, so the request only ends at the 300 time-out, which
    // throws.
    form->NMHTTP1->TimeOut = 300;
    EXPECT_THROW(form->LoadScenario(server.Url("/slow.zns").c_str()), EngineError);
    ExpectOldKept("no answer within the time-out");
    EXPECT_FALSE(form->DownloadInProgress);

    // Listening and then closing yields a local port with no listener, so the connection is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/x.zns";
    closed.close();
    EXPECT_THROW(form->LoadScenario(refused.c_str()), EngineError);
    ExpectOldKept("connection refused");
    // None of these ends the game.
    EXPECT_FALSE(form->EndingRequested);
}

// A server that answers with a failure status ends the game, on every way a scenario is fetched:
// the closing sequence runs once, no message holds it up, and nothing of the download is loaded.
TEST_F(ScenarioLoadTest, AFailureStatusEndsTheGameOnEveryPathThatFetches) {
    vesk::test::ScenarioHttpServer server;
    server.Set("/gone.zns", {404, "<html>gone</html>", "", false});
    server.Set("/broken.zns", {500, "#BROKEN\n", "", false});
    const std::string gone = server.Url("/gone.zns");
    const std::string broken = server.Url("/broken.zns");
    struct Case {
        const char* what;
        std::function<void()> fetch;
        // Cases that load through the URL box or from a saved game must leave the old scenario in
        // place. The other cases may replace or clear it.
        bool oldKept;  // the old scenario stays, at its place
    };
    const Case cases[] = {
        {"the settings' first scenario",
         [&] {
             // The settings name the failing address as the first scenario, and FormCreate fetches
             // it.
             folder.Write("razezivi.ini", "[SCREEN]\r\nFULL=0\r\n[MAIN]\r\nSCENARIO=" + gone + "\r\n");
             RunHandler([this] { form->FormCreate(); });
         },
         false},
        {"the load command", [&] { EngineForm::Run("[load]" + broken + "\n[end]\n"); }, false},
        {"the URL box",
         [&] {
             StoreText(form->RequestFileName, gone.c_str());
             // The request box path runs CarryOutLoadRequest from Ready and stores its returned
             // mode.
             RunHandler([this] { form->adv_mode = form->CarryOutLoadRequest(Ready); });
         },
         true},
        {"the reload key",
         [&] {
             // The reload key reloads whatever name the script field holds, so the field is
             // pointed at the failing address.
             StoreText(form->script, broken.c_str());
             RunHandler([this] { form->RestartScenario(); });
         },
         false},
        {"a saved game naming the address",
         [&] {
             // A saved game whose script line names the address; restoring it has to fetch the
             // address first.
             folder.Write("web.znd", "script:" + gone + "\nnow:5\nadv_mode:2\nSETTING_END\nv=1\n");
             RunHandler([this] { form->LoadGame("web.znd", 0); });
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh, visible form with the old scenario loaded at position 5.
        NewForm();
        form->Timer1->SetEnabled(false);
        Widget(*form)->show();
        LoadOld();
        int closed = 0;
        form->OnClose = [&] { ++closed; };
        messages.clear();
        c.fetch();
        // The ending is requested right away, but the window closes only in the message loop that
        // follows, and exactly once.
        EXPECT_TRUE(form->EndingRequested);
        EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0]);
        // Nothing of the download became the script, and no saved game was restored on the old one.
        EXPECT_EQ(Script().find("BROKEN"), std::string::npos);
        // If adv_mode were TextWait, the saved game's state would have been applied to the old
        // scenario.
        EXPECT_NE(form->adv_mode, TextWait);
        if (c.oldKept) {
            EXPECT_STREQ(form->script, "old.zns");
            EXPECT_EQ(Script(), "#OLD\n[end]\n");
            EXPECT_EQ(form->ScriptPos, 5u);
        }
        Application->ProcessMessages();
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(Widget(*form)->isVisible());
        form->OnClose = nullptr;
    }
}

TEST_F(ScenarioLoadTest, LoadsStartedWhileADownloadWaitsAreRefused) {
    folder.Write("other.zns", "#OTHER\n");
    vesk::test::ScenarioHttpServer server;
    server.Set("/plain.zns", {200, "#WEB\n", "", false});
    int nested = -1;
    // Runs inside the download's wait, as a key handler would.
    server.OnRequest([&] { nested = form->LoadScenario("other.zns"); });
    ASSERT_EQ(form->LoadScenario(server.Url("/plain.zns").c_str()), 0);
    // The nested load is refused with 1, and the outer download still becomes the script.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(Script(), "#WEB\n");
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(ScenarioLoadTest, LetterTextMethodsRoundTripAndDecodePairwise) {
    const std::string text = "script:a.zns\r\n\x81\x81\x81";
    // Two letters per byte plus a terminator.
    std::vector<char> letters(2 * text.size() + 1);
    form->EncodeLetterText(letters.data(), text.c_str());
    std::vector<char> back(letters.size());
    form->DecodeLetterText(back.data(), letters.data());
    EXPECT_EQ(std::string(back.data()), text);

    std::string pairwise;
    const char* pos = letters.data();
    char out[3];
    // DecodeLetterPair writes one decoded piece into out and returns where the next pair begins,
    // until the terminator is reached.
    while (*pos) {
        pos = form->DecodeLetterPair(out, pos);
        pairwise += out;
    }
    EXPECT_EQ(pairwise, text);

    // A saved game from a game with other base letters.
    const std::string theirs = EncodeLetterPairs(text, {'k', 'a'});
    // The bases are taken from the encoded text itself, so the next decode reads letters written
    // with 'k' and 'a'.
    form->UseSavedGameLetterBases(theirs.c_str());
    form->DecodeLetterText(back.data(), theirs.c_str());
    EXPECT_EQ(std::string(back.data()), text);
    // A lone last letter: nothing, and the position stops at the text's end.
    const char lone[] = "q";
    // A lone last letter yields an empty output, and the returned position is just past it, at the
    // terminator.
    EXPECT_EQ(form->DecodeLetterPair(out, lone), lone + 1);
    EXPECT_STREQ(out, "");
}

}  // namespace

namespace {

class ClosingTest : public ::testing::Test, public vesk::test::EngineForm {};

TEST_F(ClosingTest, ClosingSequenceClosesTheWindowOnceBackInTheMessageLoop) {
    int closed = 0;
    form->OnClose = [&] { ++closed; };
    // WAVLOOP is set so the test can show that RunEnding clears it at once, before the window
    // closes.
    form->WAVLOOP = 1;
    Widget(*form)->show();
    form->RunEnding();
    // The caller finishes its handler with the window and its state intact.
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(Widget(*form)->isVisible());
    EXPECT_EQ(form->WAVLOOP, 0);
    // The window closes only when control returns to the message loop.
    Application->ProcessMessages();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Widget(*form)->isVisible());
}

}  // namespace
