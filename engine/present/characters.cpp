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

// The keyed blend works on bytes, so that each pass is a plain loop over a row that the compiler
// runs sixteen or more lanes wide. A byte mask is 0xFF or 0 for each of the row's 3 x n bytes,
// the same for the three bytes of a pixel; mask rows carry three zero bytes before and after.
constexpr int kPad = 3;

struct KeyedRows {
    KeyedRows(const uint8_t key[3], int pixels)
        : n(pixels * 3), width(static_cast<size_t>(n) + 2 * kPad), keyPattern(static_cast<size_t>(n)),
          equal(width, 0), whole(width, 0), firstByte(static_cast<size_t>(n)), middleByte(static_cast<size_t>(n)),
          lastByte(static_cast<size_t>(n)), masks(width * 4, 0), edge(static_cast<size_t>(n)) {
        for (int i = 0; i < n; ++i) {
            const size_t at = static_cast<size_t>(i);
            keyPattern[at] = key[i % 3];
            firstByte[at] = i % 3 == 0 ? 0xFF : 0;
            middleByte[at] = i % 3 == 1 ? 0xFF : 0;
            lastByte[at] = i % 3 == 2 ? 0xFF : 0;
        }
        none = masks.data();
        above = none + width;
        row = above + width;
        below = row + width;
    }
    // Marks in mask the pixels of the picture row that have the key colour.
    void MarkKeyPixels(const uint8_t* pictureRow, uint8_t* mask) {
        uint8_t* e = equal.data() + kPad;
        const uint8_t* k = keyPattern.data();
        for (int i = 0; i < n; ++i) e[i] = pictureRow[i] == k[i] ? 0xFF : 0;
        // all[i] = e[i - 1] & e[i] & e[i + 1] covers a whole pixel at its middle byte; each byte
        // takes that of its pixel's middle byte, chosen by the periodic selectors
        uint8_t* __restrict all = whole.data() + kPad;
        const uint8_t* __restrict equalBytes = e;
        for (int i = 0; i < n; ++i) all[i] = equalBytes[i - 1] & equalBytes[i] & equalBytes[i + 1];
        uint8_t* __restrict m = mask + kPad;
        const uint8_t *first = firstByte.data(), *middle = middleByte.data(), *last = lastByte.data();
        for (int i = 0; i < n; ++i) m[i] = (first[i] & all[i + 1]) | (middle[i] & all[i]) | (last[i] & all[i - 1]);
    }
    // edge: the pixel has a key-coloured pixel above, below, left or right of it.
    void MarkEdgePixels(bool hasAbove, bool hasBelow) {
        const uint8_t* a = (hasAbove ? above : none) + kPad;
        const uint8_t* b = (hasBelow ? below : none) + kPad;
        const uint8_t* r = row + kPad;
        uint8_t* out = edge.data();
        for (int i = 0; i < n; ++i) out[i] = a[i] | b[i] | r[i - 3] | r[i + 3];
    }
    void Roll() {
        std::swap(above, row);
        std::swap(row, below);
    }

    int n;
    size_t width;
    std::vector<uint8_t> keyPattern, equal, whole, firstByte, middleByte, lastByte, masks, edge;
    uint8_t *none, *above, *row, *below;
};

// out := key ? out : edge ? max(0, out + f - 255) : f, f being the picture byte, mixed with the
// background by t (1..100) first when kTranslucent.
template <bool kTranslucent>
void BlendKeyedBytes(uint8_t* __restrict out, const uint8_t* __restrict picture, const uint8_t* __restrict key,
                     const uint8_t* __restrict edge, int bytes, int t) {
    const uint16_t keep = static_cast<uint16_t>(t), take = static_cast<uint16_t>(100 - t);
    for (int i = 0; i < bytes; ++i) {
        const uint16_t b = out[i], p = picture[i];
        // x / 100 for x up to 25500, as a multiply the compiler keeps in 16-bit lanes
        const uint16_t mixed = static_cast<uint16_t>(keep * b + take * p);
        const uint16_t f = kTranslucent ? static_cast<uint16_t>(static_cast<uint16_t>((uint32_t{mixed} * 41944u) >> 16) >> 6) : p;
        const uint16_t sum = static_cast<uint16_t>(b + f);
        const uint8_t burnt = static_cast<uint8_t>(sum > 255 ? sum - 255 : 0);
        const uint8_t v = (edge[i] & burnt) | (~edge[i] & static_cast<uint8_t>(f));
        out[i] = static_cast<uint8_t>((key[i] & b) | (~key[i] & v));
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
    KeyedRows rows(picture.ScanLine(0), pw);
    if (r0 > 0) rows.MarkKeyPixels(picture.ScanLine(r0 - 1), rows.above);
    rows.MarkKeyPixels(picture.ScanLine(r0), rows.row);
    const int from = c0 * 3, bytes = (c1 - c0) * 3;
    for (int r = r0; r < r1; ++r) {
        const bool hasBelow = r + 1 < ph;
        if (hasBelow) rows.MarkKeyPixels(picture.ScanLine(r + 1), rows.below);
        rows.MarkEdgePixels(r > 0, hasBelow);
        uint8_t* out = target.ScanLine(static_cast<int>(top + r)) + (left + c0) * 3;
        const uint8_t* p = picture.ScanLine(r) + from;
        const uint8_t* key = rows.row + kPad + from;
        const uint8_t* edge = rows.edge.data() + from;
        if (t > 0) BlendKeyedBytes<true>(out, p, key, edge, bytes, t);
        else BlendKeyedBytes<false>(out, p, key, edge, bytes, t);
        rows.Roll();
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
