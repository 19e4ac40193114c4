// Saving and restoring games: TForm1::SaveGame writes the current state, TForm1::LoadGame puts
// the engine into the state a file records, key by key as the file is read.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/mainwindow.h"
#include "engine/core/savegame.h"
#include "engine/core/scenariotext.h"
#include "platform/base/atomicfile.h"
#include "platform/base/files.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/picture/jpeg.h"
#include "shared/resolvepath.h"

namespace sg = vesk::savegame;

namespace {

constexpr size_t kMaxSavedGamePath = 511;

sg::SavedPicture Snapshot(const TBitmap* bitmap) {
    sg::SavedPicture picture;
    try {
        // encoded straight from the bitmap: a picture object would copy its pixels first
        const std::vector<uint8_t> bytes =
            bitmap ? vesk::jpeg::Encode(*bitmap, TJPEGImage().CompressionQuality) : std::vector<uint8_t>();
        picture.jpeg.assign(bytes.begin(), bytes.end());
        picture.present = true;
    } catch (const std::bad_alloc&) {
        // Left out of the file; a load then keeps that picture as it was.
        picture = sg::SavedPicture();
    }
    return picture;
}

// The engine fields that a saved game records under their number keys and restores as they
// stand; the keys themselves come from the format's table.
struct NumberField {
    int sg::SaveHeader::*saved;
    int TForm1::*field;
};
const NumberField kNumberFields[] = {
    {&sg::SaveHeader::textcolor, &TForm1::textcolor},
    {&sg::SaveHeader::bgtextcolor, &TForm1::bgtextcolor},
    {&sg::SaveHeader::selectcolor, &TForm1::selectcolor},
    {&sg::SaveHeader::selectbackcolor, &TForm1::selectbackcolor},
    {&sg::SaveHeader::selecttextcolor, &TForm1::selecttextcolor},
    {&sg::SaveHeader::graphicpencolor, &TForm1::graphicpencolor},
    {&sg::SaveHeader::graphicbrushcolor, &TForm1::graphicbrushcolor},
    {&sg::SaveHeader::soundfadetime, &TForm1::soundfadetime},
    {&sg::SaveHeader::skip_mode, &TForm1::skip_mode},
    {&sg::SaveHeader::message_exist, &TForm1::message_exist},
    {&sg::SaveHeader::select_x, &TForm1::select_x},
    {&sg::SaveHeader::select_y, &TForm1::select_y},
    {&sg::SaveHeader::select_now, &TForm1::select_now},
    {&sg::SaveHeader::select_number, &TForm1::select_number},
};

int TForm1::*EngineFieldOf(int sg::SaveHeader::*saved) {
    for (const NumberField& f : kNumberFields)
        if (f.saved == saved) return f.field;
    return nullptr;
}

}  // namespace

int TForm1::WaitIconKindOf(const TBitmap* icon) const {
    if (!icon) return WaitIconNoneKind;
    if (icon == WaitIconMouse) return WaitIconMouseKind;
    if (icon == WaitIconEnd) return WaitIconEndKind;
    if (icon == WaitIconNext) return WaitIconNextKind;
    if (icon == WaitIconSelect) return WaitIconSelectKind;
    return WaitIconNoneKind;
}

TBitmap* TForm1::WaitIconOfKind(int kind) const {
    switch (kind) {
        case WaitIconMouseKind: return WaitIconMouse;
        case WaitIconEndKind: return WaitIconEnd;
        case WaitIconNextKind: return WaitIconNext;
        case WaitIconSelectKind: return WaitIconSelect;
        default: return wait_bmp;
    }
}

size_t TForm1::SavedResumeOffset() const {
    if (ScriptBuffer.empty() || ScriptPos == kNoPosition) return 0;
    const size_t length = std::strlen(ScriptBuffer.data());
    return sg::ResumeOffset(ScriptBuffer.data(), length, ScriptPos);
}

const char* TForm1::MatchSaveKey(const char* key, const char* line) {
    const size_t n = std::strlen(key);
    return std::strncmp(line, key, n) == 0 ? line + n : nullptr;
}

void TForm1::SaveGame(const char* name, int runState) {
    sg::SaveContents contents;
    sg::SaveHeader& h = contents.header;
    h.script = script;
    h.scene = scene;
    h.now = static_cast<int>(SavedResumeOffset());
    h.picture = picture;
    h.bgm = MusicPlayingNow() ? bgm : "";
    h.wav = SoundEffectPlayingNow() ? wav : "";
    h.chara = chara;
    h.FRAME = FRAME;
    h.BGMLOOP = BGMLOOP;
    h.WAVLOOP = WAVLOOP;
    for (const NumberField& f : kNumberFields) h.*f.saved = this->*f.field;
    h.adv_mode = runState;
    if (wait_mode == WaitIconDueToHide) {
        // The icon is off the screen for the snapshot; the next blink brings it back.
        Image2->Canvas()->Draw(WaitIconX, WaitIconY, *WaitIconBackground);
        wait_mode = WaitIconDueToShow;
    }
    h.waitIcon = wait_mode != WaitIconOff;
    h.waitIconKind = WaitIconKindOf(wait_bmp);

    // The snapshots show neither the frame, the characters nor a highlighted choice.
    const int frameWas = FRAME;
    if (frameWas == 1) RemoveFrame();
    char charaCopy[512];
    StoreText(charaCopy, chara);
    ShowCharacters("");
    if (runState == SelectWait) DrawSelectionList(0);
    contents.buffer = Snapshot(Image1->Picture());
    contents.screen = Snapshot(Image2->Picture());
    ShowCharacters(charaCopy);
    if (frameWas == 1) DrawFrame();
    if (runState == SelectWait) DrawSelectionList(select_now);
    contents.message = Snapshot(bMESSAAGE_BAK);

    if (runState == SelectWait) contents.selectText = select_text;
    for (const VariableSlot& slot : VariableTable) {
        if (slot.name[0] == 0) continue;
        contents.variableText += slot.name;
        contents.variableText += '=';
        contents.variableText += slot.value;
        contents.variableText += '\n';
    }

    // A path that does not fit would name another file: nothing is saved.
    const std::string path = sg::WithSavedGameExtension(vesk::ResolvePath(name ? name : ""));
    if (path.size() > kMaxSavedGamePath) return;
    // Written beside the target and renamed into place: a failed save leaves the old file whole.
    vesk::AtomicFileWriter file(path);
    sg::WriteSavedGame(contents, [&](std::string_view piece) { file.Write(piece); });
    file.Commit();
}

bool TForm1::LoadGame(const char* name, int pass) {
    if (DownloadInProgress) return false;
    std::string bytes;
    const std::string path = vesk::ResolvePath(name ? name : "");
    if (!vesk::ReadWholeFile(path, bytes, sg::kMaxSavedGameBytes)) return false;

    const vesk::LetterBases ourBases = LetterPairBases;
    UseSavedGameLetterBases(std::string(sg::FirstLineLetters(bytes)).c_str());
    const vesk::LetterBases fileBases = LetterPairBases;
    LetterPairBases = ourBases;

    HideWaitIcon();
    ResetGameState();
    BumpGeneration();
    // Keys act as they are read: a damaged picture ends the load with its error, and what was
    // read before it stays.
    sg::LoadedGame game;
    sg::ParseSavedGame(bytes, fileBases, game, [this](const sg::LoadedGame& soFar) {
        TakeSavedFields(soFar);
        DrawSavedPicture(soFar.pictures.back().target, soFar.pictures.back().jpeg);
    });
    TakeSavedFields(game);
    for (const std::string& line : game.variableLines) AssignVariable(line.c_str());

    if (pass == 0 && (ScriptBuffer.empty() || !vesk::IsSameScenario(script, game.script))) {
        char savedScript[256];
        StoreText(savedScript, game.script.c_str());
        LoadScenario(savedScript);
        // A failure status of the scenario's server has ended the game.
        if (EndingRequested) return true;
        return LoadGame(name, 1);
    }
    // Without a scenario there is nothing to resume.
    if (ScriptBuffer.empty()) return false;
    ResumeSavedGame(game);
    return true;
}

// The fields that act at once, as far as the file has been read; a later value of a key wins.
void TForm1::TakeSavedFields(const vesk::savegame::LoadedGame& game) {
    if (game.hasScene) StoreText(scene, game.scene.c_str());
    if (game.hasPicture) StoreText(picture, game.picture.c_str());
    if (game.hasBgm) StoreText(bgm, game.bgm.c_str());
    if (game.hasWav) StoreText(wav, game.wav.c_str());
    if (game.hasChara) StoreText(chara, game.chara.c_str());
    for (size_t i = 0; i < sg::kHeaderKeyCount; ++i) {
        const sg::HeaderKeyRow& row = sg::kHeaderKeys[i];
        if (row.kind != sg::HeaderKeyRow::Number) continue;
        const sg::LoadedGame::Number& n = game.*row.loadedNumber;
        if (int TForm1::*field = EngineFieldOf(row.savedNumber); field && n.set) this->*field = n.value;
    }
    if (game.waitIconKind != 0) wait_bmp = WaitIconOfKind(game.waitIconKind);
    if (game.hasSelectText) StoreText(select_text, game.selectText.c_str());
}

// Damaged bytes raise the picture class's error ("JPEG エラー #n").
void TForm1::DrawSavedPicture(int target, const std::string& jpeg) {
    if (jpeg.empty()) return;
    TJPEGImage image;
    image.LoadFromBytes(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
    const TBitmap& bitmap = image.Bitmap();
    switch (target) {
        case sg::ScreenPicture: Image2->Canvas()->Draw(0, 0, bitmap); break;
        case sg::BufferPicture: Image1->Canvas()->Draw(0, 0, bitmap); break;
        case sg::MessagePicture:
            // Before the first message since start-up the bitmap has no size: it takes the
            // picture's, so closing the restored message puts the right pixels back.
            if (bMESSAAGE_BAK->Empty()) bMESSAAGE_BAK->SetSize(bitmap.Width(), bitmap.Height());
            bMESSAAGE_BAK->Canvas()->Draw(0, 0, bitmap);
            break;
    }
}

// The values held back until the whole file was read.
void TForm1::ResumeSavedGame(const vesk::savegame::LoadedGame& game) {
    // An offset beyond the scenario text (the scenario changed since the save) resumes at its start.
    const size_t length = std::strlen(ScriptBuffer.data());
    const size_t offset = game.now >= 0 ? static_cast<size_t>(game.now) : 0;
    ScriptPos = offset <= length ? offset : 0;
    EndMusicFadeForLoad();
    if (bgm[0] != 0) RestartSavedMusic(bgm);
    if (wav[0] != 0) RestartSavedSoundEffect(wav);
    CharaCount = 0;
    if (chara[0] != 0) ShowCharacters(chara);
    if (game.FRAME != 0) DrawFrame();
    if (game.wait_mode != WaitIconOff) ShowWaitIcon();
    BGMLOOP = game.BGMLOOP;
    WAVLOOP = game.WAVLOOP;
    adv_mode = game.adv_mode;
    if (adv_mode == SelectWait) DrawSelectionList(select_now);
    Image1->Invalidate();
    Image2->Invalidate();
}
