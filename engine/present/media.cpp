// Music, sound effects and movies as the engine sees them.
#include "engine/core/mainwindow.h"
#include "platform/mediaplayer.h"

// No music player is wired up yet, so no music counts as playing.
bool TForm1::MusicPlayingNow() { return false; }

bool TForm1::SoundEffectPlayingNow() const { return MediaPlayer2 && MediaPlayer2->Mode() == mpPlaying; }

// The media players are not wired to saved games yet: the names are restored, the sound is not.
void TForm1::RestartSavedMusic(const char* /*name*/) {}
void TForm1::RestartSavedSoundEffect(const char* /*name*/) {}
void TForm1::EndMusicFadeForLoad() {}
