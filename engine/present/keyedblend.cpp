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
#include "platform/picture/graphics.h"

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
        : stride_(static_cast<size_t>(pw) + 2 * kPad + 2 * static_cast<size_t>(blocks)), storage_(KeptStorage()) {
        storage_.assign(stride_ * 5, 0);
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
    // one store for every drawing, so that drawing takes no fresh memory
    static std::vector<uint8_t>& KeptStorage() {
        static thread_local std::vector<uint8_t> storage;
        return storage;
    }

    size_t stride_;
    std::vector<uint8_t>& storage_;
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
// With byte masks in their own registers, a row is taken 64 bytes at a time from its first
// marked column, and every mark is one bit a byte: bit j of word w stands for byte 64 w + j of the
// marked columns, which is channel (w + j) % 3. A pixel is a key pixel where its three bytes equal
// the key's: one compare a word finds the equal bytes, and a pass over the row's words, eight at a
// time, keeps the pixels whose three bytes all are. The edges are found the same way from the key
// bits of the row and those of the rows above and below. Every word is then drawn under its masks,
// without a branch: its key bytes and its bytes outside the drawn columns are neither read nor
// written.
namespace masks {

#define VESK_MASKS __attribute__((target("avx512f,avx512bw,avx512vbmi2")))

constexpr int kWordBytes = 64;

VESK_INLINE int Vectors(int words) { return (words + 7) / 8; }

VESK_INLINE uint64_t LowBits(int n) { return n >= 64 ? ~uint64_t{0} : n <= 0 ? 0 : (uint64_t{1} << n) - 1; }

// The bytes [from, to) of the marked columns that fall in word w, as its bits.
VESK_INLINE uint64_t BytesOfWord(int w, int from, int to) {
    return LowBits(to - kWordBytes * w) & ~LowBits(from - kWordBytes * w);
}

// One bit a byte of a row's marked columns, in words counted up to whole vectors of 8, with a
// zero word before and after them, on 64 bytes.
class BitRows {
public:
    BitRows(int rows, int words)
        : stride_(static_cast<size_t>(Vectors(words)) * 8 + 8), storage_(KeptStorage()) {
        storage_.assign(stride_ * static_cast<size_t>(rows) + 16, 0);
        const uintptr_t at = reinterpret_cast<uintptr_t>(storage_.data());
        first_ = storage_.data() + ((64 - at % 64) % 64) / 8 + 8;  // word 0 of row 0 on 64 bytes
    }
    uint64_t* Row(int r) { return first_ + stride_ * static_cast<size_t>(r); }

private:
    static std::vector<uint64_t>& KeptStorage() {
        static thread_local std::vector<uint64_t> storage;
        return storage;
    }

    size_t stride_;
    std::vector<uint64_t>& storage_;
    uint64_t* first_;
};

// The key colour over a word's bytes for each channel of its first byte.
struct KeyWords {
    __m512i phase[3];
};

VESK_MASKS KeyWords KeyWordsOf(const uint8_t key[3]) {
    uint8_t pattern[66];
    for (int i = 0; i < 66; ++i) pattern[i] = key[i % 3];
    KeyWords k;
    for (int s = 0; s < 3; ++s) k.phase[s] = _mm512_loadu_si512(pattern + s);
    return k;
}

// What every row shares: its words and vectors, and per word the bytes of the marked columns,
// those drawn, and the first bytes of the pixels. Past the words these are zero, so that the
// passes run whole vectors and every masked read or write there touches nothing.
struct Layout {
    int words = 0, vectors = 0;
    const uint64_t* marked = nullptr;
    const uint64_t* drawn = nullptr;
    const uint64_t* starts = nullptr;
};

// The bytes of word w from p that equal the key's (phase: the key colour laid over a word from
// its first byte's channel); only its marked bytes are read.
VESK_MASKS VESK_INLINE uint64_t EqualBytesOfWord(const uint8_t* p, int w, uint64_t marked, const __m512i& phase) {
    return _mm512_mask_cmpeq_epi8_mask(marked, _mm512_maskz_loadu_epi8(marked, p + static_cast<size_t>(kWordBytes) * w),
                                       phase);
}

// The equal bytes of a row's marked columns from p, three words a step for the three channels a
// word can begin with.
VESK_MASKS VESK_INLINE void MarkEqualBytes(const uint8_t* __restrict p, const Layout& l, const KeyWords& key,
                                           uint64_t* __restrict out) {
    const uint64_t* __restrict marked = l.marked;
    for (int w = 0; w < l.words; w += 3)
        for (int s = 0; s < 3; ++s) out[w + s] = EqualBytesOfWord(p, w + s, marked[w + s], key.phase[s]);
}

// The bits of the words at i shifted towards bit 0 by n, the low bits of the next words coming
// in; and towards bit 63, the high bits of the words before coming in.
template <int n>
VESK_MASKS VESK_INLINE __m512i Down(__m512i words, const uint64_t* bits, int i) {
    return _mm512_shrdi_epi64(words, _mm512_loadu_si512(bits + i + 1), n);
}
template <int n>
VESK_MASKS VESK_INLINE __m512i Up(__m512i words, __m512i before) {
    return _mm512_shldi_epi64(words, before, n);
}

// The bytes of the pixels whose three bytes equal the key's, for the vector of words at i; before
// holds the pixel starts of the vector before and takes those of this one.
VESK_MASKS VESK_INLINE __m512i KeyBytesAt(const uint64_t* __restrict equal, const Layout& l, int i, __m512i& before) {
    const __m512i e = _mm512_loadu_si512(equal + i);
    const __m512i all = _mm512_ternarylogic_epi64(e, Down<1>(e, equal, i), Down<2>(e, equal, i), 0x80);
    const __m512i s = _mm512_and_si512(all, _mm512_loadu_si512(l.starts + i));
    // a pixel's second and third bytes may lie in the next word
    const __m512i previous = _mm512_alignr_epi64(s, before, 7);
    before = s;
    return _mm512_ternarylogic_epi64(s, Up<1>(s, previous), Up<2>(s, previous), 0xFE);
}

VESK_MASKS VESK_INLINE void KeyBytes(const uint64_t* __restrict equal, const Layout& l, uint64_t* __restrict key) {
    __m512i before = _mm512_setzero_si512();
    for (int v = 0; v < l.vectors; ++v) _mm512_storeu_si512(key + 8 * v, KeyBytesAt(equal, l, 8 * v, before));
}

// The key bytes of the row below from its equal bytes, and for this row the bytes to draw (drawn
// and not key) and the edge bytes among them: the same byte of the pixel left, right, above or
// below is a key byte.
VESK_MASKS VESK_INLINE void KeyAndEdgeBytes(const uint64_t* __restrict above, const uint64_t* __restrict row,
                                            const uint64_t* __restrict belowEqual, const Layout& l,
                                            uint64_t* __restrict below, uint64_t* __restrict draw,
                                            uint64_t* __restrict edge) {
    __m512i before = _mm512_setzero_si512();
    for (int v = 0; v < l.vectors; ++v) {
        const int i = 8 * v;
        const __m512i under = KeyBytesAt(belowEqual, l, i, before);
        _mm512_storeu_si512(below + i, under);
        const __m512i k = _mm512_loadu_si512(row + i);
        const __m512i sideways = _mm512_or_si512(Up<3>(k, _mm512_loadu_si512(row + i - 1)), Down<3>(k, row, i));
        const __m512i near = _mm512_ternarylogic_epi64(sideways, _mm512_loadu_si512(above + i), under, 0xFE);
        const __m512i drawn = _mm512_andnot_si512(k, _mm512_loadu_si512(l.drawn + i));
        _mm512_storeu_si512(draw + i, drawn);
        _mm512_storeu_si512(edge + i, _mm512_and_si512(near, drawn));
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

// A row's words, each read and written under its masks, so that the key bytes and the bytes
// outside the drawn columns are neither read nor written: f, burnt in on the edge bytes as
// max(0, b + f - 255), which is b - (255 - f) saturated. The target's bytes that a word needs are
// read before the word before it is stored: read afterwards, they would wait for that store
// where it shares their 64 bytes. Opaque words need them on their edge bytes only.
template <bool kTranslucent>
VESK_MASKS VESK_INLINE void DrawRowComparingAhead(uint8_t* target, const uint8_t* __restrict picture,
                                                  const uint64_t* __restrict draw, const uint64_t* __restrict edge,
                                                  const Layout& l, __m512i weights, const uint8_t* __restrict ahead,
                                                  const KeyWords& key, uint64_t* __restrict aheadEqual) {
    auto targetOf = [&](int w) VESK_MASKS {
        return _mm512_maskz_loadu_epi8(kTranslucent ? draw[w] : edge[w], target + static_cast<size_t>(kWordBytes) * w);
    };
    const uint64_t* __restrict marked = l.marked;
    __m512i b = targetOf(0);
    for (int w = 0; w < l.words; w += 3)
        for (int s = 0; s < 3; ++s) {
            const int at = w + s;
            const size_t o = static_cast<size_t>(kWordBytes) * at;
            const __m512i next = targetOf(at + 1);  // past the last word its masks are zero
            const __m512i p = _mm512_maskz_loadu_epi8(draw[at], picture + o);
            aheadEqual[at] = EqualBytesOfWord(ahead, at, marked[at], key.phase[s]);
            const __m512i f = kTranslucent ? Mixed(b, p, weights) : p;
            const __m512i v = _mm512_mask_subs_epu8(f, edge[at], b, _mm512_ternarylogic_epi64(f, f, f, 0x55));
            _mm512_mask_storeu_epi8(target + o, draw[at], v);
            b = next;
        }
}

VESK_MASKS void BlendKeyedMasks(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t,
                                Columns cols, int r0, int r1) {
    const int ph = picture.Height();
    const uint8_t* origin = picture.ScanLine(0);
    const uint8_t key[3] = {origin[0], origin[1], origin[2]};
    // the marked columns: the drawn ones and, where they exist, one on either side
    const int cs = std::max(cols.c0 - 1, 0), ce = std::min(cols.c1 + 1, cols.pw);
    const int markedBytes = 3 * (ce - cs), words = (markedBytes + kWordBytes - 1) / kWordBytes;
    // Row r is drawn while the masks of row r + 1 are ready and the equal bytes of row r + 4 are
    // found: every pass reads what was stored a whole row before, so no read waits for a store.
    // Rows: the marked, drawn and pixel-start bytes; the equal bytes of rows r + 2, r + 3, r + 4
    // and of a row without key pixels; the key bytes of rows r, r + 1, r + 2 and of a row without
    // key pixels; the bytes to draw and the edge bytes of rows r and r + 1.
    enum { kMarked, kDrawn, kStarts, kEqual, kNoEqual = kEqual + 3, kKeys, kNoKeys = kKeys + 3, kRowMasks, kRows = kRowMasks + 4 };
    BitRows bits(kRows, words);
    Layout l;
    l.words = words;
    l.vectors = Vectors(words);
    for (int w = 0; w < words; ++w) {
        bits.Row(kMarked)[w] = BytesOfWord(w, 0, markedBytes);
        bits.Row(kDrawn)[w] = BytesOfWord(w, 3 * (cols.c0 - cs), 3 * (cols.c1 - cs));
        // byte j of word w is a pixel's first where 64 w + j, that is w + j, is a multiple of 3
        bits.Row(kStarts)[w] = (0x9249249249249249ull << ((3 - w % 3) % 3)) & bits.Row(kMarked)[w];
    }
    l.marked = bits.Row(kMarked);
    l.drawn = bits.Row(kDrawn);
    l.starts = bits.Row(kStarts);
    uint64_t* equal[3] = {bits.Row(kEqual), bits.Row(kEqual + 1), bits.Row(kEqual + 2)};
    uint64_t* keys[3] = {bits.Row(kKeys), bits.Row(kKeys + 1), bits.Row(kKeys + 2)};
    const uint64_t* noEqual = bits.Row(kNoEqual);
    const uint64_t* noKeys = bits.Row(kNoKeys);
    uint64_t* draw[2] = {bits.Row(kRowMasks), bits.Row(kRowMasks + 1)};
    uint64_t* edge[2] = {bits.Row(kRowMasks + 2), bits.Row(kRowMasks + 3)};
    const KeyWords keyWords = KeyWordsOf(key);
    auto pictureRow = [&](int y) { return picture.ScanLine(y) + 3 * cs; };
    auto equalOf = [&](int y, uint64_t* out) VESK_MASKS {
        if (y < ph) MarkEqualBytes(pictureRow(y), l, keyWords, out);
    };
    // the key bytes of rows r0 - 1 and r0, then the masks of row r0 and the key bytes of r0 + 1
    if (r0 > 0) {
        equalOf(r0 - 1, equal[0]);
        KeyBytes(equal[0], l, keys[2]);
    }
    equalOf(r0, equal[0]);
    KeyBytes(equal[0], l, keys[0]);
    equalOf(r0 + 1, equal[0]);
    KeyAndEdgeBytes(r0 > 0 ? keys[2] : noKeys, keys[0], r0 + 1 < ph ? equal[0] : noEqual, l, keys[1], draw[0],
                    edge[0]);
    equalOf(r0 + 2, equal[0]);
    equalOf(r0 + 3, equal[1]);
    const uint8_t pairs[2] = {static_cast<uint8_t>(t), static_cast<uint8_t>(100 - t)};
    int16_t pair;
    std::memcpy(&pair, pairs, 2);
    const __m512i weights = _mm512_set1_epi16(pair);
    for (int r = r0; r < r1; ++r) {
        if (r + 1 < r1)
            KeyAndEdgeBytes(keys[0], keys[1], r + 2 < ph ? equal[0] : noEqual, l, keys[2], draw[1], edge[1]);
        // the target's bytes under column cs, which lie before the row when cs is left of it; no
        // byte outside the drawn columns is read or written
        uint8_t* targetRow = target.ScanLine(static_cast<int>(top + r)) + (left + cs) * 3;
        // past the last row the equal bytes are never used: the last row is read again in its place
        const uint8_t* ahead = pictureRow(std::min(r + 4, ph - 1));
        if (t > 0)
            DrawRowComparingAhead<true>(targetRow, pictureRow(r), draw[0], edge[0], l, weights, ahead, keyWords, equal[2]);
        else
            DrawRowComparingAhead<false>(targetRow, pictureRow(r), draw[0], edge[0], l, weights, ahead, keyWords, equal[2]);
        std::rotate(keys, keys + 1, keys + 3);
        std::rotate(equal, equal + 1, equal + 3);
        std::swap(draw[0], draw[1]);
        std::swap(edge[0], edge[1]);
    }
}

#undef VESK_MASKS

}  // namespace masks
#endif

#if VESK_KEYED_WIDE
__attribute__((target("avx2"))) void BlendKeyedWide(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture,
                                                    int t, Columns cols, int r0, int r1) {
    BlendKeyed(target, left, top, picture, t, cols, r0, r1);
}
#endif

void BlendKeyedBase(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t, Columns cols, int r0,
                    int r1) {
    BlendKeyed(target, left, top, picture, t, cols, r0, r1);
}

}  // namespace

void KeyedBlendAtWith(VectorUnits units, TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t) {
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
    if (!VectorUnitsAvailable(units)) units = VectorUnits::kBase;
#if VESK_KEYED_MASKS
    if (units == VectorUnits::kMasks) {
        masks::BlendKeyedMasks(target, left, top, picture, t, cols, r0, r1);
        return;
    }
#endif
#if VESK_KEYED_WIDE
    if (units == VectorUnits::kWide) {
        BlendKeyedWide(target, left, top, picture, t, cols, r0, r1);
        return;
    }
#endif
    BlendKeyedBase(target, left, top, picture, t, cols, r0, r1);
}

void KeyedBlendAt(TBitmap& target, int64_t left, int64_t top, const TBitmap& picture, int t) {
    KeyedBlendAtWith(BestVectorUnits(), target, left, top, picture, t);
}

void KeyedBlend(TBitmap& work, const TBitmap& picture, int t) { KeyedBlendAt(work, 0, 0, picture, t); }

}  // namespace vesk::present
