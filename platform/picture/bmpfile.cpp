#include "platform/picture/bmpfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/picture/graphics.h"

namespace vesk::bmp {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr uint32_t kCoreHeader = 12, kInfoHeader = 40, kV4Header = 108, kV5Header = 124;
constexpr uint64_t kFileHeader = 14;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int scale = 1;
    uint8_t Of(uint32_t c) const { return static_cast<uint8_t>(((c & mask) >> shift) * static_cast<uint32_t>(scale)); }
};

// Everything the header says, as the decoder goes by it.
struct Layout {
    int width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kRgb;
    int colours = 0;
    uint64_t paletteStart = 0;
    int entryBytes = 4;
    uint64_t pixelStart = 0;
    uint64_t rowBytes = 0;
    Channel red, green, blue;
    TPixelFormat format = pfDevice;
};

TPixelFormat FormatOfBitCount(int bits) {
    switch (bits) {
        case 1: return pf1bit;
        case 4: return pf4bit;
        case 8: return pf8bit;
        case 16: return pf16bit;
        case 24: return pf24bit;
        case 32: return pf32bit;
        default: return pfDevice;
    }
}

int TrailingZeros(uint32_t mask) {
    int n = 0;
    while (mask && !(mask & 1)) {
        ++n;
        mask >>= 1;
    }
    return n;
}

// A channel given by its mask: its bits are taken down and spread over 0..255 by a whole factor.
bool ChannelOfMask(uint32_t mask, Channel& c) {
    c.mask = mask;
    c.shift = TrailingZeros(mask);
    const uint64_t levels = static_cast<uint64_t>(mask >> c.shift) + 1;
    if (levels > UINT32_MAX) return false;
    c.scale = static_cast<int>(256 / levels);
    return true;
}

void FixedChannels(Layout& l) {
    if (l.bits == 16) {
        l.red = {0x7c00, 7, 1};
        l.green = {0x03e0, 2, 1};
        l.blue = {0x001f, 0, 8};
    } else {
        l.red = {0x00ff0000, 16, 1};
        l.green = {0x0000ff00, 8, 1};
        l.blue = {0x000000ff, 0, 1};
    }
}

bool KnownDepthAndCompression(int bits, uint32_t compression) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    return compression == kRgb || (bits == 4 && compression == kRle4) || (bits == 8 && compression == kRle8) ||
           ((bits == 16 || bits == 32) && compression == kBitFields);
}

// The size fields of the info header: a full header of one of the known sizes, else the 16-bit
// fields of the core header.
bool ReadInfoFields(const uint8_t* d, uint64_t size, uint32_t infoSize, Layout& l, int64_t& signedHeight,
                    uint32_t& coloursUsed) {
    const bool full = infoSize == kInfoHeader || infoSize == 64 || infoSize == kV4Header || infoSize == kV5Header;
    if (full) {
        if (size < kFileHeader + kInfoHeader) return false;
        l.width = static_cast<int32_t>(Le32(d + 18));
        signedHeight = static_cast<int32_t>(Le32(d + 22));
        if (Le16(d + 26) != 1) return false;
        l.bits = Le16(d + 28);
        l.compression = Le32(d + 30);
        coloursUsed = Le32(d + 46);
    } else {
        if (size < kFileHeader + kCoreHeader) return false;
        l.width = static_cast<int16_t>(Le16(d + 18));
        signedHeight = static_cast<int16_t>(Le16(d + 20));
        if (Le16(d + 22) != 1) return false;
        l.bits = Le16(d + 24);
        l.compression = kRgb;
        coloursUsed = 0;
    }
    return KnownDepthAndCompression(l.bits, l.compression);
}

// The masks (and the rest of a version 4 or 5 header) stand behind the first 40 header bytes, or
// behind the 12 of a core-sized header.
bool ReadMasks(const uint8_t* d, uint64_t size, uint32_t infoSize, bool full, Layout& l) {
    const bool wanted = infoSize >= kV4Header || (l.compression == kBitFields && (l.bits == 16 || l.bits == 32));
    if (!wanted) return true;
    const uint64_t at = kFileHeader + (full ? kInfoHeader : kCoreHeader);
    uint64_t need = 12;
    if (infoSize >= kV4Header) need += 4 + 4 + 36 + 12 + (infoSize == kV5Header ? 16 : 0);
    if (at + need > size) return false;
    if (l.compression != kBitFields || l.colours > 0) return true;
    return ChannelOfMask(Le32(d + at), l.red) && ChannelOfMask(Le32(d + at + 4), l.green) &&
           ChannelOfMask(Le32(d + at + 8), l.blue) &&
           (infoSize < kV4Header || (Le32(d + at + 12) >> TrailingZeros(Le32(d + at + 12))) != UINT32_MAX);
}

// The header as the checks before decoding see it: 32-bit sizes for all but the core header.
struct OuterHeader {
    int64_t width = 0, height = 0;
    int bits = 0;
    uint32_t compression = kRgb, pixelOffset = 0;
};

bool ReadOuterHeader(const uint8_t* d, uint64_t size, OuterHeader& h) {
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
    const uint32_t infoSize = Le32(d + 14);
    if (infoSize == kCoreHeader) {
        h.width = Le16(d + 18);
        h.height = Le16(d + 20);
        h.bits = Le16(d + 24);
    } else {
        if (size < 30) return false;
        h.width = static_cast<int32_t>(Le32(d + 18));
        h.height = static_cast<int32_t>(Le32(d + 22));
        h.bits = Le16(d + 28);
    }
    if (h.height < 0) h.height = -h.height;
    h.pixelOffset = Le32(d + 10);
    if (infoSize != kCoreHeader && size >= 34) h.compression = Le32(d + 30);
    return vesk::gfx::FitsPictureBudget(h.width, h.height);
}

// An uncompressed file must hold all of its rows: a short file is damaged, not a smaller picture.
bool HoldsAllRows(const OuterHeader& h, uint64_t size) {
    if (h.compression != kRgb && h.compression != kBitFields) return true;
    const uint64_t rowBytes = ((static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.bits) + 31) / 32) * 4;
    return static_cast<uint64_t>(h.pixelOffset) + rowBytes * static_cast<uint64_t>(h.height) <= size;
}

// d holds the file's first bytes, at least through its palette; size is the whole file's.
bool ReadLayout(const uint8_t* d, size_t available, uint64_t size, Layout& l) {
    OuterHeader outer;
    if (!ReadOuterHeader(d, std::min<uint64_t>(available, size), outer) || !HoldsAllRows(outer, size)) return false;
    const uint32_t infoSize = Le32(d + 14);
    const bool full = infoSize == kInfoHeader || infoSize == 64 || infoSize == kV4Header || infoSize == kV5Header;
    int64_t signedHeight = 0;
    uint32_t coloursUsed = 0;
    if (!ReadInfoFields(d, available, infoSize, l, signedHeight, coloursUsed)) return false;
    l.topDown = signedHeight < 0;
    const int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    if (l.width != outer.width || height != outer.height) return false;
    l.height = static_cast<int>(height);
    if (l.bits <= 8) {
        l.colours = coloursUsed ? static_cast<int>(std::min<uint32_t>(coloursUsed, 257)) : 1 << l.bits;
        if (l.colours > 256) return false;
    }
    if (!ReadMasks(d, available, infoSize, full, l)) return false;
    if (l.compression == kRgb && l.bits >= 16) FixedChannels(l);
    l.paletteStart = kFileHeader + infoSize;
    l.entryBytes = infoSize == kCoreHeader ? 3 : 4;
    const uint64_t paletteEnd = l.paletteStart + static_cast<uint64_t>(l.colours) * l.entryBytes;
    // each palette entry must be followed by more of the file
    if (l.colours > 0 && paletteEnd >= size) return false;
    // Masks behind a 40-byte header come before the pixels too; a pixel offset that points back
    // into what was read is damage and is not followed.
    const bool masksBehind = infoSize < kV4Header && l.compression == kBitFields;
    const uint64_t headersEnd = std::max<uint64_t>(l.paletteStart, masksBehind ? kFileHeader + kInfoHeader + 12 : 0);
    const int32_t offset = static_cast<int32_t>(outer.pixelOffset);
    const uint64_t readEnd = std::max(headersEnd, paletteEnd);
    l.pixelStart = offset >= 0 && static_cast<uint64_t>(offset) > readEnd ? static_cast<uint64_t>(offset) : readEnd;
    l.rowBytes = ((static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.bits) + 31) / 32) * 4;
    l.format = FormatOfBitCount(l.bits);
    return true;
}

// Run-length data leaves the pixels it skips at this index, which is black.
constexpr uint16_t kSkipped = 256;

// The palette in blue, green, red, as many entries as the file gives; an index past them is black.
std::vector<uint8_t> PaletteOf(const uint8_t* d, const Layout& l) {
    std::vector<uint8_t> palette((kSkipped + 1) * 3, 0);
    // a two-colour picture that lacks its second entry shows white there
    if (l.bits == 1 && l.colours < 2) std::memset(&palette[3], 0xFF, 3);
    for (int i = 0; i < l.colours; ++i)
        std::memcpy(&palette[static_cast<size_t>(i) * 3], d + l.paletteStart + static_cast<uint64_t>(i) * l.entryBytes,
                    3);
    return palette;
}

// The bitmap row that the r-th row of the file's data fills.
int TargetRow(const Layout& l, int r) { return l.topDown ? r : l.height - 1 - r; }

template <typename Index>
void StoreIndexed(uint8_t* dst, const Index* indexes, int w, const std::vector<uint8_t>& palette) {
    for (int x = 0; x < w; ++x) std::memcpy(dst + x * 3, &palette[static_cast<size_t>(indexes[x]) * 3], 3);
}

void UnpackRow(const uint8_t* src, int bits, int w, uint8_t* indexes) {
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int x = 0; x < w; ++x) {
        const int shift = 8 - bits * (x % perByte + 1);
        indexes[x] = static_cast<uint8_t>((src[x / perByte] >> shift) & mask);
    }
}

void StoreDirect(uint8_t* dst, const uint8_t* src, const Layout& l) {
    const int bytes = l.bits / 8;
    for (int x = 0; x < l.width; ++x, src += bytes) {
        uint32_t c = static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8);
        if (bytes > 2) c |= static_cast<uint32_t>(src[2]) << 16;
        if (bytes > 3) c |= static_cast<uint32_t>(src[3]) << 24;
        dst[x * 3 + 0] = l.blue.Of(c);
        dst[x * 3 + 1] = l.green.Of(c);
        dst[x * 3 + 2] = l.red.Of(c);
    }
}

// Rows the file does not hold stay black.
void DecodeRows(const uint8_t* d, size_t size, const Layout& l, TBitmap& out) {
    const bool plain24 = l.bits == 24;
    std::vector<uint8_t> palette, indexes;
    if (l.bits <= 8) {
        palette = PaletteOf(d, l);
        indexes.resize(static_cast<size_t>(l.width));
    }
    for (int r = 0; r < l.height; ++r) {
        uint8_t* dst = out.ScanLine(TargetRow(l, r));
        const uint64_t at = l.pixelStart + l.rowBytes * static_cast<uint64_t>(r);
        if (at + l.rowBytes > size) {
            std::memset(dst, 0, static_cast<size_t>(l.width) * 3);
            continue;
        }
        const uint8_t* src = d + at;
        if (plain24) {
            std::memcpy(dst, src, static_cast<size_t>(l.width) * 3);
        } else if (l.bits <= 8) {
            if (l.bits == 8) std::memcpy(indexes.data(), src, indexes.size());
            else UnpackRow(src, l.bits, l.width, indexes.data());
            StoreIndexed(dst, indexes.data(), l.width, palette);
        } else {
            StoreDirect(dst, src, l);
        }
    }
}

// Run-length data, 8 or 4 bits an index, into index rows of the picture's width rounded up to 4,
// the file's first row last. A run is cut only where it would pass the end of the file's first
// row; before that it goes on into the rows after its own, those the file gave before. A run whose value the file lacks
// repeats the value before. False when 8-bit absolute data ends early.
class RunExpander {
public:
    RunExpander(const uint8_t* d, size_t size, const Layout& l)
        : d_(d),
          size_(size),
          at_(l.pixelStart),
          w_(l.width),
          h_(l.height),
          four_(l.bits == 4),
          pitch_((static_cast<size_t>(l.width) + 3) & ~size_t{3}),
          cells_(pitch_ * static_cast<size_t>(l.height), kSkipped),
          end_(pitch_ * (h_ - 1) + w_) {}

    bool Expand() {
        int x = 0, y = 0;
        size_t p = RowStart(0);
        while (y < h_) {
            uint8_t count = 0;
            if (!Next(count)) break;
            if (count > 0) {
                Encoded(p, count);
                x += Room(p, count);
                p += Room(p, count);
                continue;
            }
            uint8_t code = 0;
            if (!Next(code) || code == 1) break;
            if (code == 0) {
                x = 0;
                ++y;
                p = RowStart(y);
            } else if (code == 2) {
                uint8_t dx = 0, dy = 0;
                Next(dx);
                Next(dy);
                x = std::min(x + dx, w_ - 1);
                y = std::min(y + dy, h_ - 1);
                p = RowStart(y) + static_cast<size_t>(x);
            } else {
                const int n = Room(p, code);
                if (!Absolute(p, n)) return false;
                x += n;
                p += static_cast<size_t>(n);
            }
        }
        return true;
    }

    // The indexes of the r-th row of the file.
    const uint16_t* FileRow(int r) const { return cells_.data() + RowStart(r); }

private:
    size_t RowStart(int y) const { return y < h_ ? static_cast<size_t>(h_ - 1 - y) * pitch_ : end_; }
    int Room(size_t p, int n) const { return static_cast<int>(std::min<size_t>(static_cast<size_t>(n), end_ - p)); }
    bool Next(uint8_t& b) {
        if (at_ >= size_) return false;
        b = d_[at_++];
        return true;
    }
    uint16_t Nibble(uint8_t b, int i) const { return four_ ? ((i & 1) ? b & 0x0f : b >> 4) : b; }

    void Encoded(size_t p, int count) {
        Next(value_);
        const int n = Room(p, count);
        for (int i = 0; i < n; ++i) cells_[p + static_cast<size_t>(i)] = Nibble(value_, i);
    }

    bool Absolute(size_t p, int n) {
        const size_t bytes = four_ ? (static_cast<size_t>(n) + 1) / 2 : static_cast<size_t>(n);
        if (!four_ && at_ + bytes > size_) return false;
        for (int i = 0; i < n; ++i) {
            if (!four_ || (i & 1) == 0) Next(value_);
            cells_[p + static_cast<size_t>(i)] = Nibble(value_, i);
        }
        if (bytes & 1) ++at_;  // runs end on a whole word
        return true;
    }

    const uint8_t* d_;
    size_t size_, at_;
    int w_, h_;
    bool four_;
    size_t pitch_;
    std::vector<uint16_t> cells_;
    size_t end_;
    uint8_t value_ = 0;
};

}  // namespace

uint64_t BytesToRead(const uint8_t* head, size_t headSize, uint64_t fileSize) {
    Layout l;
    if (!ReadLayout(head, headSize, fileSize, l)) return 0;
    if (l.compression == kRle8 || l.compression == kRle4) {
        // Sound run-length data spends at most two bytes a pixel and two a line end. Twice that
        // leaves room for jumps; data that needs more only repeats itself on the last row.
        const uint64_t cells = ((static_cast<uint64_t>(l.width) + 3) & ~uint64_t{3}) * static_cast<uint64_t>(l.height);
        return std::min<uint64_t>(fileSize, l.pixelStart + 4 * cells + 4 * static_cast<uint64_t>(l.height) + 64);
    }
    return std::min<uint64_t>(fileSize, l.pixelStart + l.rowBytes * static_cast<uint64_t>(l.height));
}

bool Decode(const uint8_t* data, size_t size, TBitmap& out) {
    Layout l;
    if (!data || !ReadLayout(data, size, size, l)) return false;
    if (l.compression == kRle8 || l.compression == kRle4) {
        RunExpander runs(data, size, l);
        if (!runs.Expand()) return false;
        const std::vector<uint8_t> palette = PaletteOf(data, l);
        out.Reshape(l.width, l.height);
        for (int r = 0; r < l.height; ++r)
            StoreIndexed(out.ScanLine(TargetRow(l, r)), runs.FileRow(r), l.width, palette);
    } else {
        out.Reshape(l.width, l.height);
        DecodeRows(data, size, l, out);
    }
    out.SetPixelFormat(l.format);
    return true;
}

}  // namespace vesk::bmp
