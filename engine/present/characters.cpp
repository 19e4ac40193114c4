// Keyed and translucent pictures, and up to three characters with the pixels saved under them.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "shared/resolvepath.h"

using vesk::kStageHeight;
using vesk::kStageWidth;
using vesk::present::RectAt;

namespace vesk::present {

// Splits at most three names at commas, skipping blanks after a comma but not before the first
// name. "a, b,c,d" gives "a", "b", "c", and the fourth is dropped. An empty argument gives one
// empty name, and "a," gives "a" and "".
std::vector<std::string> SplitCharacterNames(const std::string& argument) {
    std::vector<std::string> names;
    size_t pos = 0;
    for (int n = 0; n < 3; ++n) {
        if (n > 0) {
            while (pos < argument.size() && (argument[pos] == ' ' || argument[pos] == '\t')) ++pos;
        }
        const size_t comma = argument.find(',', pos);
        names.push_back(argument.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return names;
}

// Centres spread n characters across the stage: for a width of 640, one sits at 320; two at 200
// and 440; three at 106, 320 and 533. Any other count leaves all three at zero, which
// ShowCharacters reads as no character.
void CharacterCentres(int n, int centres[3]) {
    centres[0] = centres[1] = centres[2] = 0;
    const int W = kStageWidth;
    switch (n) {
        case 1: centres[0] = W / 2; break;
        case 2:
            centres[0] = 5 * W / 16;
            centres[1] = 11 * W / 16;
            break;
        case 3:
            centres[0] = W / 6;
            centres[1] = W / 2;
            centres[2] = 5 * W / 6;
            break;
        default: break;
    }
}

}  // namespace vesk::present

void TForm1::DrawKeyedInto(int left, int top, int t, const TBitmap& picture) {
    // blended in place: what falls outside the back buffer is left out, as a copy through a work
    // bitmap would clip it (the canvas gives an empty back buffer its size first)
    vesk::present::KeyedBlendAt(*Image1->Canvas()->Owner(), left, top, picture, t);
    RepaintNow();
}

void TForm1::DrawKeyedPicture(int x, int y, int t, const char* name) {
    const bool centred = x == -1 && y == -1;
    // A transparency outside 0 to 100 draws as 0.
    if (t < 0 || t > 100) t = 0;
    TBitmap& picture = FreshPictureScratch();
    char path[512] = {};
    // A missing or unresolved file leaves the fresh scratch picture as it is.
    if (name && *name && ResolvePath(name, path)) ReadPictureFile(path, picture);
    // Only -1 in both coordinates centres the picture; one -1 is an ordinary position.
    if (centred) {
        x = CentredPosition(kStageWidth, picture.Width());
        y = CentredPosition(kStageHeight, picture.Height());
    }
    DrawKeyedInto(x, y, t, picture);
    TrimPictureScratch();
}

void TForm1::ShowCharacters(const char* argument) {
    // the argument may be chara itself (a saved game redraws from it)
    char names[512];
    // The names are copied first, since argument may be chara itself and storing into chara would
    // overwrite it.
    StoreText(names, argument ? argument : "");
    StoreText(chara, names);
    const int drawn = CharaCount;
    // Removed in reverse drawing order, so where characters overlap each saved background goes
    // back over the screen as it was when it was saved.
    if (drawn >= 1 && drawn <= 3)
        for (int slot = drawn - 1; slot >= 0; --slot) RemoveCharacter(CharaCenterX[slot], 0, CharaBackground[slot]);
    CharaCount = 0;
    // An empty argument or a bare line end clears the characters and draws none.
    if (names[0] == 0 || names[0] == '\r' || names[0] == '\n') return;
    const std::vector<std::string> list = vesk::present::SplitCharacterNames(names);
    vesk::present::CharacterCentres(static_cast<int>(list.size()), CharaCenterX);
    // Only slots with a centre are drawn, so a single name uses slot 0 alone.
    for (int slot = 0; slot < 3; ++slot)
        if (CharaCenterX[slot] > 0)
            DrawCharacter(CharaCenterX[slot], 0, CharaBackground[slot], list[static_cast<size_t>(slot)].c_str());
}

void TForm1::DrawCharacter(int cx, int bottomOffset, TBitmap* background, const char* name) {
    TBitmap& picture = FreshPictureScratch();
    char path[512] = {};
    if (name && *name && ResolvePath(name, path)) ReadPictureFile(path, picture);
    const int w = picture.Width(), h = picture.Height();
    // 64-bit so a far-off centre or a huge picture cannot overflow; the picture's bottom sits
    // bottomOffset above the stage's bottom.
    const int64_t left = static_cast<int64_t>(cx) - w / 2;
    const int64_t top = static_cast<int64_t>(kStageHeight) - bottomOffset - h;
    // Counted even when the picture failed to load, so each later RemoveCharacter has a draw to
    // pair with.
    ++CharaCount;
    if (background) {
        // The pixels under the character are saved before it is drawn; RemoveCharacter copies them
        // back.
        background->SetSize(w, h);
        background->Canvas()->CopyRect(Rect(0, 0, w, h), *Image1->Canvas(), RectAt(left, top, w, h));
    }
    DrawKeyedInto(static_cast<int>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                  static_cast<int>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)), 0, picture);
    TrimPictureScratch();
}

void TForm1::RemoveCharacter(int cx, int bottomOffset, TBitmap* background) {
    // A removal without a matching draw only resets the count to zero.
    --CharaCount;
    if (CharaCount < 0) {
        CharaCount = 0;
        return;
    }
    if (!background) return;
    // The saved background has the character's size, so the same centring gives back the same
    // rectangle.
    const int w = background->Width(), h = background->Height();
    const int64_t left = static_cast<int64_t>(cx) - w / 2;
    const int64_t top = static_cast<int64_t>(kStageHeight) - bottomOffset - h;
    Image1->Canvas()->CopyRect(RectAt(left, top, w, h), *background->Canvas(), Rect(0, 0, w, h));
    RepaintNow();
}
