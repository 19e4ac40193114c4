// Keyed and translucent pictures, and up to three characters with the pixels saved under them.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "shared/resolvepath.h"

using vesk::present::kAreaHeight;
using vesk::present::kAreaWidth;
using vesk::present::RectAt;

namespace vesk::present {

namespace {

// 1 for each of the first n pixels of the row that has the key colour, else 0; written from
// mask[1] on, so that mask[0] and mask[n + 1] can stand for the pixels beyond the row's ends.
void MarkKeyPixels(const uint8_t* row, int n, const uint8_t key[3], uint8_t* mask) {
    for (int c = 0; c < n; ++c)
        mask[c + 1] = static_cast<uint8_t>((row[3 * c] == key[0]) & (row[3 * c + 1] == key[1]) &
                                           (row[3 * c + 2] == key[2]));
}

// edge[c] is 1 when pixel c has a key-coloured pixel above, below, left or right of it; the
// three masks are those of MarkKeyPixels, with 0 beyond the picture.
void MarkEdgePixels(const uint8_t* above, const uint8_t* row, const uint8_t* below, int n, uint8_t* edge) {
    for (int c = 0; c < n; ++c) edge[c] = above[c + 1] | below[c + 1] | row[c] | row[c + 2];
}

inline uint8_t Burn(int background, int foreground) {
    const int v = background + foreground - 255;
    return static_cast<uint8_t>(v < 0 ? 0 : v);
}

// One row of n pixels: key pixels keep the background, the others take the picture (mixed with
// the background by t first when t > 0), burnt in where they are edge pixels. Branch-free, so the
// compiler runs it many lanes wide; t is a template argument so the opaque case has no division.
template <bool kTranslucent>
void BlendKeyedRow(uint8_t* out, const uint8_t* picture, const uint8_t* key, const uint8_t* edge, int n, int t) {
    for (int c = 0; c < n; ++c) {
        for (int ch = 0; ch < 3; ++ch) {
            const int b = out[3 * c + ch], p = picture[3 * c + ch];
            const int f = kTranslucent ? (t * b + (100 - t) * p) / 100 : p;
            const int v = edge[c] ? Burn(b, f) : f;
            out[3 * c + ch] = static_cast<uint8_t>(key[c] ? b : v);
        }
    }
}

}  // namespace

void KeyedBlendAt(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t) {
    const int pw = picture.Width(), ph = picture.Height();
    if (pw <= 0 || ph <= 0) return;
    if (t < 0 || t > 100) t = 0;
    // the picture's columns [c0, c1) and rows [r0, r1) that land inside the target
    const int c0 = static_cast<int>(std::clamp<int64_t>(-left, 0, pw));
    const int c1 = static_cast<int>(std::clamp<int64_t>(target.Width() - left, c0, pw));
    const int r0 = static_cast<int>(std::clamp<int64_t>(-top, 0, ph));
    const int r1 = static_cast<int>(std::clamp<int64_t>(target.Height() - top, r0, ph));
    if (c0 >= c1 || r0 >= r1) return;
    const uint8_t* origin = picture.ScanLine(0);
    const uint8_t key[3] = {origin[0], origin[1], origin[2]};
    // key masks of the rows above, at and below the current one, and the edge mask of the row
    const size_t maskBytes = static_cast<size_t>(pw) + 2;
    std::vector<uint8_t> masks(maskBytes * 4, 0);
    uint8_t* none = masks.data();
    uint8_t* above = none + maskBytes;
    uint8_t* row = above + maskBytes;
    uint8_t* below = row + maskBytes;
    std::vector<uint8_t> edge(static_cast<size_t>(pw));
    if (r0 > 0) MarkKeyPixels(picture.ScanLine(r0 - 1), pw, key, above);
    MarkKeyPixels(picture.ScanLine(r0), pw, key, row);
    const int n = c1 - c0;
    for (int r = r0; r < r1; ++r) {
        const bool hasBelow = r + 1 < ph;
        if (hasBelow) MarkKeyPixels(picture.ScanLine(r + 1), pw, key, below);
        MarkEdgePixels(r > 0 ? above : none, row, hasBelow ? below : none, pw, edge.data());
        uint8_t* out = target.ScanLine(static_cast<int>(top + r)) + (left + c0) * 3;
        const uint8_t* p = picture.ScanLine(r) + static_cast<size_t>(c0) * 3;
        if (t > 0) BlendKeyedRow<true>(out, p, row + 1 + c0, edge.data() + c0, n, t);
        else BlendKeyedRow<false>(out, p, row + 1 + c0, edge.data() + c0, n, t);
        std::swap(above, row);
        std::swap(row, below);
    }
}

void KeyedBlend(TBitmap& work, const TBitmap& picture, int t) { KeyedBlendAt(work, 0, 0, picture, t); }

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

void CharacterCentres(int n, int centres[3]) {
    centres[0] = centres[1] = centres[2] = 0;
    const int W = kAreaWidth;
    switch (n) {
        case 1:
            centres[0] = W / 2;
            break;
        case 2:
            centres[0] = 5 * W / 16;
            centres[1] = 11 * W / 16;
            break;
        case 3:
            centres[0] = W / 6;
            centres[1] = W / 2;
            centres[2] = 5 * W / 6;
            break;
        default:
            break;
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
    if (t < 0 || t > 100) t = 0;
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    char path[512] = {};
    if (name && *name && ResolvePath(name, path)) ReadPictureFile(path, picture);
    if (centred) {
        x = CentredPosition(kAreaWidth, picture.Width());
        y = CentredPosition(kAreaHeight, picture.Height());
    }
    DrawKeyedInto(x, y, t, picture);
}

void TForm1::ShowCharacters(const char* argument) {
    // the argument may be chara itself (a saved game redraws from it)
    char names[512];
    StoreText(names, argument ? argument : "");
    StoreText(chara, names);
    const int drawn = CharaCount;
    if (drawn >= 1 && drawn <= 3)
        for (int slot = drawn - 1; slot >= 0; --slot) RemoveCharacter(CharaCenterX[slot], 0, CharaBackground[slot]);
    CharaCount = 0;
    if (names[0] == 0 || names[0] == '\r' || names[0] == '\n') return;
    const std::vector<std::string> list = vesk::present::SplitCharacterNames(names);
    vesk::present::CharacterCentres(static_cast<int>(list.size()), CharaCenterX);
    for (int slot = 0; slot < 3; ++slot)
        if (CharaCenterX[slot] > 0)
            DrawCharacter(CharaCenterX[slot], 0, CharaBackground[slot], list[static_cast<size_t>(slot)].c_str());
}

void TForm1::DrawCharacter(int cx, int bottomOffset, TBitmap* background, const char* name) {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    char path[512] = {};
    if (name && *name && ResolvePath(name, path)) ReadPictureFile(path, picture);
    const int w = picture.Width(), h = picture.Height();
    const int64_t left = static_cast<int64_t>(cx) - w / 2;
    const int64_t top = static_cast<int64_t>(kAreaHeight) - bottomOffset - h;
    ++CharaCount;
    if (background) {
        background->SetSize(w, h);
        background->Canvas()->CopyRect(Rect(0, 0, w, h), *Image1->Canvas(), RectAt(left, top, w, h));
    }
    DrawKeyedInto(static_cast<int>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                  static_cast<int>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)), 0, picture);
}

void TForm1::RemoveCharacter(int cx, int bottomOffset, TBitmap* background) {
    --CharaCount;
    if (CharaCount < 0) {
        CharaCount = 0;
        return;
    }
    if (!background) return;
    const int w = background->Width(), h = background->Height();
    const int64_t left = static_cast<int64_t>(cx) - w / 2;
    const int64_t top = static_cast<int64_t>(kAreaHeight) - bottomOffset - h;
    Image1->Canvas()->CopyRect(RectAt(left, top, w, h), *background->Canvas(), Rect(0, 0, w, h));
    RepaintNow();
}
