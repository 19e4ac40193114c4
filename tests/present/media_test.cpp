// Music, CD tracks, sound effects, movies, master volume and fades through the engine's own
// operations, on the virtual clock and SDL's dummy driver, with media files made here.
#include <QCoreApplication>
#include <QKeyEvent>

#include <vector>

#include "engine/present/volume.h"
#include "media_fixtures.h"
#include "platform/ui/forms.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/moviewriter.h"
#include "platform/testsupport/widgets.h"
#include "present/pictures_fixture.h"

namespace vesk::test {
namespace {

using vesk::testsupport::Widget;

class MediaCommandTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        form->Timer1->SetEnabled(false);
        folder.Write("song.wav", MakeToneWav(1000));
        folder.Write("short.wav", MakeToneWav(200));
        folder.Write("bgm/haru.mid", MakeMidi(4));
        folder.Write("disc.cue", MakeCueSheet("disc.bin"));
        folder.Write("DISC.BIN", MakeCdBin());
        form->NormalVolume = 0;
        if (form->OpenMixer()) form->GetMasterVolume(form->NormalVolume);
    }
    void TearDown() override {
        form->ResetMusicVolume();
        form->StopMusic();
        form->PlaySoundEffect("");
        PicturesTest::TearDown();
    }
    void WriteMovie(const std::string& name, int frames) {
        std::vector<vesk::media::MovieColour> colours(static_cast<size_t>(frames), {40, 40, 200});
        ASSERT_TRUE(vesk::media::WriteColourMovie(folder / name, 320, 240, 25, colours, false));
    }
    void Load(const std::string& text) {
        EngineForm::Load(text);
        form->adv_mode = Ready;
    }
    // Lets time pass on the virtual clock with the messages processed, as the main loop would.
    void Pass(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 10) Application->ProcessMessagesAndIdle(10);
        Application->ProcessMessages();
    }
    TMPModes Music() const { return form->MediaPlayer1->Mode(); }
    TMPModes Effect() const { return form->MediaPlayer2->Mode(); }
    int Volume() {
        int percent = -1;
        form->GetMasterVolume(percent);
        return percent;
    }
};

TEST_F(MediaCommandTest, TheArgumentsOfBgm) {
    WriteMovie("op.mpg", 5);
    folder.Write("op.MPEG", folder.Read("op.mpg"));
    std::snprintf(form->CDDRIVE, sizeof form->CDDRIVE, "%s", "disc.cue");
    vesk::SetProgramFolder(folder.Path());
    struct Case {
        const char* arg;
        std::string bgm;
        TMPModes mode;
        int movieLeft, movieTop;  // -1: no movie
    };
    const Case cases[] = {
        {"song.wav", folder / "song.wav", mpPlaying, -1, -1},
        {"", "", mpNotReady, -1, -1},
        {"2", "2", mpPlaying, -1, -1},            // CD track 2 of the image
        {"0", "", mpNotReady, -1, -1},            // only stops
        {"12", "12", mpStopped, -1, -1},          // a track the disc lacks: the error, bgm keeps the number
        {"1,2song.wav", "", mpNotReady, -1, -1},  // one comma: nothing plays
        {"100,50,op.mpg", folder / "op.mpg", mpNotReady, 100, 50},
        {"op.mpg", folder / "op.mpg", mpNotReady, 160, 120},
        {"op.MPEG", folder / "op.MPEG", mpNotReady, 160, 120},
        {"bgm\\haru.mid", folder / "bgm\\haru.mid", mpPlaying, -1, -1},  // found case- and slash-blind
    };
    for (const Case& c : cases) {
        form->PlayMusic("song.wav");
        messages.clear();
        form->Panel_DISPLAY->SetBounds(-1, -1, 1, 1);
        RunHandler([&] { form->PlayMusic(c.arg); });
        EXPECT_EQ(std::string(form->bgm), c.bgm) << c.arg;
        if (c.movieLeft >= 0) {
            EXPECT_EQ(form->Panel_DISPLAY->Left(), c.movieLeft) << c.arg;
            EXPECT_EQ(form->Panel_DISPLAY->Top(), c.movieTop) << c.arg;
            EXPECT_EQ(form->Panel_DISPLAY->Width(), 320) << c.arg;
            EXPECT_FALSE(form->Image2->OverlayShown()) << c.arg;  // the movie has ended
            EXPECT_EQ(Music(), mpStopped) << c.arg;
        } else {
            EXPECT_EQ(Music() == mpPlaying, c.mode == mpPlaying) << c.arg;
        }
        EXPECT_EQ(messages.size(), std::string(c.arg) == "12" ? 1u : 0u) << c.arg;
    }
}

TEST_F(MediaCommandTest, AMovieIsDrawnInsideTheStageAndASkipKeyEndsIt) {
    WriteMovie("op.mpg", 100);
    std::vector<bool> shown;
    std::vector<TColor> centre;
    form->Timer1->OnTimer = [&] {
        shown.push_back(form->Image2->OverlayShown());
        centre.push_back(form->Image2->Overlay()->Canvas()->GetPixel(160, 120));
        if (shown.size() == 10) vesk::keys::SetKeyDown(VK_SPACE, true);
    };
    form->Timer1->SetEnabled(true);
    const uint32_t start = timeGetTime();
    form->PlayMusic("op.mpg");
    vesk::keys::SetKeyDown(VK_SPACE, false);
    form->Timer1->SetEnabled(false);
    EXPECT_LT(timeGetTime() - start, 1000u);  // a 4 s movie, ended by Space after 10 ticks
    ASSERT_GE(shown.size(), 10u);
    EXPECT_TRUE(shown[5]);
    const TColor c = centre[5];
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 40, 24);
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 200, 24);
    EXPECT_FALSE(form->Image2->OverlayShown());
    EXPECT_EQ(std::string(form->bgm), folder / "op.mpg");
    EXPECT_EQ(Music(), mpStopped);
}

// A Space tap the player gives while a movie plays reaches the window between two of the
// movie's key polls, pressed and released again before the next: it still ends the movie.
TEST_F(MediaCommandTest, ASpaceTapBetweenTwoPollsEndsAMovie) {
    WriteMovie("op.mpg", 100);
    int ticks = 0;
    form->Timer1->OnTimer = [&] {
        if (++ticks != 10) return;
        QCoreApplication::postEvent(Widget(form.get()), new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
        QCoreApplication::postEvent(Widget(form.get()),
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier));
    };
    form->Timer1->SetEnabled(true);
    const uint32_t start = timeGetTime();
    form->PlayMusic("op.mpg");
    form->Timer1->SetEnabled(false);
    EXPECT_GE(ticks, 10);
    EXPECT_LT(timeGetTime() - start, 1000u);  // a 4 s movie, ended by the tap after 10 ticks
    EXPECT_FALSE(form->Image2->OverlayShown());
    EXPECT_EQ(Music(), mpStopped);
}

// The movie's wait is its own: music that a tick starts meanwhile ends the wait and plays on.
TEST_F(MediaCommandTest, MusicStartedDuringAMovieEndsItsWaitAndPlaysOn) {
    WriteMovie("op.mpg", 100);
    int ticks = 0;
    form->Timer1->OnTimer = [&] {
        if (++ticks == 5) form->PlayMusic("song.wav");
    };
    form->Timer1->SetEnabled(true);
    const uint32_t start = timeGetTime();
    form->PlayMusic("op.mpg");
    form->Timer1->SetEnabled(false);
    EXPECT_LT(timeGetTime() - start, 1000u);
    EXPECT_EQ(Music(), mpPlaying);
    EXPECT_EQ(std::string(form->bgm), folder / "song.wav");
    EXPECT_FALSE(form->Image2->OverlayShown());
}

TEST_F(MediaCommandTest, LoopingReplaysAfterANaturalEndOnly) {
    folder.Write("a,b/12,x.wav", MakeToneWav(200));
    struct Case {
        const char* name;
        int loop;
    };
    for (const Case& c : {Case{"short.wav", 1}, Case{"a,b\\12,x.wav", 1}, Case{"short.wav", 0}}) {
        form->BGMLOOP = c.loop;
        form->PlayMusic("short.wav");
        if (std::string(c.name) != "short.wav") {
            form->ReplayMusic((folder / "a,b/12,x.wav").c_str());  // as a saved game restores it
        }
        const std::string path = form->bgm;
        Pass(650);  // three ends of a 200 ms sound
        EXPECT_EQ(Music() == mpPlaying, c.loop != 0) << c.name;
        EXPECT_EQ(std::string(form->bgm), path) << c.name;
    }
    // A new "bgm" stops the old music without restarting it.
    form->BGMLOOP = 1;
    form->PlayMusic("short.wav");
    form->PlayMusic("song.wav");
    Pass(300);
    EXPECT_EQ(std::string(form->bgm), folder / "song.wav");
    // An end that arrives after a new open is not taken for the new play's end.
    form->PlayMusic("short.wav");
    vesk::clock::Advance(300);
    form->PlayMusic("song.wav");
    Application->ProcessMessages();
    EXPECT_EQ(std::string(form->bgm), folder / "song.wav");
    EXPECT_EQ(Music(), mpPlaying);
}

TEST_F(MediaCommandTest, SoundEffectsLoopByWavloopAndAnEmptyWavStopsThem) {
    form->WAVLOOP = 1;
    form->PlaySoundEffect("short.wav");
    EXPECT_EQ(form->WAVLOOP, 1);
    Pass(450);
    EXPECT_EQ(Effect(), mpPlaying);
    EXPECT_EQ(std::string(form->wav), folder / "short.wav");
    form->PlaySoundEffect("");
    EXPECT_EQ(std::string(form->wav), "");
    EXPECT_NE(Effect(), mpPlaying);
    Pass(300);
    EXPECT_NE(Effect(), mpPlaying);
}

TEST_F(MediaCommandTest, CdTracksPlayFromTheImageAndNoDiscIsQuiet) {
    std::snprintf(form->CDDRIVE, sizeof form->CDDRIVE, "%s", "disc.cue");
    form->PlayCdTrack(3);
    EXPECT_EQ(Music(), mpPlaying);
    EXPECT_EQ(std::string(form->bgm), "3");
    Pass(590);
    EXPECT_EQ(Music(), mpPlaying);  // 45 sectors: 600 ms
    Pass(20);
    EXPECT_EQ(Music(), mpStopped);
    std::snprintf(form->CDDRIVE, sizeof form->CDDRIVE, "%s", "none.cue");
    form->PlayCdTrack(2);
    EXPECT_EQ(std::string(form->bgm), "2");
    EXPECT_EQ(Music(), mpNotReady);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MediaCommandTest, PercentRounding) {
    using vesk::present::ControlOfPercent;
    using vesk::present::PercentOfControl;
    struct Case {
        uint32_t value, min, max, percent;
    };
    const Case reads[] = {{32767, 0, 65535, 50}, {65535, 0, 65535, 100}, {0, 0, 65535, 0}, {327, 0, 65535, 0},
                          {328, 0, 65535, 1},    {5, 5, 5, 0},           {15, 10, 20, 50}, {14, 10, 20, 40}};
    for (const Case& c : reads) EXPECT_EQ(PercentOfControl(c.value, c.min, c.max), c.percent) << c.value;
    const Case writes[] = {{32767, 0, 65535, 50}, {65535, 0, 65535, 100}, {655, 0, 65535, 1}, {15, 10, 20, 50}};
    for (const Case& c : writes) EXPECT_EQ(ControlOfPercent(c.percent, c.min, c.max), c.value) << c.percent;
    for (int p = 0; p <= 100; ++p) {
        ASSERT_EQ(form->SetMasterVolume(p), 1);
        EXPECT_EQ(Volume(), p);
    }
    EXPECT_EQ(form->SetMasterVolume(150), 1);
    EXPECT_EQ(Volume(), 100);
}

TEST_F(MediaCommandTest, FadeStepsOnEveryTick) {
    struct Case {
        int normal, fadeTime, ticks, firstStep;
    };
    const Case cases[] = {
        {80, 2000, 40, 2}, {100, 2000, 50, 2}, {30, 2000, 30, 1}, {80, 40, 1, 80}, {100, 1000, 20, 5}, {7, 5000, 7, 1},
    };
    for (const Case& c : cases) {
        form->NormalVolume = c.normal;
        form->soundfadetime = c.fadeTime;
        form->StartMusicFade("song.wav", 0);
        EXPECT_EQ(Volume(), 0) << c.normal;
        EXPECT_EQ(Music(), mpPlaying);
        int ticks = 0;
        std::vector<int> volumes;
        while (form->MusicFadeCounter > 0 && ticks < 1000) {
            form->StepMusicFade();
            volumes.push_back(Volume());
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.normal << " " << c.fadeTime;
        EXPECT_EQ(volumes.front(), c.firstStep) << c.normal;
        EXPECT_EQ(volumes.back(), c.normal) << c.normal;

        // Out: the volume sinks, then the music stops, the volume comes back, the queued one starts.
        form->StartMusicFade("short.wav", 1);
        EXPECT_EQ(std::string(form->bgm), "short.wav");
        EXPECT_EQ(std::string(form->bgm), "short.wav");
        ticks = 0;
        while (form->MusicFadeCounter > 0 && ticks < 1000) {
            form->StepMusicFade();
            if (form->MusicFadeCounter > 0) EXPECT_EQ(Volume(), form->MusicFadeCounter);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.normal;
        EXPECT_EQ(Volume(), c.normal);
        EXPECT_EQ(std::string(form->bgm), folder / "short.wav");
        EXPECT_EQ(Music(), mpPlaying);
        EXPECT_EQ(std::string(form->QueuedMusic), "");
    }
}

TEST_F(MediaCommandTest, FadesWithoutNamesAndAMissingFadeInFile) {
    form->NormalVolume = 80;
    form->SetMasterVolume(20);
    form->StartMusicFade("", 0);  // only the volume
    EXPECT_EQ(Volume(), 80);
    EXPECT_EQ(form->MusicFadeCounter, 0);

    form->PlayMusic("song.wav");
    form->StartMusicFade("", 1);
    for (int i = 0; i < 40; ++i) form->StepMusicFade();
    EXPECT_EQ(Music(), mpNotReady);
    EXPECT_EQ(std::string(form->bgm), "");
    EXPECT_EQ(Volume(), 80);

    // A fade-in of music that does not open leaves the volume at 0 until the next reset.
    folder.Write("junk.mid", "random bytes with the name of MIDI music");
    for (const char* name : {"missing.mid", "junk.mid"}) {
        messages.clear();
        RunHandler([&] { form->StartMusicFade(name, 0); });
        EXPECT_EQ(messages.size(), 1u) << name;
        EXPECT_EQ(form->MusicFadeCounter, 0) << name;
        for (int i = 0; i < 60; ++i) form->StepMusicFade();
        EXPECT_EQ(Volume(), 0) << name;
        form->ResetMusicVolume();
        EXPECT_EQ(Volume(), 80) << name;
    }

    // With no volume to fade, a fade-out still stops the music and starts the queued one.
    form->NormalVolume = 0;
    form->PlayMusic("song.wav");
    form->StartMusicFade("short.wav", 1);
    EXPECT_EQ(std::string(form->bgm), folder / "short.wav");
    EXPECT_EQ(Music(), mpPlaying);

    // "wav" during a fade-in ends the fade at once.
    form->NormalVolume = 80;
    form->StartMusicFade("song.wav", 0);
    form->StepMusicFade();
    Load("[wav]short.wav\n");
    form->ExecuteScriptStep();
    EXPECT_EQ(form->MusicFadeCounter, 0);
    EXPECT_EQ(Volume(), 80);
}

TEST_F(MediaCommandTest, RowsPlayAndMusicReadsAsPlayingUntilItsEnd) {
    Load("[cd]2\n[set]m=MUSIC\n[bgm]short.wav\n[set]n=MUSIC\n");
    std::snprintf(form->CDDRIVE, sizeof form->CDDRIVE, "%s", "disc.cue");
    for (int i = 0; i < 3; ++i) {
        form->ExecuteScriptStep();
        EXPECT_EQ(form->adv_mode, Ready) << i;
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_STREQ(form->VariableValue("m"), "1");
    Pass(300);
    form->ExecuteScriptStep();
    EXPECT_STREQ(form->VariableValue("n"), "0");
}

// A medium the player cannot open abandons the step: the error box, the position on the failing
// line, the run state busy, so no later line runs until a "#MENU" jump.
TEST_F(MediaCommandTest, AMediumThatDoesNotOpenStopsTheScriptAtItsLine) {
    folder.Write("junk.mid", "random bytes with the name of MIDI music");
    folder.Write("junk.mpg", "no movie either");
    std::snprintf(form->CDDRIVE, sizeof form->CDDRIVE, "%s", "disc.cue");
    for (const char* row : {"[bgm] missing.mid", "[bgm]junk.mid", "[bgm]junk.mpg", "[bgm]10,20,missing.avi",
                            "[wav]nothing.wav", "[wav]junk.mid", "[cd]12", "[bgm]12", "[bgmfadein]missing.mid"}) {
        SCOPED_TRACE(row);
        const std::string first = "[set]before=1\n";
        Load("#MENU\n" + first + row + "\n[set]after=1\n");
        form->ScriptPos = 6 + first.size();
        messages.clear();
        for (int tick = 0; tick < 5; ++tick) RunHandler([&] { form->Timer1Timer(); });
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(form->adv_mode, Busy);
        EXPECT_EQ(form->ScriptPos, 6 + first.size());
        EXPECT_STREQ(form->VariableValue("after"), "");
        // A "#MENU" jump sets the script going again, from its label.
        StoreText(form->JumpRequest, "#MENU");
        RunHandler([&] { form->Timer1Timer(); });
        EXPECT_EQ(form->adv_mode, Ready);
        EXPECT_EQ(form->ScriptPos, 0u);
    }
}

// A movie that plays to its end while looping is on starts again, centred.
TEST_F(MediaCommandTest, AMovieLoopsCentred) {
    WriteMovie("op.mpg", 25);
    std::vector<std::pair<int, int>> shownAt;
    form->Timer1->OnTimer = [&] {
        if (!form->Image2->OverlayShown()) return;
        shownAt.emplace_back(form->Image2->OverlayLeft(), form->Image2->OverlayTop());
        if (shownAt.size() > 1 && shownAt.back() != shownAt.front()) form->BGMLOOP = 0;  // once again is enough
    };
    form->Timer1->SetEnabled(true);
    form->BGMLOOP = 1;
    form->PlayMusic("100,50,op.mpg");
    ASSERT_FALSE(shownAt.empty());
    EXPECT_EQ(shownAt.front(), std::make_pair(100, 50));
    for (int pass = 0; pass < 100 && form->BGMLOOP != 0; ++pass) Pass(10);
    form->Timer1->SetEnabled(false);
    EXPECT_EQ(shownAt.back(), std::make_pair(160, 120));
    EXPECT_EQ(std::string(form->bgm), folder / "op.mpg");
    // Ended by a skip key it does not loop.
    shownAt.clear();
    form->BGMLOOP = 1;
    form->Timer1->OnTimer = [&] { vesk::keys::SetKeyDown(VK_SPACE, form->Image2->OverlayShown()); };
    form->Timer1->SetEnabled(true);
    form->PlayMusic("op.mpg");
    vesk::keys::SetKeyDown(VK_SPACE, false);
    form->Timer1->OnTimer = [&] {
        if (form->Image2->OverlayShown()) shownAt.emplace_back(0, 0);
    };
    Pass(500);
    form->Timer1->SetEnabled(false);
    EXPECT_TRUE(shownAt.empty());
    form->BGMLOOP = 0;
}

TEST_F(MediaCommandTest, ASavedGameRestartsItsMusicAndSound) {
    folder.Write("game.zns", "#START\n[bgm]song.wav\n[wav]short.wav\n[text]\nhello\n");
    ASSERT_EQ(form->LoadScenario("game.zns"), 0);
    form->BGMLOOP = 1;
    form->PlayMusic("a,b,song.wav");  // placed like a movie: the saved name is the path alone
    form->PlaySoundEffect("short.wav");
    form->SaveGame("playing", Ready);
    form->StopMusic();
    form->PlaySoundEffect("");
    form->SaveGame("silent", Ready);

    ASSERT_TRUE(form->LoadGame("playing.znd", 0));
    EXPECT_EQ(Music(), mpPlaying);
    EXPECT_EQ(Effect(), mpPlaying);
    EXPECT_EQ(std::string(form->bgm), folder / "song.wav");
    EXPECT_EQ(std::string(form->wav), folder / "short.wav");
    EXPECT_EQ(form->BGMLOOP, 1);
    Pass(1200);
    EXPECT_EQ(Music(), mpPlaying);  // looped after its end

    ASSERT_TRUE(form->LoadGame("silent.znd", 0));
    EXPECT_EQ(std::string(form->bgm), "");
    EXPECT_EQ(std::string(form->wav), "");

    // Music that has gone since: its error ends the load at the music step, after the position
    // was restored and before the sound, the loop settings and the run state.
    folder.Write("gone.wav", MakeToneWav(1000));
    form->ScriptPos = 7;
    form->PlayMusic("gone.wav");
    form->PlaySoundEffect("short.wav");
    form->BGMLOOP = 1;
    form->SaveGame("gone", TextWait);
    form->PlaySoundEffect("");
    form->BGMLOOP = 0;
    form->ScriptPos = 0;
    form->adv_mode = Busy;
    std::remove((folder / "gone.wav").c_str());
    messages.clear();
    RunHandler([&] { form->LoadGame("gone.znd", 0); });
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(form->ScriptPos, 7u);
    EXPECT_NE(Effect(), mpPlaying);
    EXPECT_EQ(form->BGMLOOP, 0);
    EXPECT_EQ(form->adv_mode, Busy);
}

class ClosingSoundTest : public MediaCommandTest {
protected:
    void SetUp() override {
        MediaCommandTest::SetUp();
        form->OnClose = [this] { ++closed; };
        vesk::present::SetFadeFrameObserver([this](uint32_t) {
            fadeTimes.push_back(timeGetTime() - start);
            vesk::clock::Advance(100);
        });
    }
    void TearDown() override {
        form->OnClose = nullptr;
        MediaCommandTest::TearDown();
    }
    uint32_t RunEnding(const char* sound) {
        std::snprintf(form->EndingSound, sizeof form->EndingSound, "%s", sound);
        fadeTimes.clear();
        start = timeGetTime();
        form->RunEnding();
        return timeGetTime() - start;
    }
    int closed = 0;
    uint32_t start = 0;
    std::vector<uint32_t> fadeTimes;
};

TEST_F(ClosingSoundTest, TheFadeToWhiteEndsWithTheSound) {
    folder.Write("se/long.wav", MakeToneWav(10000));
    folder.Write("se/three.wav", MakeToneWav(3000));
    folder.Write("se/tiny.wav", MakeToneWav(1500));
    struct Case {
        const char* sound;
        uint32_t secondFadeFrom;  // 0: no second fade
        uint32_t endFrom, endTo;
    };
    const Case cases[] = {
        {"se\\long.wav", 8000, 10000, 10200}, {"se\\three.wav", 2100, 4100, 4300},
        {"se\\tiny.wav", 0, 2100, 2100},  // shorter than the fade: none to white, it has ended
        {"se\\none.wav", 0, 2100, 2100},
    };
    for (const Case& c : cases) {
        const uint32_t took = RunEnding(c.sound);
        EXPECT_GE(took, c.endFrom) << c.sound;
        EXPECT_LE(took, c.endTo) << c.sound;
        ASSERT_FALSE(fadeTimes.empty());
        EXPECT_LT(fadeTimes.front(), 200u) << c.sound;
        uint32_t second = 0;  // the first frame of the fade to white, behind the fade-in
        for (uint32_t t : fadeTimes)
            if (t >= 2100 && second == 0) second = t;
        if (c.secondFadeFrom == 0) {
            EXPECT_EQ(second, 0u) << c.sound;
        } else {
            EXPECT_GE(second, c.secondFadeFrom) << c.sound;
            EXPECT_LE(second, c.secondFadeFrom + 200) << c.sound;
        }
    }
    QCoreApplication::processEvents();
    EXPECT_GE(closed, 1);
}

// A closing sound that is there but cannot be played shows its error and ends the sequence:
// nothing more is faded, and the program goes on.
TEST_F(ClosingSoundTest, AClosingSoundThatDoesNotPlayEndsTheSequenceAtItsError) {
    folder.Write("se/junk.wav", "no sound");
    folder.Write("se/junk.mid", "random bytes with the name of MIDI music");
    for (const char* sound : {"se\\junk.wav", "se\\junk.mid"}) {
        SCOPED_TRACE(sound);
        messages.clear();
        closed = 0;
        RunHandler([&] { RunEnding(sound); });
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(fadeTimes.empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(closed, 0);
    }
}

TEST_F(ClosingSoundTest, AnEffectThatStillPlaysIsWaitedForAtMostItsLengthAndTwoSeconds) {
    folder.Write("se/effect.wav", MakeToneWav(5000));
    form->PlaySoundEffect("se\\effect.wav");
    const uint32_t took = RunEnding("se\\none.wav");
    EXPECT_GE(took, 5000u - 100);
    EXPECT_LE(took, 5100u);
}

}  // namespace
}  // namespace vesk::test
