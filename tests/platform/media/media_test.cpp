// The media player on SDL's dummy driver: plays end in real time (or on the virtual clock), and
// a natural end, a stop and a superseded play are told apart.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "media_fixtures.h"
#include "platform/base/clock.h"
#include "platform/media/cdimage.h"
#include "platform/ui/forms.h"
#include "platform/ui/image.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/midilength.h"
#include "platform/media/movie.h"
#include "platform/media/moviewriter.h"
#include "platform/testsupport/scaledrows.h"
#include "platform/tempfolder.h"
#include "support/qt_app.h"

namespace vesk::test {
namespace {

using vesk::media::kCdSectorBytes;

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        ASSERT_TRUE(vesk::media::EnsureAudio());
    }
    void TearDown() override { vesk::clock::UseVirtualClock(false); }

    // Lets the posted reports arrive for up to ms of real time, or until done() holds.
    template <class Done>
    void PumpUntil(uint32_t ms, Done done) {
        const uint32_t start = timeGetTime();
        while (timeGetTime() - start < ms && !done()) Application->ProcessMessagesAndIdle(5);
    }
    void Pump(uint32_t ms) {
        PumpUntil(ms, [] { return false; });
    }
    uint32_t start_ = 0;

    // Records every notification of a player.
    static void Record(TMediaPlayer& player, std::vector<TMPNotifyValues>& into) {
        player.OnNotify = [&player, &into] { into.push_back(player.NotifyValue()); };
    }

    TempFolder folder;
};

TEST_F(MediaTest, NaturalEndStopAndSupersededAreToldApart) {
    folder.Write("short.wav", MakeToneWav(150));
    folder.Write("long.wav", MakeToneWav(3000));
    for (TMediaOutput output : {TMediaOutput::MusicStream, TMediaOutput::EffectChannel}) {
        SCOPED_TRACE(output == TMediaOutput::MusicStream ? "music stream" : "effect channel");
        TMediaPlayer player(output);
        std::vector<TMPNotifyValues> notes;
        Record(player, notes);

        player.FileName = folder / "short.wav";
        player.Open();
        EXPECT_EQ(player.Length(), 150u);
        player.Play();
        EXPECT_EQ(player.Mode(), mpPlaying);
        PumpUntil(3000, [&] { return !notes.empty(); });
        EXPECT_EQ(notes, std::vector<TMPNotifyValues>{nvSuccessful});
        EXPECT_EQ(player.Mode(), mpStopped);

        // A stop reports nothing, neither for itself nor later.
        notes.clear();
        player.Play();
        player.Stop();
        Pump(400);
        EXPECT_TRUE(notes.empty());

        // A play replaced by another is superseded; only the second one ends naturally.
        player.FileName = folder / "long.wav";
        player.Open();
        player.Play();
        player.Play();
        Pump(100);
        EXPECT_EQ(notes, std::vector<TMPNotifyValues>{nvSuperseded});
        player.Close();
        EXPECT_EQ(player.Mode(), mpNotReady);
    }
}

TEST_F(MediaTest, AnEndReportedBeforeANewOpenIsIgnored) {
    folder.Write("short.wav", MakeToneWav(100));
    TMediaPlayer player;
    std::vector<TMPNotifyValues> notes;
    Record(player, notes);
    player.FileName = folder / "short.wav";
    player.Open();
    player.Play();
    // The end is posted while no messages are processed; the player is opened again meanwhile.
    const uint32_t start = timeGetTime();
    while (player.Mode() == mpPlaying && timeGetTime() - start < 3000) Sleep(5);
    Sleep(100);
    player.Open();
    Pump(200);
    EXPECT_TRUE(notes.empty());
}

TEST_F(MediaTest, MusicAndSoundEffectPlayOnTheirOwnOutputs) {
    folder.Write("a.wav", MakeToneWav(2000));
    TMediaPlayer music(TMediaOutput::MusicStream), effect(TMediaOutput::EffectChannel);
    music.FileName = effect.FileName = folder / "a.wav";
    music.Open();
    effect.Open();
    music.Play();
    effect.Play();
    EXPECT_EQ(music.Mode(), mpPlaying);
    EXPECT_EQ(effect.Mode(), mpPlaying);
    effect.Stop();
    EXPECT_EQ(music.Mode(), mpPlaying);
}

// The end of a MIDI play is its last event, not the synthesiser's release of the last notes,
// which goes on for seconds behind it. The bound leaves a busy machine a second of slack.
TEST_F(MediaTest, MidiPlaysThroughTheSoundFontAndEndsAtItsLastEvent) {
    struct Case {
        std::string bytes;
        uint32_t length;
    };
    const Case cases[] = {
        {MakeMidi(2, 100000), 200},  // two quarters of 100 ms
        {MakeMidi(4), 2000},
        {MakeMidi(0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        folder.Write("song.mid", c.bytes);
        TMediaPlayer player;
        std::vector<TMPNotifyValues> notes;
        uint32_t endedAfter = 0, stoppedAfter = 0;
        player.OnNotify = [&] {
            notes.push_back(player.NotifyValue());
            endedAfter = timeGetTime() - start_;
        };
        player.FileName = folder / "SONG.MID";
        player.Open();
        EXPECT_EQ(player.Length(), c.length);
        start_ = timeGetTime();
        player.Play();
        PumpUntil(c.length + 6000, [&] {
            if (stoppedAfter == 0 && player.Mode() != mpPlaying) stoppedAfter = timeGetTime() - start_;
            return !notes.empty();
        });
        EXPECT_EQ(notes, std::vector<TMPNotifyValues>{nvSuccessful});
        EXPECT_GE(stoppedAfter, c.length);
        EXPECT_LT(stoppedAfter, c.length + 1000);
        EXPECT_GE(endedAfter, c.length);
        EXPECT_LT(endedAfter, c.length + 1000);
        EXPECT_EQ(player.Mode(), mpStopped);
    }
}

// A play that has run out but whose end is not yet reported is not ended by a stop: the end is
// still reported as natural (a movie's wait stops the player after the movie has ended).
TEST_F(MediaTest, AStopAfterThePlayRanOutKeepsItsNaturalEnd) {
    folder.Write("short.wav", MakeToneWav(100));
    folder.Write("short.mid", MakeMidi(1, 100000));
    struct Case {
        const char* name;
        TMediaOutput output;
        bool virtualClock;
    };
    const Case cases[] = {
        {"short.wav", TMediaOutput::MusicStream, false}, {"short.wav", TMediaOutput::EffectChannel, false},
        {"short.mid", TMediaOutput::MusicStream, false}, {"short.wav", TMediaOutput::MusicStream, true},
        {"short.mid", TMediaOutput::MusicStream, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.virtualClock ? " virtual" : " real"));
        vesk::clock::UseVirtualClock(c.virtualClock, 1000);
        TMediaPlayer player(c.output);
        std::vector<TMPNotifyValues> notes;
        Record(player, notes);
        player.FileName = folder / c.name;
        player.Open();
        player.Play();
        const uint32_t start = timeGetTime();
        while (player.Mode() == mpPlaying && timeGetTime() - start < 3000) Sleep(5);
        player.Stop();
        PumpUntil(500, [&] { return !notes.empty(); });
        EXPECT_EQ(notes, std::vector<TMPNotifyValues>{nvSuccessful});

        // A stop while it plays, and a new open after it ran out, report nothing.
        notes.clear();
        player.Play();
        player.Stop();
        player.Play();
        while (player.Mode() == mpPlaying && timeGetTime() - start < 6000) Sleep(5);
        player.Stop();
        player.Open();
        Pump(300);
        EXPECT_TRUE(notes.empty());
        vesk::clock::UseVirtualClock(false);
    }
}

TEST_F(MediaTest, OnTheVirtualClockAPlayLastsItsLength) {
    folder.Write("s.wav", MakeToneWav(700));
    vesk::clock::UseVirtualClock(true, 5000);
    TMediaPlayer player(TMediaOutput::EffectChannel);
    std::vector<TMPNotifyValues> notes;
    Record(player, notes);
    player.FileName = folder / "s.wav";
    player.Open();
    player.Play();
    Application->ProcessMessagesAndIdle(699);
    EXPECT_EQ(player.Mode(), mpPlaying);
    EXPECT_TRUE(notes.empty());
    vesk::clock::Advance(1);
    EXPECT_EQ(player.Mode(), mpStopped);  // read live, before the notification
    Application->ProcessMessages();
    EXPECT_EQ(notes, std::vector<TMPNotifyValues>{nvSuccessful});
}

TEST_F(MediaTest, FilesThatDoNotOpenRaiseAndLeaveThePlayerClosed) {
    folder.Write("junk.wav", "not a sound at all, just text");
    folder.Write("junk.mpg", "not a movie either");
    folder.Write("junk.mid", "\x3A\x91\x07\xEE random bytes, no MIDI header \xC4\x01");
    folder.Write("cut.mid", MakeMidi(2).substr(0, 18));  // the header alone, no track
    folder.MakeFolder("dir.wav");
    for (const char* name : {"missing.wav", "junk.wav", "dir.wav", "junk.mpg", "missing.avi", "junk.mid", "cut.mid"}) {
        TMediaPlayer player;
        player.FileName = folder / name;
        EXPECT_THROW(player.Open(), EngineError) << name;
        EXPECT_EQ(player.Mode(), mpNotReady) << name;
        EXPECT_THROW(player.Play(), EngineError) << name;
    }
}

TEST(MidiLength, TempoMapAndDamagedFiles) {
    struct Case {
        std::string bytes;
        uint32_t want;
    };
    const std::string two = MakeMidi(2);
    const Case cases[] = {
        {MakeMidi(4), 2000},
        {MakeMidi(3, 250000), 750},
        {MakeMidi(0), 0},
        {two.substr(0, two.size() - 6), 1000},  // cut inside the last note: what was read counts
        {two.substr(0, 13), 0},
        {"MThd", 0},
        {"RIFF....WAVE", 0},
        {std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x00", 14) + "MTrk\xFF\xFF\xFF\xFF", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(vesk::media::MidiFileLengthMs(c.bytes), c.want) << c.bytes.size();
}

// A format-1 MIDI file at 480 ticks a quarter, one track a count of quarter notes; the tempo
// (microseconds a quarter) stands at the start of the first track only.
std::string MakeMidiTracks(const std::vector<int>& notesPerTrack, uint32_t tempo = 500000) {
    std::string file = "MThd" + BigEndian(6, 4) + BigEndian(1, 2) +
                       BigEndian(static_cast<uint32_t>(notesPerTrack.size()), 2) + BigEndian(480, 2);
    for (size_t t = 0; t < notesPerTrack.size(); ++t) {
        std::string track = t == 0 ? std::string("\x00\xFF\x51\x03", 4) + BigEndian(tempo, 3) : std::string();
        for (int i = 0; i < notesPerTrack[t]; ++i) track += std::string("\x00\x90\x3C\x60\x83\x60\x80\x3C\x40", 9);
        track += std::string("\x00\xFF\x2F\x00", 4);
        file += "MTrk" + BigEndian(static_cast<uint32_t>(track.size()), 4) + track;
    }
    return file;
}

// The length is that of the longest track, wherever it stands, on the first track's tempo map.
TEST(MidiLength, TheLongestTrackGivesTheLength) {
    const struct {
        std::vector<int> notes;
        uint32_t tempo;
        uint32_t want;
    } cases[] = {
        {{4, 1}, 500000, 2000},
        {{1, 4}, 500000, 2000},
        {{0, 3}, 250000, 750},
        {{2, 5, 1}, 500000, 2500},
        {{6, 0, 0}, 250000, 1500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vesk::media::MidiFileLengthMs(MakeMidiTracks(c.notes, c.tempo)), c.want)
            << testing::PrintToString(c.notes);
}

TEST(MidiLength, WhatIsAMidiFile) {
    const std::string three = MakeMidi(3, 250000);
    const std::string rmid = "RIFF" + LittleEndian(static_cast<uint32_t>(4 + 8 + 6 + 8 + three.size()), 4) + "RMID" +
                             "LIST" + LittleEndian(6, 4) + "INFOab" + "data" +
                             LittleEndian(static_cast<uint32_t>(three.size()), 4) + three;
    struct Case {
        std::string bytes;
        bool midi;
        uint32_t length;
    };
    const Case cases[] = {
        {three, true, 750},
        {MakeMidi(0), true, 0},
        {rmid, true, 750},                       // the RIFF wrapper, with a chunk before the data
        {rmid.substr(0, 40), false, 0},          // the wrapper cut inside the MIDI header
        {three.substr(0, 14), false, 0},         // no track chunk
        {"RIFF\x04\0\0\0RMIDdata", false, 0},  // a data chunk without its size
        {"MTrk" + three.substr(4), false, 0},
        {std::string(64, '\0'), false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vesk::media::IsMidiFile(c.bytes), c.midi) << c.bytes.size();
        EXPECT_EQ(vesk::media::MidiFileLengthMs(c.bytes), c.length) << c.bytes.size();
    }
}

TEST(MasterGain, ScalesTheFinalMix) {
    struct Case {
        uint32_t gain;
        int16_t in, want;
    };
    const Case cases[] = {
        {65535, 32767, 32767}, {65535, -32768, -32768}, {0, 12345, 0},
        {32767, 20000, 9999},  {32767, -20000, -9999},  {99999, 1000, 1000},
    };
    for (const Case& c : cases) {
        int16_t s[2] = {c.in, c.in};
        vesk::media::ApplyMasterGain(s, 2, c.gain);
        EXPECT_EQ(s[0], c.want) << c.gain << " " << c.in;
        EXPECT_EQ(s[1], c.want);
    }
}

TEST(CdPositions, MillisecondsAndSectorsConvertBothWays) {
    using vesk::media::MsToSectors;
    using vesk::media::SectorsToMs;
    for (uint32_t s = 0; s < 75 * 120; ++s) ASSERT_EQ(MsToSectors(SectorsToMs(s)), s) << s;
    struct Case {
        uint32_t sectors, ms;
    };
    for (const Case& c : {Case{1, 13}, Case{3, 40}, Case{75, 1000}, Case{150, 2000}, Case{4500, 60000}})
        EXPECT_EQ(SectorsToMs(c.sectors), c.ms) << c.sectors;
    // A track's last millisecond (start + length - 1) lies in its last sector.
    for (uint32_t start : {0u, 7u, 150u})
        for (uint32_t n : {1u, 2u, 30u, 44u})
            EXPECT_EQ(MsToSectors(SectorsToMs(start + n) - 1), start + n) << start << "+" << n;
}

class CdImageTest : public MediaTest {
protected:
    void WriteImage(const std::string& cueName = "disc.cue", const std::string& binOnDisk = "Disc.BIN",
                    const std::string& binInSheet = "disc.bin") {
        folder.Write(cueName, MakeCueSheet(binInSheet, layout));
        folder.Write(binOnDisk, MakeCdBin(layout));
    }
    CdImageLayout layout;
};

TEST_F(CdImageTest, TracksOfAnImageAndTheExactBytesOfATrack) {
    WriteImage();
    TMediaPlayer player;
    player.DeviceType = dtCDAudio;
    player.FileName = folder / "DISC.cue";
    player.Open();
    EXPECT_EQ(player.Mode(), mpStopped);
    EXPECT_EQ(player.Tracks(), 3);
    EXPECT_EQ(player.TrackPosition(2), 2000u);  // behind 150 data sectors
    EXPECT_EQ(player.TrackLength(2), 400u);     // 30 sectors
    EXPECT_EQ(player.TrackPosition(3), 2400u);
    EXPECT_EQ(player.TrackLength(3), 600u);
    EXPECT_THROW(player.TrackPosition(1), EngineError);  // the data track plays no sound
    EXPECT_THROW(player.TrackPosition(4), EngineError);

    auto disc = vesk::media::OpenCueImage(folder / "disc.cue");
    ASSERT_TRUE(disc);
    const vesk::media::CdTrack* three = disc->Track(3);
    ASSERT_TRUE(three);
    std::string bytes(size_t{three->sectors} * kCdSectorBytes, '\0');
    ASSERT_TRUE(disc->ReadAudioSectors(three->start, three->sectors, reinterpret_cast<uint8_t*>(bytes.data())));
    EXPECT_EQ(bytes, MakeCdBin(layout).substr(size_t{150 + 30} * kCdSectorBytes));
    EXPECT_FALSE(disc->ReadAudioSectors(0, 1, reinterpret_cast<uint8_t*>(bytes.data())));  // data
    EXPECT_FALSE(
        disc->ReadAudioSectors(three->start + three->sectors - 1, 2, reinterpret_cast<uint8_t*>(bytes.data())));
}

TEST_F(CdImageTest, ATrackPlaysFromItsFirstToItsLastMillisecondAndEnds) {
    layout.audioSectors = {15, 600};
    WriteImage();
    TMediaPlayer player;
    std::vector<TMPNotifyValues> notes;
    Record(player, notes);
    player.DeviceType = dtCDAudio;
    player.FileName = folder / "disc.cue";
    player.Open();
    const uint32_t start = player.TrackPosition(2);
    player.SetStartPos(start);
    player.SetEndPos(start + player.TrackLength(2) - 1);
    const uint32_t began = timeGetTime();
    player.Play();
    EXPECT_EQ(player.Mode(), mpPlaying);
    PumpUntil(3000, [&] { return !notes.empty(); });
    EXPECT_EQ(notes, std::vector<TMPNotifyValues>{nvSuccessful});
    EXPECT_LT(timeGetTime() - began, 2000u);  // track 2 alone, not the 8 s of track 3
}

TEST_F(CdImageTest, NoDiscIsQuiet) {
    WriteImage("disc.cue", "other.bin");  // the sheet names a BIN that is not there
    folder.Write("bad.cue", "FILE \"x.bin\" BINARY\n  TRACK 100 AUDIO\n    INDEX 01 00:00:00\n");
    folder.Write("x.bin", std::string(2352, '\0'));
    for (const std::string& name : {folder / "disc.cue", folder / "none.cue", folder / "bad.cue", std::string("Q:"),
                                    std::string(""), folder / "not-a-drive"}) {
        TMediaPlayer player;
        player.DeviceType = dtCDAudio;
        player.FileName = name;
        EXPECT_NO_THROW(player.Open()) << name;
        EXPECT_EQ(player.Mode(), mpNotReady) << name;
        EXPECT_THROW(player.Play(), EngineError) << name;
    }
}

TEST(CueSheet, MalformedSheetsAreRefused) {
    const char* bad[] = {
        "TRACK 01 AUDIO\n INDEX 01 00:00:00\n",                            // no FILE
        "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n",                        // no INDEX 01
        "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:60:00\n",    // 60 seconds
        "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:75\n",    // 75 frames
        "FILE \"a.bin\" BINARY\n TRACK 00 AUDIO\n INDEX 01 00:00:00\n",    // track 0
        "FILE \"a.bin\" BINARY\n TRACK 01 MODE9/1\n INDEX 01 00:00:00\n",  // unknown mode
        "FILE \"unterminated BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n",
        "",
    };
    std::vector<vesk::media::CueFile> files;
    for (const char* text : bad) EXPECT_FALSE(vesk::media::ParseCueSheet(text, files)) << text;
    ASSERT_TRUE(vesk::media::ParseCueSheet(
        "file \"A b.bin\" binary\n track 02 audio\n index 00 00:00:00\n index 01 00:02:00\n", files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "A b.bin");
    EXPECT_EQ(files[0].tracks[0].number, 2);
    EXPECT_EQ(files[0].tracks[0].index1, 150u);
}

TEST(MovieNames, ExtensionsThatMarkAMovie) {
    for (const char* e : {".avi", ".AVI", ".mpg", ".MPEG", ".qt", ".mov", ".mpe", ".Mpeg2"})
        EXPECT_TRUE(vesk::media::IsMovieExtension(e)) << e;
    for (const char* e : {".mid", ".wav", ".mp3", ".mp", ".av", "", ".q"})
        EXPECT_FALSE(vesk::media::IsMovieExtension(e)) << e;
}

// A stage the size of the game's screen, to show movies on.
struct Stage : TImage {
    Stage() { SetSize(640, 480); }
};

class MovieTest : public MediaTest {
protected:
    // The decoder of the movie named in the folder, drawing on stage at its corner; null, the
    // reason given as a failure, where it does not open.
    std::unique_ptr<vesk::media::MovieDecoder> OpenDecoder(const std::string& name, Stage& stage) {
        std::string error;
        auto movie = vesk::media::MovieDecoder::Open(folder / name, 44100, 2, error);
        if (movie)
            movie->SetTarget(&stage, 0, 0);
        else
            ADD_FAILURE() << name << ": " << error;
        return movie;
    }
    // Opens the movie named in the folder, its notices recorded in notes.
    void OpenMovie(TMediaPlayer& player, std::vector<TMPNotifyValues>& notes, const std::string& name) {
        Record(player, notes);
        player.FileName = folder / name;
        player.Open();
    }
    void WriteMovie(const std::string& name, int frames, bool sound) {
        std::vector<vesk::media::MovieColour> colours(static_cast<size_t>(frames), {200, 40, 40});
        ASSERT_TRUE(vesk::media::WriteColourMovie(folder / name, 320, 240, 25, colours, sound));
    }
    static bool Near(TColor c, int r, int g, int b) {
        const int cr = c & 0xFF, cg = (c >> 8) & 0xFF, cb = (c >> 16) & 0xFF;
        return std::abs(cr - r) < 24 && std::abs(cg - g) < 24 && std::abs(cb - b) < 24;
    }
};

TEST_F(MovieTest, FramesAreDrawnOverThePictureUntilTheEnd) {
    WriteMovie("op.mpg", 10, true);
    Stage stage;
    TMediaPlayer player;
    std::vector<TMPNotifyValues> notes;
    OpenMovie(player, notes, "OP.MPG");
    EXPECT_TRUE(player.IsMovie());
    EXPECT_EQ(player.DisplayWidth(), 320);
    EXPECT_EQ(player.DisplayHeight(), 240);
    player.SetDisplay(&stage);
    player.SetDisplayRect(160, 120, 320, 240);
    player.Play();
    PumpUntil(2000, [&] { return stage.OverlayShown(); });
    ASSERT_TRUE(stage.OverlayShown());
    EXPECT_TRUE(Near(stage.Overlay()->Canvas()->GetPixel(160, 120), 200, 40, 40));
    EXPECT_EQ(player.Mode(), mpPlaying);
    PumpUntil(4000, [&] { return !notes.empty(); });
    EXPECT_EQ(notes, std::vector<TMPNotifyValues>{nvSuccessful});
    EXPECT_EQ(player.Mode(), mpStopped);
    EXPECT_FALSE(stage.OverlayShown());
}

TEST_F(MovieTest, AStoppedMovieLeavesThePicture) {
    WriteMovie("m.mov.mpg", 50, false);
    folder.Write("m.mpeg", folder.Read("m.mov.mpg"));
    Stage stage;
    TMediaPlayer player;
    std::vector<TMPNotifyValues> notes;
    OpenMovie(player, notes, "m.mpeg");
    player.SetDisplay(&stage);
    player.SetDisplayRect(0, 0, 320, 240);
    player.Play();
    PumpUntil(2000, [&] { return stage.OverlayShown(); });
    ASSERT_TRUE(stage.OverlayShown());
    player.Stop();
    EXPECT_FALSE(stage.OverlayShown());
    Pump(300);
    EXPECT_TRUE(notes.empty());
}

// The scaler writes whole blocks of pixels: a width that is no multiple of its block must not
// make it write past the rows it is given (the guard behind their room stays as it was), and
// every row of the picture the decoder shows reaches its last pixel.
TEST_F(MovieTest, EveryWidthIsScaledInsideItsFrame) {
    vesk::clock::UseVirtualClock(true, 1000);
    const int height = 30;
    for (int width = 100; width <= 340; width += 2) {
        SCOPED_TRACE(width);
        const std::vector<vesk::media::MovieColour> colours(3, {200, 40, 40});
        ASSERT_TRUE(vesk::media::WriteColourMovie(folder / "w.mpg", width, height, 25, colours, false));

        vesk::testsupport::GuardedScaledRows rows(width, height);
        vesk::media::FrameScaler scaler;
        const int decoded = vesk::testsupport::DecodeEveryVideoFrame(folder / "w.mpg", [&](const AVFrame& f) {
            ASSERT_TRUE(scaler.Scale(f, width, height, rows.Rows(), rows.Stride()));
            EXPECT_TRUE(rows.GuardIntact());
            const uint8_t* last = rows.Pixel(width - 1, height - 1);
            EXPECT_TRUE(Near(RGBColor(last[2], last[1], last[0]), 200, 40, 40));
        });
        EXPECT_EQ(decoded, 3);

        Stage stage;  // outlives the movie, which takes its picture off it
        std::string error;
        auto movie = vesk::media::MovieDecoder::Open(folder / "w.mpg", 44100, 2, error);
        ASSERT_TRUE(movie) << error;
        ASSERT_EQ(movie->Width(), width);
        movie->SetTarget(&stage, 0, 0);
        movie->Start(timeGetTime(), false, nullptr);
        bool seen = false;
        for (int pass = 0; pass < 100 && !movie->Finished(); ++pass) {
            movie->Pump();
            if (!seen && stage.OverlayShown()) {
                seen = true;
                const TBitmap* picture = stage.Overlay();
                ASSERT_EQ(picture->Width(), width);
                ASSERT_EQ(picture->Height(), height);
                for (int y : {0, height - 1})
                    for (int x : {0, width - 1})
                        EXPECT_TRUE(Near(picture->Canvas()->GetPixel(x, y), 200, 40, 40)) << x << "," << y;
            }
            vesk::clock::Advance(20);
        }
        EXPECT_TRUE(seen);
        EXPECT_TRUE(movie->Finished());
    }
}

// Plays a movie on the virtual clock, taking its sound as the mixer would, 20 ms for every 20 ms
// of the clock: the 16-bit stereo sound at 44100 Hz that it gave, or false when it did not end.
bool PlayTakingSound(vesk::media::MovieDecoder& movie, std::vector<int16_t>& sound) {
    constexpr size_t kChunk = 44100 / 50 * 4;
    movie.Start(timeGetTime(), movie.HasSound(), nullptr);
    for (int pass = 0; pass < 3000 && !movie.Finished(); ++pass) {
        movie.Pump();
        uint8_t chunk[kChunk];
        movie.TakeSound(chunk, kChunk);
        const auto* samples = reinterpret_cast<const int16_t*>(chunk);
        sound.insert(sound.end(), samples, samples + kChunk / 2);
        vesk::clock::Advance(20);
    }
    return movie.Finished();
}

// Root mean square of the stereo samples between seconds from and to.
double Loudness(const std::vector<int16_t>& sound, double from, double to) {
    const size_t first = static_cast<size_t>(from * 44100) * 2, last = static_cast<size_t>(to * 44100) * 2;
    double sum = 0;
    for (size_t i = first; i < last && i < sound.size(); ++i) sum += double(sound[i]) * sound[i];
    return last > first ? std::sqrt(sum / double(last - first)) : 0;
}

// The sound changes its channels and then its rate in the middle of the stream: each stretch
// is heard where it belongs (none left out, none cut off the end).
TEST_F(MovieTest, SoundThatChangesLayoutOrRateMidStreamIsHeardThroughout) {
    vesk::clock::UseVirtualClock(true, 1000);
    const std::vector<vesk::media::MovieColour> colours(75, {40, 40, 200});  // 3 s
    ASSERT_TRUE(vesk::media::WriteColourMovie(folder / "parts.mpg", 160, 120, 25, colours,
                                              {{2, 44100}, {1, 44100}, {2, 22050}}));
    Stage stage;  // outlives the movie
    auto movie = OpenDecoder("parts.mpg", stage);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->HasSound());
    std::vector<int16_t> sound;
    ASSERT_TRUE(PlayTakingSound(*movie, sound));
    // The tone is 800 high: 566 loud in stereo, 400 from mono spread over two channels; silence is 0.
    // The stretches meet at 1 s and 2 s.
    for (const auto& [from, to] : std::vector<std::pair<double, double>>{{0.2, 0.8}, {1.2, 1.8}, {2.2, 2.8}})
        EXPECT_GT(Loudness(sound, from, to), 250) << from << "-" << to << " s";
}

// Sound taken faster than the clock goes (a sound track that ends or breaks early leaves the
// decoder as short of sound) never pulls the pictures along without bound: with the clock
// standing still, the decoder gets no more than a few seconds into a ten-second movie, and the
// movie still plays to its end once the clock runs.
TEST_F(MovieTest, SoundTakenAheadOfTheClockDoesNotPullThePicturesAlong) {
    vesk::clock::UseVirtualClock(true, 1000);
    const std::vector<vesk::media::MovieColour> colours(250, {40, 40, 200});  // 10 s
    ASSERT_TRUE(vesk::media::WriteColourMovie(folder / "long.mpg", 160, 120, 25, colours, {{2, 44100}}));
    Stage stage;  // outlives the movie
    auto movie = OpenDecoder("long.mpg", stage);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->HasSound());
    movie->Start(timeGetTime(), true, nullptr);
    constexpr size_t kChunk = 44100 / 50 * 4;
    std::vector<int16_t> sound;
    // 8 s of sound asked for while the clock stays where it was
    for (int pass = 0; pass < 400; ++pass) {
        movie->Pump();
        uint8_t chunk[kChunk];
        movie->TakeSound(chunk, kChunk);
        const auto* samples = reinterpret_cast<const int16_t*>(chunk);
        sound.insert(sound.end(), samples, samples + kChunk / 2);
    }
    EXPECT_GT(Loudness(sound, 0.2, 0.8), 250);
    EXPECT_LT(Loudness(sound, 6.0, 8.0), 50);
    for (int pass = 0; pass < 3000 && !movie->Finished(); ++pass) {
        movie->Pump();
        uint8_t chunk[kChunk];
        movie->TakeSound(chunk, kChunk);
        vesk::clock::Advance(20);
    }
    EXPECT_TRUE(movie->Finished());
}

// A clock far ahead of the pictures (a pump that came late) makes them all due at once: one pump
// decodes no more of the largest pictures than fit in memory, shows the last of those, and the
// rest follow on the pumps after.
TEST_F(MovieTest, ALatePumpDecodesNoMorePicturesThanMemoryHolds) {
    vesk::clock::UseVirtualClock(true, 1000);
    std::vector<vesk::media::MovieColour> colours(8, {200, 40, 40});
    colours.resize(16, {40, 200, 40});
    ASSERT_TRUE(vesk::media::WriteColourMovie(folder / "huge.mpg", 4095, 4095, 25, colours, false));
    Stage stage;  // outlives the movie
    auto movie = OpenDecoder("huge.mpg", stage);
    ASSERT_TRUE(movie);
    movie->Start(timeGetTime() - 60000, false, nullptr);
    ASSERT_TRUE(stage.OverlayShown());
    // about 5 of these pictures fill the memory the decoder may hold: an early one is shown
    EXPECT_TRUE(Near(stage.Overlay()->Canvas()->GetPixel(100, 100), 200, 40, 40));
    for (int pass = 0; pass < 100 && !movie->Finished(); ++pass) movie->Pump();
    EXPECT_TRUE(movie->Finished());
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Damaged movies: a movie that cannot be opened is refused with its reason; one that opens plays
// to its end, whatever its packets hold.
TEST_F(MovieTest, DamagedMoviesAreRefusedOrPlayToTheirEnd) {
    vesk::clock::UseVirtualClock(true, 1000);
    const std::string sample = ReadWhole(VESK_SOURCE_DIR "/games/sample/movie/op.mpg");
    ASSERT_GT(sample.size(), 20000u);
    const std::vector<vesk::media::MovieColour> colours(50, {40, 200, 40});
    ASSERT_TRUE(vesk::media::WriteColourMovie(folder / "parts.mpg", 160, 120, 25, colours,
                                              {{2, 44100}, {1, 22050}}));
    const std::string parts = folder.Read("parts.mpg");
    ASSERT_TRUE(vesk::media::WriteColourMovie(folder / "large.mpg", 320, 240, 25, colours, true));
    const std::string large = folder.Read("large.mpg");
    const auto flipped = [](std::string bytes, size_t from, size_t step) {
        for (size_t i = from; i < bytes.size(); i += step) bytes[i] = static_cast<char>(~bytes[i]);
        return bytes;
    };
    const auto zeroed = [](std::string bytes, size_t from, size_t count) {
        for (size_t i = from; i < from + count && i < bytes.size(); ++i) bytes[i] = 0;
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"every 997th byte flipped from byte 1520", flipped(sample, 1520, 997)},
        {"every 211th byte flipped", flipped(sample, 0, 211)},
        {"every 61st byte flipped from byte 3000", flipped(sample, 3000, 61)},
        {"a changing sound with every 499th byte flipped", flipped(parts, 700, 499)},
        {"a changing sound with every 97th byte flipped", flipped(parts, 100, 97)},
        {"a movie of another picture size joined on", sample + large},
        {"joined on, with every 331st byte flipped", flipped(sample + large, 900, 331)},
        {"cut after its first packets", sample.substr(0, 3000)},
        {"cut in the middle", sample.substr(0, sample.size() / 2 + 7)},
        {"a run of zeros in the middle", zeroed(sample, sample.size() / 3, 4096)},
        {"its headers alone", sample.substr(0, 200)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("bad.mpg", c.bytes);
        Stage stage;  // outlives the movie
        std::string error;
        auto movie = vesk::media::MovieDecoder::Open(folder / "bad.mpg", 44100, 2, error);
        if (!movie) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        movie->SetTarget(&stage, 0, 0);
        std::vector<int16_t> sound;
        EXPECT_TRUE(PlayTakingSound(*movie, sound));
    }
}

// The damaged sample movie through the player: it opens and ends, or it raises the media error.
TEST_F(MovieTest, TheDamagedSampleMovieEndsOrRaisesThroughThePlayer) {
    std::string bytes = ReadWhole(VESK_SOURCE_DIR "/games/sample/movie/op.mpg");
    for (size_t i = 1520; i < bytes.size(); i += 997) bytes[i] = static_cast<char>(~bytes[i]);
    folder.Write("op.mpg", bytes);
    Stage stage;
    TMediaPlayer player;
    std::vector<TMPNotifyValues> notes;
    try {
        OpenMovie(player, notes, "op.mpg");
    } catch (const EngineError&) {
        EXPECT_EQ(player.Mode(), mpNotReady);
        return;
    }
    player.SetDisplay(&stage);
    player.SetDisplayRect(0, 0, 160, 120);
    player.Play();
    PumpUntil(10000, [&] { return !notes.empty(); });
    EXPECT_EQ(notes, std::vector<TMPNotifyValues>{nvSuccessful});
}

}  // namespace
}  // namespace vesk::test
