// Any bytes parse without a crash; a file read to the end of its settings is written again from
// what was read, and that file parses back to the same game (as far as the writer records it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/savegame.h"

namespace {

namespace sg = vesk::savegame;

// The adv_mode value in which SameGame compares selectText.
constexpr int kSelectWait = 3;
// The waitIconKind value under which SameGame compares select_now and select_number.
constexpr int kChoiceIcon = 4;

// The last picture of each target is the one that stays drawn.
const sg::LoadedGame::Picture* LastPicture(const sg::LoadedGame& game, sg::PictureTarget target) {
    // Every match overwrites last, so the result is the final match, or null when the target has
    // no picture.
    const sg::LoadedGame::Picture* last = nullptr;
    for (const auto& p : game.pictures)
        if (p.target == target) last = &p;
    return last;
}

// For a null picture, present is left as SavedPicture's default.
sg::SavedPicture ToSaved(const sg::LoadedGame::Picture* p) {
    sg::SavedPicture saved;
    if (p) {
        saved.present = true;
        saved.jpeg = p->jpeg;
    }
    return saved;
}

// The writer's input that records what game holds.
sg::SaveContents Rebuilt(const sg::LoadedGame& g) {
    sg::SaveContents c;
    sg::SaveHeader& h = c.header;
    h.script = g.script;
    h.scene = g.scene;
    h.picture = g.picture;
    h.bgm = g.bgm;
    h.wav = g.wav;
    h.chara = g.chara;
    h.now = g.now;
    h.FRAME = g.FRAME;
    h.BGMLOOP = g.BGMLOOP;
    h.WAVLOOP = g.WAVLOOP;
    h.textcolor = g.textcolor.value;
    h.bgtextcolor = g.bgtextcolor.value;
    h.selectcolor = g.selectcolor.value;
    h.selectbackcolor = g.selectbackcolor.value;
    h.selecttextcolor = g.selecttextcolor.value;
    h.graphicpencolor = g.graphicpencolor.value;
    h.graphicbrushcolor = g.graphicbrushcolor.value;
    h.soundfadetime = g.soundfadetime.value;
    h.adv_mode = g.adv_mode;
    // Only whether wait_mode is nonzero is handed to the writer. SameGame therefore compares it as
    // a bool too.
    h.waitIcon = g.wait_mode != 0;
    h.skip_mode = g.skip_mode.value;
    h.message_exist = g.message_exist.value;
    h.select_x = g.select_x.value;
    h.select_y = g.select_y.value;
    h.waitIconKind = g.waitIconKind;
    h.select_now = g.select_now.value;
    h.select_number = g.select_number.value;
    c.screen = ToSaved(LastPicture(g, sg::ScreenPicture));
    c.buffer = ToSaved(LastPicture(g, sg::BufferPicture));
    c.message = ToSaved(LastPicture(g, sg::MessagePicture));
    c.selectText = g.selectText;
    // Back from 'name="value"' to the saved line name=value.
    for (const std::string& line : g.variableLines) {
        const size_t eq = line.find('=');
        // The loaded line has the form name="value". Skipping eq + 2 bytes drops the '=' and the
        // opening quote, and the length drops the closing quote. For example, a="12" has eq 1 and
        // gives substr(3, 2), "12", so the line becomes a=12.
        c.variableText += line.substr(0, eq) + "=" + line.substr(eq + 2, line.size() - eq - 3) + "\n";
    }
    return c;
}

bool SamePicture(const sg::LoadedGame& a, const sg::LoadedGame& b, sg::PictureTarget target) {
    const auto* pa = LastPicture(a, target);
    const auto* pb = LastPicture(b, target);
    // The pointers are equal across two games only when both are null. Otherwise both must hold a
    // picture with the same JPEG bytes.
    return pa == pb || (pa && pb && pa->jpeg == pb->jpeg);
}

// Equal in everything the writer records; fields it writes only in some states are compared in
// those states.
bool SameGame(const sg::LoadedGame& a, const sg::LoadedGame& b) {
    const bool waitIcon = a.wait_mode != 0;
    // The choice icon counts only while a wait icon is on.
    const bool choiceIcon = waitIcon && a.waitIconKind == kChoiceIcon;
    return a.script == b.script && a.scene == b.scene && a.picture == b.picture && a.bgm == b.bgm && a.wav == b.wav &&
           a.chara == b.chara && a.now == b.now && a.FRAME == b.FRAME && a.BGMLOOP == b.BGMLOOP &&
           a.WAVLOOP == b.WAVLOOP && a.textcolor.value == b.textcolor.value &&
           a.bgtextcolor.value == b.bgtextcolor.value && a.selectcolor.value == b.selectcolor.value &&
           a.selectbackcolor.value == b.selectbackcolor.value && a.selecttextcolor.value == b.selecttextcolor.value &&
           a.graphicpencolor.value == b.graphicpencolor.value &&
           a.graphicbrushcolor.value == b.graphicbrushcolor.value && a.soundfadetime.value == b.soundfadetime.value &&
           a.adv_mode == b.adv_mode && waitIcon == (b.wait_mode != 0) && a.skip_mode.value == b.skip_mode.value &&
           a.message_exist.value == b.message_exist.value && a.select_x.value == b.select_x.value &&
           a.select_y.value == b.select_y.value && (!waitIcon || a.waitIconKind == b.waitIconKind) &&
           (!choiceIcon ||
            (a.select_now.value == b.select_now.value && a.select_number.value == b.select_number.value)) &&
           (a.adv_mode != kSelectWait || a.selectText == b.selectText) && SamePicture(a, b, sg::ScreenPicture) &&
           SamePicture(a, b, sg::BufferPicture) && SamePicture(a, b, sg::MessagePicture) &&
           a.variableLines == b.variableLines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The letter bases are found from the letters of the input's first line.
    const vesk::LetterBases bases = vesk::FindSavedGameLetterBases(sg::FirstLineLetters(input));
    sg::LoadedGame game;
    size_t picturesSeen = 0;
    const sg::ParseResult result = sg::ParseSavedGame(input, bases, game, [&](const sg::LoadedGame& soFar) {
        // The callback runs once per picture read, and each call must see the picture list one
        // longer than the call before.
        if (soFar.pictures.size() != ++picturesSeen) std::abort();
    });
    // The number of callbacks must match the pictures kept in the end.
    if (picturesSeen != game.pictures.size()) std::abort();
    for (const sg::LoadedGame::Picture& p : game.pictures)
        if (p.jpeg.size() > size) std::abort();
    // Variables come only behind the end of the settings.
    if (result != sg::ParseResult::Ok) {
        if (!game.variableLines.empty()) std::abort();
        return 0;
    }

    // The writer encodes with the game's own bases, so the reparse below uses kOurLetterBases
    // rather than bases found in the file.
    const std::string rewritten = sg::BuildSavedGame(Rebuilt(game));
    sg::LoadedGame again;
    if (sg::ParseSavedGame(rewritten, vesk::kOurLetterBases, again) != sg::ParseResult::Ok) std::abort();
    // The reparsed game must equal the first in every field the writer records.
    if (!SameGame(game, again)) std::abort();
    return 0;
}
