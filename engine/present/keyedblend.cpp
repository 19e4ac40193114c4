// Keyed drawing: the picture's key-coloured pixels leave the target as it is, the pixels beside
// them are burnt in, the rest is copied or mixed with the target.
//
// Each picture row is marked once, one byte a pixel (kept for the rows above and below), and
// the drawn part is walked in blocks of 32 pixels. A block of key pixels only is skipped; a block
// without key or edge pixels is copied, or mixed when translucent; the others spread the marks of
// their pixels over the pixels' bytes and select per byte. Every pass is a plain loop the compiler
// runs a vector wide.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/present/pixelwork.h"
#include "platform/graphics.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VESK_KEYED_WIDE 1
#define VESK_INLINE inline __attribute__((always_inline))
#else
#define VESK_KEYED_WIDE 0
#define VESK_INLINE inline
#endif

namespace vesk::present {

namespace {

constexpr int kBlock = 32;  // pixels
// Zero marks before and after each mark row: the left neighbour of column 0 and the right one of
// the last column are no key pixels.
constexpr int kPad = kBlock;

// One byte a pixel, 0xFF or 0, indexed by the picture column; per block of the drawn columns
// whether it holds any key (edge) pixel and whether all its pixels are key pixels.
struct Marks {
    uint8_t* pixels;
    uint8_t* anyOf;
    uint8_t* allOf;
};

// The picture's columns [c0, c1) are drawn, cut into blocks from c0; the key pixels of columns
// c0 - 1 and c1 make edges inside, so they are marked too when they exist.
struct Columns {
    int pw, c0, c1;
    int Blocks() const { return (c1 - c0 + kBlock - 1) / kBlock; }
    int BlockEnd(int x) const { return std::min(x + kBlock, c1); }
};

VESK_INLINE void MarkKeyPixels(const uint8_t* __restrict p, uint8_t* __restrict out, int from, int to, const uint8_t key[3]) {
    const uint8_t k0 = key[0], k1 = key[1], k2 = key[2];
    for (int x = from; x < to; ++x) {
        const bool same = (p[3 * x] == k0) & (p[3 * x + 1] == k1) & (p[3 * x + 2] == k2);
        out[x] = same ? 0xFF : 0;
    }
}

// Whether any / all of the marks [0, n) are set; a whole block as four 8-byte words.
VESK_INLINE void SummariseBlock(const uint8_t* m, int n, uint8_t& any, uint8_t& all) {
    if (n == kBlock) {
        uint64_t w[4];
        std::memcpy(w, m, sizeof w);
        any = (w[0] | w[1] | w[2] | w[3]) != 0 ? 0xFF : 0;
        all = (w[0] & w[1] & w[2] & w[3]) == ~uint64_t{0} ? 0xFF : 0;
        return;
    }
    uint8_t a = 0, b = 0xFF;
    for (int i = 0; i < n; ++i) {
        a |= m[i];
        b &= m[i];
    }
    any = a;
    all = b;
}

VESK_INLINE void MarkRowOf(const uint8_t* pictureRow, Columns cols, const uint8_t key[3], Marks& row) {
    MarkKeyPixels(pictureRow, row.pixels, std::max(cols.c0 - 1, 0), std::min(cols.c1 + 1, cols.pw), key);
    int b = 0;
    for (int x = cols.c0; x < cols.c1; x += kBlock, ++b)
        SummariseBlock(row.pixels + x, cols.BlockEnd(x) - x, row.anyOf[b], row.allOf[b]);
}

// edge := not key, and a key pixel left, right, above or below; anyOf per block.
VESK_INLINE void MarkEdgePixels(const Marks& above, const Marks& row, const Marks& below, Columns cols, Marks& edge) {
    // the row read through three pointers: read through one at x - 1, x and x + 1, the compiler
    // carries values from one step to the next and gives up the vector loop
    const uint8_t* __restrict k = row.pixels;
    const uint8_t* __restrict left = row.pixels - 1;
    const uint8_t* __restrict right = row.pixels + 1;
    const uint8_t* __restrict a = above.pixels;
    const uint8_t* __restrict b = below.pixels;
    uint8_t* __restrict e = edge.pixels;
    const int c0 = cols.c0, c1 = cols.c1;  // locals: the stores cannot change them
    for (int x = c0; x < c1; ++x) e[x] = static_cast<uint8_t>(~k[x] & (left[x] | right[x] | a[x] | b[x]));
    int block = 0;
    for (int x = cols.c0; x < cols.c1; x += kBlock, ++block) {
        uint8_t unused;
        SummariseBlock(e + x, cols.BlockEnd(x) - x, edge.anyOf[block], unused);
    }
}

// f: the picture byte, mixed first with the target's by t (1..100) when translucent, as
// (t x b + (100 - t) x p) / 100; x / 100 for x up to 25500 is x x 41944 >> 22, which the compiler
// keeps in 16-bit lanes as a high multiply and a shift.
template <bool kTranslucent>
VESK_INLINE uint8_t Foreground(uint8_t b, uint8_t p, uint16_t keep, uint16_t take) {
    if (!kTranslucent) return p;
    const uint16_t mixed = static_cast<uint16_t>(keep * b + take * p);
    return static_cast<uint8_t>(static_cast<uint16_t>((uint32_t{mixed} * 41944u) >> 16) >> 6);
}

// A block without key or edge pixels.
template <bool kTranslucent>
VESK_INLINE void PlainBytes(uint8_t* __restrict out, const uint8_t* __restrict picture, int n, uint16_t keep,
                            uint16_t take) {
    if (!kTranslucent) {
        std::memcpy(out, picture, static_cast<size_t>(n));
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = Foreground<true>(out[i], picture[i], keep, take);
}

// The marks of pixels [0, n) on each of their three bytes.
VESK_INLINE void SpreadOverBytes(const uint8_t* __restrict m, uint8_t* __restrict out, int n) {
    if (n == kBlock) {
        for (int j = 0; j < kBlock; ++j) out[3 * j] = out[3 * j + 1] = out[3 * j + 2] = m[j];
        return;
    }
    for (int j = 0; j < n; ++j) out[3 * j] = out[3 * j + 1] = out[3 * j + 2] = m[j];
}

// out := key ? out : edge ? max(0, out + f - 255) : f, byte by byte.
template <bool kTranslucent>
VESK_INLINE void SelectBytes(uint8_t* __restrict out, const uint8_t* __restrict picture, const uint8_t* __restrict key,
                             const uint8_t* __restrict edge, int n, uint16_t keep, uint16_t take) {
    for (int i = 0; i < n; ++i) {
        const uint8_t b = out[i];
        const uint8_t f = Foreground<kTranslucent>(b, picture[i], keep, take);
        const uint8_t room = static_cast<uint8_t>(~f);
        const uint8_t burnt = static_cast<uint8_t>(b > room ? b - room : 0);  // max(0, b + f - 255)
        const uint8_t v = static_cast<uint8_t>((edge[i] & burnt) | (~edge[i] & f));
        out[i] = static_cast<uint8_t>((key[i] & b) | (~key[i] & v));
    }
}

template <bool kTranslucent>
VESK_INLINE void MixedBlock(uint8_t* out, const uint8_t* picture, const uint8_t* key, const uint8_t* edge, int pixels,
                            uint16_t keep, uint16_t take) {
    uint8_t keyBytes[kBlock * 3], edgeBytes[kBlock * 3];
    SpreadOverBytes(key, keyBytes, pixels);
    SpreadOverBytes(edge, edgeBytes, pixels);
    SelectBytes<kTranslucent>(out, picture, keyBytes, edgeBytes, pixels * 3, keep, take);
}

// The mark rows in use: above, this and below the drawn row (rolled on), one without marks for
// the missing ones, and the edge marks of the drawn row.
class MarkRows {
public:
    MarkRows(int pw, int blocks)
        : stride_(static_cast<size_t>(pw) + 2 * kPad + 2 * static_cast<size_t>(blocks)), storage_(stride_ * 5, 0) {
        for (int r = 0; r < 5; ++r) {
            uint8_t* base = storage_.data() + stride_ * static_cast<size_t>(r);
            uint8_t* flags = base + static_cast<size_t>(pw) + 2 * kPad;
            rows_[r] = Marks{base + kPad, flags, flags + blocks};
        }
    }
    Marks& Above() { return *order_[0]; }
    Marks& Row() { return *order_[1]; }
    Marks& Below() { return *order_[2]; }
    const Marks& None() const { return rows_[3]; }
    Marks& Edge() { return rows_[4]; }
    void Roll() { std::rotate(order_, order_ + 1, order_ + 3); }

private:
    size_t stride_;
    std::vector<uint8_t> storage_;
    Marks rows_[5];
    Marks* order_[3] = {&rows_[0], &rows_[1], &rows_[2]};
};

// targetRow points at the target pixel under the picture's column c0.
template <bool kTranslucent>
VESK_INLINE void DrawRow(uint8_t* targetRow, const uint8_t* pictureRow, Columns cols, const Marks& row,
                         const Marks& edge, uint16_t keep, uint16_t take) {
    int b = 0;
    for (int x = cols.c0; x < cols.c1; x += kBlock, ++b) {
        if (row.allOf[b]) continue;
        const int pixels = cols.BlockEnd(x) - x;
        uint8_t* out = targetRow + static_cast<size_t>(x - cols.c0) * 3;
        const uint8_t* p = pictureRow + static_cast<size_t>(x) * 3;
        if (!row.anyOf[b] && !edge.anyOf[b]) PlainBytes<kTranslucent>(out, p, pixels * 3, keep, take);
        else MixedBlock<kTranslucent>(out, p, row.pixels + x, edge.pixels + x, pixels, keep, take);
    }
}

VESK_INLINE void BlendKeyed(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t, Columns cols,
                            int r0, int r1) {
    const int ph = picture.Height();
    const uint8_t* origin = picture.ScanLine(0);
    const uint8_t key[3] = {origin[0], origin[1], origin[2]};
    MarkRows rows(cols.pw, cols.Blocks());
    if (r0 > 0) MarkRowOf(picture.ScanLine(r0 - 1), cols, key, rows.Above());
    MarkRowOf(picture.ScanLine(r0), cols, key, rows.Row());
    const uint16_t keep = static_cast<uint16_t>(t), take = static_cast<uint16_t>(100 - t);
    for (int r = r0; r < r1; ++r) {
        const bool hasBelow = r + 1 < ph;
        if (hasBelow) MarkRowOf(picture.ScanLine(r + 1), cols, key, rows.Below());
        MarkEdgePixels(r > 0 ? rows.Above() : rows.None(), rows.Row(), hasBelow ? rows.Below() : rows.None(), cols,
                       rows.Edge());
        uint8_t* targetRow = target.ScanLine(static_cast<int>(top + r)) + (left + cols.c0) * 3;
        if (t > 0) DrawRow<true>(targetRow, picture.ScanLine(r), cols, rows.Row(), rows.Edge(), keep, take);
        else DrawRow<false>(targetRow, picture.ScanLine(r), cols, rows.Row(), rows.Edge(), keep, take);
        rows.Roll();
    }
}

// The same loops built for the wider vector units where the processor has them.
#if VESK_KEYED_WIDE
__attribute__((target("avx2"))) void BlendKeyedWide(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture,
                                                    int t, Columns cols, int r0, int r1) {
    BlendKeyed(target, left, top, picture, t, cols, r0, r1);
}
bool HasWideVectors() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void BlendKeyedBase(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t, Columns cols,
                    int r0, int r1) {
    BlendKeyed(target, left, top, picture, t, cols, r0, r1);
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
    const Columns cols{pw, c0, c1};
#if VESK_KEYED_WIDE
    if (HasWideVectors()) {
        BlendKeyedWide(target, left, top, picture, t, cols, r0, r1);
        return;
    }
#endif
    BlendKeyedBase(target, left, top, picture, t, cols, r0, r1);
}

void KeyedBlend(TBitmap& work, const TBitmap& picture, int t) { KeyedBlendAt(work, 0, 0, picture, t); }

}  // namespace vesk::present
