// Music, CD tracks, sound effects and movies on the two media players: starting, stopping and
// looping them, and the movie's wait.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/mainwindow.h"
#include "platform/base/asciicase.h"
#include "platform/ui/image.h"
#include "platform/media/mediaplayer.h"
#include "shared/resolvepath.h"

namespace {

constexpr int kMovieCentred = 1234567;
constexpr size_t kMaxExtensionBytes = 9;
// The movie's wait sleeps this long between passes when nothing else is to be done.
constexpr uint32_t kMovieIdleMs = 5;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain signed decimal number read as far as it goes, saturated instead of overflowing.
int ReadPlainNumber(const char* p) {
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t n = 0;
    for (; IsDigit(*p); ++p) n = std::min<int64_t>(n * 10 + (*p - '0'), std::numeric_limits<int>::max());
    return static_cast<int>(negative ? -n : n);
}

// The name's extension from its last '.', the '.' included, at most nine bytes.
std::string ExtensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) return std::string();
    return std::string(dot, std::min(std::strlen(dot), kMaxExtensionBytes));
}

// Only the digits of a number (what "cd" and a saved CD track leave in bgm).
bool IsTrackNumberText(const char* text) {
    const char* p = SkipBlanks(text);
    return IsDigit(*p);
}

bool NamesCueImage(const char* name) {
    return vesk::HasExtension(name, ".cue");
}

}  // namespace

// ---- components ------------------------------------------------------------------------------

void TForm1::CreateMediaPlayers() {
    MediaPlayer1 = new TMediaPlayer(TMediaOutput::MusicStream);
    MediaPlayer2 = new TMediaPlayer(TMediaOutput::EffectChannel);
    MediaPlayer1->OnNotify = [this] { RunHandler([this] { MediaPlayer1Notify(); }); };
    MediaPlayer2->OnNotify = [this] { RunHandler([this] { MediaPlayer2Notify(); }); };
    Image2->OnOverlayClick = [this] { Panel_DISPLAYClick(); };
}

void TForm1::FreeMediaPlayers() {
    delete MediaPlayer1;
    delete MediaPlayer2;
    MediaPlayer1 = MediaPlayer2 = nullptr;
}

// Stops a playing player without a notification; closes it when it was playing (or, for a CD
// track, whenever it is stopped).
void TForm1::StopMediaPlayer(TMediaPlayer* player, bool closeWhenStopped) {
    const bool wasPlaying = player->Mode() == mpPlaying;
    if (wasPlaying) player->Stop();
    if ((wasPlaying || closeWhenStopped) && player->Mode() == mpStopped) player->Close();
}

// ---- playing ---------------------------------------------------------------------------------

void TForm1::PlayMusic(const char* name) {
    StopMediaPlayer(MediaPlayer1, false);
    ++MusicPlayNumber;
    bgm[0] = 0;
    if (!name || name[0] == 0) return;
    int x = kMovieCentred, y = kMovieCentred;
    const char* file = name;
    if (std::strchr(name, ',')) {
        x = ReadPlainNumber(name);
        const char* first = std::strchr(name, ',');
        y = ReadPlainNumber(first + 1);
        const char* second = std::strchr(first + 1, ',');
        if (!second) return;
        file = second + 1;
    }
    file = SkipBlanks(file);
    if (IsDigit(*file)) {
        PlayCdTrack(ReadPlainNumber(file));
        return;
    }
    PlayMusicFile(file, x, y);
}

void TForm1::PlayMusicFile(const char* name, int x, int y) {
    const std::string extension = ExtensionOf(name);
    const std::string path = vesk::ResolvePath(name);
    MediaPlayer1->DeviceType = dtAutoSelect;
    MediaPlayer1->FileName = path;
    MediaPlayer1->Open();
    StoreText(bgm, path.c_str());
    if (vesk::media::IsMovieExtension(extension)) {
        PlayMovie(x, y);
        return;
    }
    MediaPlayer1->Play();
}

// What bgm names, played again: a path as it stands (a comma or digit in it is part of the
// name, not a position or a track), or a CD track number.
void TForm1::ReplayMusic(const char* saved) {
    char copy[sizeof bgm];
    StoreText(copy, saved);
    if (copy[0] == 0) {
        PlayMusic("");
        return;
    }
    if (IsTrackNumberText(copy)) {
        PlayCdTrack(ReadPlainNumber(SkipBlanks(copy)));
        return;
    }
    StopMediaPlayer(MediaPlayer1, false);
    ++MusicPlayNumber;
    bgm[0] = 0;
    PlayMusicFile(copy, kMovieCentred, kMovieCentred);
}

void TForm1::PlayMovie(int x, int y) {
    const int width = MediaPlayer1->DisplayWidth();
    const int height = MediaPlayer1->DisplayHeight();
    const int left = x == kMovieCentred ? (ClientWidth() - width) / 2 : x;
    const int top = y == kMovieCentred ? (ClientHeight() - height) / 2 : y;
    Panel_DISPLAY->SetBounds(left, top, width, height);
    MediaPlayer1->SetDisplay(Image2);
    MediaPlayer1->SetDisplayRect(left, top, width, height);
    MediaPlayer1->Play();
    // The wait belongs to this play: music that a tick started meanwhile is not waited for, and
    // not stopped afterwards.
    const uint32_t mine = ++MusicPlayNumber;
    while (MusicPlayNumber == mine && MediaPlayer1->Mode() == mpPlaying) {
        Application->ProcessMessagesAndIdle(kMovieIdleMs);
        if (SkipKeyHeld() || Application->Terminated()) break;
    }
    if (MusicPlayNumber != mine) return;
    MediaPlayer1->Stop();
}

void TForm1::PlayCdTrack(int n) {
    StopMediaPlayer(MediaPlayer1, true);
    ++MusicPlayNumber;
    bgm[0] = 0;
    if (n == 0) return;
    // A drive is a device name; an image is a file of the game like any other.
    MediaPlayer1->FileName = NamesCueImage(CDDRIVE) ? vesk::ResolvePath(CDDRIVE) : std::string(CDDRIVE);
    MediaPlayer1->DeviceType = dtCDAudio;
    MediaPlayer1->Open();
    std::snprintf(bgm, sizeof bgm, "%d", n);
    const TMPModes mode = MediaPlayer1->Mode();
    if (mode == mpNotReady || mode == mpOpen) return;
    const uint32_t start = MediaPlayer1->TrackPosition(n);
    MediaPlayer1->SetStartPos(start);
    MediaPlayer1->SetEndPos(start + MediaPlayer1->TrackLength(n) - 1);
    MediaPlayer1->Play();
}

void TForm1::PlaySoundEffect(const char* name) {
    // A stop must not loop the old sound; the loop setting is back whatever happens here.
    struct KeepLoop {
        int& loop;
        int saved;
        ~KeepLoop() { loop = saved; }
    } keep{WAVLOOP, WAVLOOP};
    WAVLOOP = 0;
    StopMediaPlayer(MediaPlayer2, false);
    wav[0] = 0;
    if (!name || name[0] == 0) return;
    const std::string path = vesk::ResolvePath(name);
    StoreText(wav, path.c_str());
    MediaPlayer2->DeviceType = dtAutoSelect;
    MediaPlayer2->FileName = path;
    MediaPlayer2->Open();
    MediaPlayer2->Play();
}

void TForm1::StopMusic() { PlayMusic(""); }

void TForm1::PlayMusicOrTrack(const char* name) {
    const char* p = SkipBlanks(name);
    if (IsDigit(*p)) PlayCdTrack(ReadPlainNumber(p));
    else PlayMusic(name);
}

// ---- notifications and the movie's click -------------------------------------------------------

void TForm1::MediaPlayer1Notify() {
    if (BGMLOOP == 0 || MediaPlayer1->NotifyValue() != nvSuccessful || MediaPlayer1->Mode() == mpPlaying) return;
    ReplayMusic(bgm);
}

void TForm1::MediaPlayer2Notify() {
    if (WAVLOOP == 0 || MediaPlayer2->NotifyValue() != nvSuccessful || MediaPlayer2->Mode() == mpPlaying) return;
    char copy[sizeof wav];
    StoreText(copy, wav);
    PlaySoundEffect(copy);
}

void TForm1::Panel_DISPLAYClick() { MediaPlayer1->Stop(); }

// ---- what saved games read and restart ---------------------------------------------------------

bool TForm1::MusicPlayingNow() { return MediaPlayer1 && MediaPlayer1->Mode() == mpPlaying; }

bool TForm1::SoundEffectPlayingNow() const { return MediaPlayer2 && MediaPlayer2->Mode() == mpPlaying; }

// A medium that does not open raises its error, which ends the restore at that step.
void TForm1::RestartSavedMusic(const char* name) { ReplayMusic(name); }

void TForm1::RestartSavedSoundEffect(const char* name) {
    char copy[sizeof wav];
    StoreText(copy, name);
    PlaySoundEffect(copy);
}

void TForm1::EndMusicFadeForLoad() { ResetMusicVolume(); }
