// The media player driven as the programs drive it: open, play, stop and close, one music stream
// at a time, and files that do not open.
#include <gtest/gtest.h>

#include "media_fixtures.h"
#include "platform/ui/forms.h"
#include "platform/media/mediaplayer.h"
#include "platform/tempfolder.h"

namespace vesk::test {
namespace {

class MediaPlayerTest : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(MediaPlayerTest, OpenPlayStopClose) {
    folder.Write("Tone.wav", MakeToneWav(2000));
    TMediaPlayer player;
    EXPECT_EQ(player.Mode(), mpNotReady);
    player.FileName = folder / "tone.WAV";  // found without regard to case
    player.Open();
    EXPECT_EQ(player.Mode(), mpStopped);
    EXPECT_FALSE(vesk::media::AudioDriverName().empty());
    player.Play();
    EXPECT_EQ(player.Mode(), mpPlaying);
    player.Stop();
    EXPECT_EQ(player.Mode(), mpStopped);
    player.Play();
    EXPECT_EQ(player.Mode(), mpPlaying);
    player.Close();
    EXPECT_EQ(player.Mode(), mpNotReady);
    EXPECT_THROW(player.Play(), EngineError);
}

TEST_F(MediaPlayerTest, OnePlayerAtATimeOnTheMusicStream) {
    folder.Write("a.wav", MakeToneWav(2000));
    TMediaPlayer first, second;
    first.FileName = second.FileName = folder / "a.wav";
    first.Open();
    second.Open();
    first.Play();
    second.Play();
    EXPECT_EQ(first.Mode(), mpStopped);
    EXPECT_EQ(second.Mode(), mpPlaying);
    first.Stop();  // not its sound: the other one plays on
    EXPECT_EQ(second.Mode(), mpPlaying);
}

TEST_F(MediaPlayerTest, FilesThatDoNotOpenRaise) {
    folder.Write("junk.wav", "not a sound at all, just text");
    folder.MakeFolder("dir.wav");
    for (const char* name : {"missing.wav", "junk.wav", "dir.wav"}) {
        TMediaPlayer player;
        player.FileName = folder / name;
        EXPECT_THROW(player.Open(), EngineError) << name;
        EXPECT_EQ(player.Mode(), mpNotReady) << name;
    }
}

}  // namespace
}  // namespace vesk::test
