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
#include <immintrin.h>
#define VESK_KEYED_WIDE 1
#define VESK_INLINE inline __attribute__((always_inline))
#else
#define VESK_KEYED_WIDE 0
#define VESK_INLINE inline
#endif
// the key and edge bits of a row are 64-bit words
#if VESK_KEYED_WIDE && defined(__x86_64__)
#define VESK_KEYED_MASKS 1
#else
#define VESK_KEYED_MASKS 0
#endif

namespace vesk::present {

namespace {

constexpr int kBlock = 32;  // pixels
constexpr int kBlockBytes = kBlock * 3;
// Zero marks before and after each mark row: the left neighbour of column 0 and the right one of
// the last column are no key pixels, and a block's loops may run a whole block past the last
// column.
constexpr int kPad = 2 * kBlock;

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

// The loops below have fixed trip counts of whole vectors, so that no pixel falls to a scalar
// remainder loop; a short end is done over a copy or by a last block that overlaps the one before.

// Marks the 32 pixels from p, telling whether any / all of them are key pixels.
VESK_INLINE void MarkKeyBlock(const uint8_t* __restrict p, uint8_t* __restrict out, uint8_t k0, uint8_t k1, uint8_t k2,
                              uint8_t& any, uint8_t& all) {
    uint8_t seen = 0, every = 0xFF;
    for (int x = 0; x < kBlock; ++x) {
        const bool same = (p[3 * x] == k0) & (p[3 * x + 1] == k1) & (p[3 * x + 2] == k2);
        const uint8_t mark = same ? 0xFF : 0;
        out[x] = mark;
        seen |= mark;
        every &= mark;
    }
    any = seen;
    all = every;
}

VESK_INLINE uint8_t KeyMark(const uint8_t* p, const uint8_t key[3]) {
    return p[0] == key[0] && p[1] == key[1] && p[2] == key[2] ? 0xFF : 0;
}

// kFirst + kBlock - n: n bytes 0xFF, then zeros.
alignas(64) constexpr uint8_t kFirst[2 * kBlock] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Whether any / all of the marks [0, n) are set (n <= kBlock; the marks row runs on past n), as
// four 8-byte words.
VESK_INLINE void SummariseBlock(const uint8_t* m, int n, uint8_t& any, uint8_t& all) {
    uint64_t marks[4], inside[4];
    std::memcpy(marks, m, sizeof marks);
    std::memcpy(inside, kFirst + (kBlock - n), sizeof inside);
    uint64_t seen = 0, every = ~uint64_t{0};
    for (int i = 0; i < 4; ++i) {
        seen |= marks[i] & inside[i];
        every &= marks[i] | ~inside[i];
    }
    any = seen != 0 ? 0xFF : 0;
    all = every == ~uint64_t{0} ? 0xFF : 0;
}

// The blocks of the drawn columns, a short last one marked by a block that overlaps the one
// before it (or pixel by pixel in a picture narrower than a block), and the columns beside them.
VESK_INLINE void MarkRowOf(const uint8_t* p, Columns cols, const uint8_t key[3], Marks& row) {
    const uint8_t k0 = key[0], k1 = key[1], k2 = key[2];
    uint8_t* m = row.pixels;
    int x = cols.c0, b = 0;
    for (; x + kBlock <= cols.c1; x += kBlock, ++b)
        MarkKeyBlock(p + 3 * x, m + x, k0, k1, k2, row.anyOf[b], row.allOf[b]);
    if (x < cols.c1) {
        if (cols.c1 - cols.c0 >= kBlock) {
            uint8_t any, all;
            MarkKeyBlock(p + 3 * (cols.c1 - kBlock), m + cols.c1 - kBlock, k0, k1, k2, any, all);
        } else {
            for (int i = x; i < cols.c1; ++i) m[i] = KeyMark(p + 3 * i, key);
        }
        SummariseBlock(m + x, cols.c1 - x, row.anyOf[b], row.allOf[b]);
    }
    if (cols.c0 > 0) m[cols.c0 - 1] = KeyMark(p + 3 * (cols.c0 - 1), key);
    if (cols.c1 < cols.pw) m[cols.c1] = KeyMark(p + 3 * cols.c1, key);
}

// edge := not key, and a key pixel left, right, above or below. The row is read through three
// pointers: read through one at x - 1, x and x + 1, the compiler carries values from one step to
// the next and gives up the vector loop.
VESK_INLINE void MarkEdgeBlock(const uint8_t* __restrict k, const uint8_t* __restrict left,
                               const uint8_t* __restrict right, const uint8_t* __restrict a,
                               const uint8_t* __restrict b, uint8_t* __restrict e) {
    for (int x = 0; x < kBlock; ++x) e[x] = static_cast<uint8_t>(~k[x] & (left[x] | right[x] | a[x] | b[x]));
}

// Whole blocks: past c1 the marks are zero padding or columns not drawn, and the edges there unused.
// A block with no key pixel in it, above it, below it or beside it has no edge, and a block of key
// pixels only is not drawn: neither is looked at.
VESK_INLINE void MarkEdgePixels(const Marks& above, const Marks& row, const Marks& below, Columns cols, Marks& edge) {
    int block = 0;
    for (int x = cols.c0; x < cols.c1; x += kBlock, ++block) {
        const int end = cols.BlockEnd(x);
        const bool nearKey =
            row.anyOf[block] | above.anyOf[block] | below.anyOf[block] | row.pixels[x - 1] | row.pixels[end];
        if (!nearKey || row.allOf[block]) {
            edge.anyOf[block] = 0;
            continue;
        }
        MarkEdgeBlock(row.pixels + x, row.pixels + x - 1, row.pixels + x + 1, above.pixels + x, below.pixels + x,
                      edge.pixels + x);
        uint8_t unused;
        SummariseBlock(edge.pixels + x, end - x, edge.anyOf[block], unused);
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

VESK_INLINE void MixBlock(uint8_t* __restrict out, const uint8_t* __restrict picture, uint16_t keep, uint16_t take) {
    for (int i = 0; i < kBlockBytes; ++i) out[i] = Foreground<true>(out[i], picture[i], keep, take);
}

// The marks of a block's pixels on each of their three bytes.
VESK_INLINE void SpreadOverBytes(const uint8_t* __restrict m, uint8_t* __restrict out) {
    for (int j = 0; j < kBlock; ++j) out[3 * j] = out[3 * j + 1] = out[3 * j + 2] = m[j];
}

// out := key ? out : edge ? max(0, out + f - 255) : f, byte by byte; a byte's state is 0x80 for
// a key pixel, 1 for an edge pixel, 0 for the others.
template <bool kTranslucent>
VESK_INLINE void SelectBlock(uint8_t* __restrict out, const uint8_t* __restrict picture,
                             const uint8_t* __restrict state, uint16_t keep, uint16_t take) {
    for (int i = 0; i < kBlockBytes; ++i) {
        const uint8_t b = out[i];
        const uint8_t f = Foreground<kTranslucent>(b, picture[i], keep, take);
        const uint8_t room = static_cast<uint8_t>(~f);
        const uint8_t burnt = static_cast<uint8_t>(b > room ? b - room : 0);  // max(0, b + f - 255)
        const uint8_t key = (state[i] & 0x80) ? 0xFF : 0;
        const uint8_t edge = static_cast<uint8_t>(0 - (state[i] & 1));
        const uint8_t v = static_cast<uint8_t>((edge & burnt) | (~edge & f));
        out[i] = static_cast<uint8_t>((key & b) | (~key & v));
    }
}

VESK_INLINE void StateOf(const uint8_t* __restrict key, const uint8_t* __restrict edge, uint8_t* __restrict state) {
    for (int j = 0; j < kBlock; ++j) state[j] = static_cast<uint8_t>((key[j] & 0x80) | (edge[j] & 1));
}

// One block of the row: copied, mixed or selected per byte. A short block works on a copy of its
// bytes.
template <bool kTranslucent>
VESK_INLINE void DrawBlock(uint8_t* out, const uint8_t* picture, const uint8_t* key, const uint8_t* edge, int pixels,
                           bool plain, uint16_t keep, uint16_t take) {
    const bool whole = pixels == kBlock;
    if (plain && !kTranslucent) {
        // a whole block's copy of fixed size is done in place of a call
        if (whole) std::memcpy(out, picture, kBlockBytes);
        else std::memcpy(out, picture, static_cast<size_t>(pixels) * 3);
        return;
    }
    uint8_t outCopy[kBlockBytes], pictureCopy[kBlockBytes];
    uint8_t* o = out;
    const uint8_t* p = picture;
    if (!whole) {
        const size_t n = static_cast<size_t>(pixels) * 3;
        std::memset(outCopy, 0, sizeof outCopy);
        std::memset(pictureCopy, 0, sizeof pictureCopy);
        std::memcpy(outCopy, out, n);
        std::memcpy(pictureCopy, picture, n);
        o = outCopy;
        p = pictureCopy;
    }
    if (plain) {
        MixBlock(o, p, keep, take);
    } else {
        uint8_t state[kBlock], stateBytes[kBlockBytes];
        StateOf(key, edge, state);
        SpreadOverBytes(state, stateBytes);
        SelectBlock<kTranslucent>(o, p, stateBytes, keep, take);
    }
    if (!whole) std::memcpy(out, outCopy, static_cast<size_t>(pixels) * 3);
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
        const bool plain = !row.anyOf[b] && !edge.anyOf[b];
        DrawBlock<kTranslucent>(out, p, row.pixels + x, edge.pixels + x, pixels, plain, keep, take);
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
#if VESK_KEYED_MASKS
// With byte masks in their own registers, a row is taken 21 pixels (63 bytes) at a time. A run's
// key pixels are those whose three bytes equal the key's, found with three compares of the run
// read at its first, second and third byte; they are kept as one bit a pixel, on the pixel's first
// byte, so that a neighbour left or right is three bits away and a pixel's bytes are its bit times
// seven. The edges and what each run needs are found eight runs at a time; only a run that holds a
// key or an edge pixel is drawn byte by byte.
namespace masks {

#define VESK_MASKS __attribute__((target("avx512f,avx512bw")))

constexpr int kRun = 21;  // pixels
constexpr int kRunBytes = 3 * kRun;
constexpr uint64_t kPixelStarts = 0x1249249249249249ull;  // bytes 0, 3, .., 60

VESK_INLINE int Vectors(int runs) { return (runs + 7) / 8; }

// Per run of a row, from the first marked column on, with a zero run before and after them; the
// runs are counted up to whole vectors of 8 so that the passes over them need no remainder.
template <typename T>
class PerRun {
public:
    explicit PerRun(int runs) : values_(static_cast<size_t>(Vectors(runs)) * 8 + 2, 0) {}
    T* Data() { return values_.data() + 1; }
    const T* Data() const { return values_.data() + 1; }

private:
    std::vector<T> values_;
};

VESK_INLINE uint64_t LowBits(int n) { return n >= 64 ? ~uint64_t{0} : n <= 0 ? 0 : (uint64_t{1} << n) - 1; }

// The pixels [from, to) of a run as bits on their first bytes.
VESK_INLINE uint64_t PixelsOfRun(int from, int to) {
    from = std::clamp(from, 0, kRun);
    to = std::clamp(to, from, kRun);
    return LowBits(3 * to) & ~LowBits(3 * from) & kPixelStarts;
}

// The key colour over a run's bytes, from its first, second and third byte.
struct KeyRuns {
    __m512i from[3];
};

VESK_MASKS KeyRuns KeyRunsOf(const uint8_t key[3]) {
    uint8_t pattern[66];
    for (int i = 0; i < 66; ++i) pattern[i] = key[i % 3];
    KeyRuns k;
    for (int s = 0; s < 3; ++s) k.from[s] = _mm512_loadu_si512(pattern + s);
    return k;
}

// Bytes [j, j + 2] equal the key's at j % 3, for the bytes of `bytes`; the last run is read
// masked, so that nothing past the row's marked bytes is touched.
VESK_MASKS VESK_INLINE uint64_t SameAsKey(const uint8_t* p, const KeyRuns& k, bool last, uint64_t bytes) {
    if (!last) {
        return _mm512_mask_cmpeq_epi8_mask(
            _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), k.from[0]),
                                        _mm512_loadu_si512(p + 1), k.from[1]),
            _mm512_loadu_si512(p + 2), k.from[2]);
    }
    return _mm512_mask_cmpeq_epi8_mask(
        _mm512_mask_cmpeq_epi8_mask(
            _mm512_cmpeq_epi8_mask(_mm512_maskz_loadu_epi8(bytes, p), k.from[0]),
            _mm512_maskz_loadu_epi8(bytes >> 1, p + 1), k.from[1]),
        _mm512_maskz_loadu_epi8(bytes >> 2, p + 2), k.from[2]);
}

// Marks the key pixels of the runs from p; `pixels` holds the row's marked pixels per run.
VESK_MASKS VESK_INLINE void MarkKeyPixels(const uint8_t* __restrict p, const uint64_t* __restrict pixels, int runs,
                                          const KeyRuns& key, uint64_t* __restrict out) {
    for (int r = 0; r < runs; ++r)
        out[r] = SameAsKey(p + r * kRunBytes, key, r + 1 == runs, pixels[r] * 7) & pixels[r];
}

// What a run needs to be drawn.
enum RunKind : uint8_t { kPlain, kMixed, kNothing };

// edge := not key, and a key pixel left, right, above or below; and each run's kind.
VESK_MASKS VESK_INLINE void ClassifyRuns(const uint64_t* __restrict above, const uint64_t* __restrict row,
                                         const uint64_t* __restrict below, const uint64_t* __restrict drawn,
                                         uint64_t* __restrict edge, uint8_t* __restrict kind, int vectors) {
    const __m512i starts = _mm512_set1_epi64(static_cast<long long>(kPixelStarts));
    for (int v = 0; v < vectors; ++v) {
        const int i = 8 * v;
        const __m512i k = _mm512_loadu_si512(row + i);
        // the last pixel of the run before is the left one of pixel 0, the first of the run after
        // the right one of pixel 20
        const __m512i left = _mm512_or_si512(_mm512_slli_epi64(k, 3), _mm512_srli_epi64(_mm512_loadu_si512(row + i - 1), 60));
        const __m512i right = _mm512_or_si512(_mm512_srli_epi64(k, 3), _mm512_slli_epi64(_mm512_loadu_si512(row + i + 1), 60));
        const __m512i vertical = _mm512_or_si512(_mm512_loadu_si512(above + i), _mm512_loadu_si512(below + i));
        const __m512i near = _mm512_ternarylogic_epi64(left, right, vertical, 0xFE);
        const __m512i e = _mm512_ternarylogic_epi64(k, near, starts, 0x08);  // ~k & near & starts
        _mm512_storeu_si512(edge + i, e);
        const __m512i inside = _mm512_loadu_si512(drawn + i);
        const __mmask8 mixed = _mm512_test_epi64_mask(_mm512_or_si512(k, e), inside);
        const __mmask8 nothing = _mm512_cmpeq_epi64_mask(_mm512_and_si512(k, inside), inside);
        const __m512i kinds = _mm512_mask_blend_epi64(nothing, _mm512_maskz_mov_epi64(mixed, _mm512_set1_epi64(kMixed)),
                                                      _mm512_set1_epi64(kNothing));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(kind + i), _mm512_cvtepi64_epi8(kinds));
    }
}

// f = (t x b + (100 - t) x p) / 100 per byte: byte pairs (b, p) times (t, 100 - t), then the
// exact division as a high multiply and a shift.
VESK_MASKS VESK_INLINE __m512i Mixed(__m512i b, __m512i p, __m512i weights) {
    const __m512i lo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(b, p), weights);
    const __m512i hi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(b, p), weights);
    const __m512i magic = _mm512_set1_epi16(static_cast<short>(41944));
    return _mm512_packus_epi16(_mm512_srli_epi16(_mm512_mulhi_epu16(lo, magic), 6),
                               _mm512_srli_epi16(_mm512_mulhi_epu16(hi, magic), 6));
}

// Draws one run: its kind says whether it is copied (or mixed) whole, drawn byte by byte, or
// left; b is the target's bytes under it when it needs them.
template <bool kTranslucent>
VESK_MASKS VESK_INLINE void DrawRun(uint8_t* out, const uint8_t* picture, uint8_t kind, __m512i b, uint64_t drawn,
                                    uint64_t key, uint64_t edge, __m512i weights) {
    if (kind == kNothing) return;
    const uint64_t bytes = drawn * 7;
    const __m512i p = _mm512_maskz_loadu_epi8(bytes, picture);
    const __m512i f = kTranslucent ? Mixed(b, p, weights) : p;
    if (kind == kPlain) {
        _mm512_mask_storeu_epi8(out, bytes, f);
        return;
    }
    // max(0, b + f - 255) is b - (255 - f) saturated
    const __m512i v = _mm512_mask_subs_epu8(f, (edge & drawn) * 7, b, _mm512_ternarylogic_epi64(f, f, f, 0x55));
    _mm512_mask_storeu_epi8(out, (drawn & ~key) * 7, v);
}

// One row's runs, and the key pixels of the row two below (`ahead`, into aheadKeys) in the same
// pass. The target's bytes of a run that needs them are read before the run ahead of it is
// stored: read after it, they would wait for that store, which shares their 64 bytes. The runs
// between the first and the last are whole, so their masks are fixed and their reads need none.
template <bool kTranslucent>
VESK_MASKS VESK_INLINE void DrawRowMarkingAhead(uint8_t* target, const uint8_t* __restrict picture,
                                                const uint64_t* __restrict key, const uint64_t* __restrict edge,
                                                const uint8_t* __restrict kind, const uint64_t* __restrict drawn,
                                                int runs, __m512i weights, const uint8_t* __restrict ahead,
                                                const uint64_t* __restrict marked, const KeyRuns& keyRuns,
                                                uint64_t* __restrict aheadKeys) {
    auto needsTarget = [&](int r) { return kind[r] == kMixed || (kTranslucent && kind[r] == kPlain); };
    auto targetOf = [&](int r) VESK_MASKS {
        return needsTarget(r) ? _mm512_maskz_loadu_epi8(drawn[r] * 7, target + r * kRunBytes) : _mm512_setzero_si512();
    };
    const int last = runs - 1;
    __m512i b = targetOf(0);
    if (last > 0) {
        aheadKeys[0] = SameAsKey(ahead, keyRuns, false, 0) & marked[0];
        const __m512i next = targetOf(1);
        DrawRun<kTranslucent>(target, picture, kind[0], b, drawn[0], key[0], edge[0], weights);
        b = next;
    }
    constexpr __mmask64 kWhole = 0x7FFFFFFFFFFFFFFFull;
    for (int r = 1; r < last; ++r) {
        const int at = r * kRunBytes;
        aheadKeys[r] = SameAsKey(ahead + at, keyRuns, false, 0) & kPixelStarts;
        const __m512i next = targetOf(r + 1);
        if (kind[r] == kPlain) {
            const __m512i p = _mm512_loadu_si512(picture + at);
            _mm512_mask_storeu_epi8(target + at, kWhole, kTranslucent ? Mixed(b, p, weights) : p);
        } else {
            DrawRun<kTranslucent>(target + at, picture + at, kind[r], b, drawn[r], key[r], edge[r], weights);
        }
        b = next;
    }
    const int at = last * kRunBytes;
    aheadKeys[last] = SameAsKey(ahead + at, keyRuns, true, marked[last] * 7) & marked[last];
    DrawRun<kTranslucent>(target + at, picture + at, kind[last], b, drawn[last], key[last], edge[last], weights);
}

VESK_MASKS void BlendKeyedMasks(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t,
                                Columns cols, int r0, int r1) {
    const int ph = picture.Height();
    const uint8_t* origin = picture.ScanLine(0);
    const uint8_t key[3] = {origin[0], origin[1], origin[2]};
    // the marked columns: the drawn ones and, where they exist, one on either side
    const int cs = std::max(cols.c0 - 1, 0), ce = std::min(cols.c1 + 1, cols.pw);
    const int marked = ce - cs, runs = (marked + kRun - 1) / kRun, vectors = Vectors(runs);
    // the marked pixels of each run, and the drawn ones: not the marked ones beside the drawn columns
    PerRun<uint64_t> markedRuns(runs), drawnRuns(runs);
    for (int r = 0; r < runs; ++r) {
        const int first = cs + r * kRun;
        markedRuns.Data()[r] = PixelsOfRun(0, marked - r * kRun);
        drawnRuns.Data()[r] = PixelsOfRun(cols.c0 - first, cols.c1 - first) & markedRuns.Data()[r];
    }
    // the key bits of rows r - 1, r, r + 1 and r + 2 (marked while row r is drawn: the edge pass
    // reads them as whole vectors, which would wait for the stores that just wrote them), of a row
    // without key pixels, and the edges and run kinds of row r
    std::vector<PerRun<uint64_t>> rows(5, PerRun<uint64_t>(runs));
    PerRun<uint64_t>* at[4] = {&rows[0], &rows[1], &rows[2], &rows[3]};
    const PerRun<uint64_t>& none = rows[4];
    PerRun<uint64_t> edge(runs);
    PerRun<uint8_t> kind(runs);
    std::fill(kind.Data(), kind.Data() + vectors * 8 + 1, kNothing);
    const KeyRuns keyRuns = KeyRunsOf(key);
    for (int y = std::max(r0 - 1, 0); y <= std::min(r0 + 1, ph - 1); ++y)
        MarkKeyPixels(picture.ScanLine(y) + 3 * cs, markedRuns.Data(), runs, keyRuns, at[y - r0 + 1]->Data());
    const uint8_t pairs[2] = {static_cast<uint8_t>(t), static_cast<uint8_t>(100 - t)};
    int16_t pair;
    std::memcpy(&pair, pairs, 2);
    const __m512i weights = _mm512_set1_epi16(pair);
    for (int r = r0; r < r1; ++r) {
        const uint64_t* keys = at[1]->Data();
        ClassifyRuns((r > 0 ? *at[0] : none).Data(), keys, (r + 1 < ph ? *at[2] : none).Data(), drawnRuns.Data(),
                     edge.Data(), kind.Data(), vectors);
        // the target's bytes under column cs, which lie before the row when cs is left of it; no
        // byte outside the drawn columns is read or written
        uint8_t* targetRow = target.ScanLine(static_cast<int>(top + r)) + (left + cs) * 3;
        const uint8_t* pictureRow = picture.ScanLine(r) + 3 * cs;
        // past the last row the marks are never read: the last row is marked again in their place
        const uint8_t* ahead = picture.ScanLine(std::min(r + 2, ph - 1)) + 3 * cs;
        if (t > 0)
            DrawRowMarkingAhead<true>(targetRow, pictureRow, keys, edge.Data(), kind.Data(), drawnRuns.Data(), runs,
                                      weights, ahead, markedRuns.Data(), keyRuns, at[3]->Data());
        else
            DrawRowMarkingAhead<false>(targetRow, pictureRow, keys, edge.Data(), kind.Data(), drawnRuns.Data(), runs,
                                       weights, ahead, markedRuns.Data(), keyRuns, at[3]->Data());
        std::rotate(at, at + 1, at + 4);
    }
}

bool HasMaskRegisters() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

#undef VESK_MASKS

}  // namespace masks
#endif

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

void BlendKeyedBase(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t, Columns cols, int r0,
                    int r1) {
    BlendKeyed(target, left, top, picture, t, cols, r0, r1);
}

}  // namespace

bool KeyedUnitsAvailable(KeyedUnits units) {
    switch (units) {
        case KeyedUnits::kBase: return true;
#if VESK_KEYED_WIDE
        case KeyedUnits::kWide: return HasWideVectors();
#endif
#if VESK_KEYED_MASKS
        case KeyedUnits::kMasks: return masks::HasMaskRegisters();
#endif
        default: return false;
    }
}

KeyedUnits BestKeyedUnits() {
    static const KeyedUnits best = KeyedUnitsAvailable(KeyedUnits::kMasks)  ? KeyedUnits::kMasks
                                   : KeyedUnitsAvailable(KeyedUnits::kWide) ? KeyedUnits::kWide
                                                                            : KeyedUnits::kBase;
    return best;
}

void KeyedBlendAtWith(KeyedUnits units, TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t) {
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
    if (!KeyedUnitsAvailable(units)) units = KeyedUnits::kBase;
#if VESK_KEYED_MASKS
    if (units == KeyedUnits::kMasks) {
        masks::BlendKeyedMasks(target, left, top, picture, t, cols, r0, r1);
        return;
    }
#endif
#if VESK_KEYED_WIDE
    if (units == KeyedUnits::kWide) {
        BlendKeyedWide(target, left, top, picture, t, cols, r0, r1);
        return;
    }
#endif
    BlendKeyedBase(target, left, top, picture, t, cols, r0, r1);
}

void KeyedBlendAt(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t) {
    KeyedBlendAtWith(BestKeyedUnits(), target, left, top, picture, t);
}

void KeyedBlend(TBitmap& work, const TBitmap& picture, int t) { KeyedBlendAt(work, 0, 0, picture, t); }

}  // namespace vesk::present
