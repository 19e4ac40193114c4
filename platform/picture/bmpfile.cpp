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

// One colour field of a pixel: its bits are taken down and spread over 0..255, so a field's
// largest value is full intensity; a field wider than 8 bits keeps its top 8.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    uint8_t Of(uint32_t c) const {
        const uint32_t v = (c & mask) >> shift;
        if (bits > 8) return static_cast<uint8_t>(v >> (bits - 8));
        const uint32_t top = (uint32_t{1} << bits) - 1;
        return top ? static_cast<uint8_t>((v * 255 + top / 2) / top) : 0;
    }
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

int BitLength(uint32_t v) {
    int n = 0;
    for (; v; v >>= 1) ++n;
    return n;
}

// A channel given by its mask; a mask of all 32 bits is refused.
bool ChannelOfMask(uint32_t mask, Channel& c) {
    if (mask == UINT32_MAX) return false;
    c.mask = mask;
    c.shift = TrailingZeros(mask);
    c.bits = BitLength(mask >> c.shift);
    return true;
}

void FixedChannels(Layout& l) {
    if (l.bits == 16) {
        ChannelOfMask(0x7c00, l.red);
        ChannelOfMask(0x03e0, l.green);
        ChannelOfMask(0x001f, l.blue);
    } else {
        ChannelOfMask(0x00ff0000, l.red);
        ChannelOfMask(0x0000ff00, l.green);
        ChannelOfMask(0x000000ff, l.blue);
    }
}

// Header sizes that start with the 40-byte layout of 32-bit fields; 52 and 56 bytes hold the
// colour masks (and the alpha mask) inside, as the version 4 and 5 headers do.
bool FullHeader(uint32_t infoSize) {
    return infoSize == kInfoHeader || infoSize == 52 || infoSize == 56 || infoSize == 64 || infoSize == kV4Header ||
           infoSize == kV5Header;
}
bool MasksInside(uint32_t infoSize) { return infoSize == 52 || infoSize == 56 || infoSize >= kV4Header; }

bool KnownDepthAndCompression(int bits, uint32_t compression) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    return compression == kRgb || (bits == 4 && compression == kRle4) || (bits == 8 && compression == kRle8) ||
           ((bits == 16 || bits == 32) && compression == kBitFields);
}

// The size fields of the info header: a full header of one of the known sizes, else the 16-bit
// fields of the core header.
bool ReadInfoFields(const uint8_t* d, uint64_t size, uint32_t infoSize, Layout& l, int64_t& signedHeight,
                    uint32_t& coloursUsed) {
    if (FullHeader(infoSize)) {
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
    const bool wanted = MasksInside(infoSize) || (l.compression == kBitFields && (l.bits == 16 || l.bits == 32));
    if (!wanted) return true;
    const uint64_t at = kFileHeader + (full ? kInfoHeader : kCoreHeader);
    uint64_t need = 12;
    if (infoSize >= kV4Header) need += 4 + 4 + 36 + 12 + (infoSize == kV5Header ? 16 : 0);
    else if (MasksInside(infoSize)) need = infoSize - kInfoHeader;
    if (at + need > size) return false;
    if (l.compression != kBitFields || l.colours > 0) return true;
    return ChannelOfMask(Le32(d + at), l.red) && ChannelOfMask(Le32(d + at + 4), l.green) &&
           ChannelOfMask(Le32(d + at + 8), l.blue) && (infoSize < kV4Header || Le32(d + at + 12) != UINT32_MAX);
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
    const bool full = FullHeader(infoSize);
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
    const bool masksBehind = !MasksInside(infoSize) && l.compression == kBitFields;
    const uint64_t headersEnd = std::max<uint64_t>(l.paletteStart, masksBehind ? kFileHeader + kInfoHeader + 12 : 0);
    const int32_t offset = static_cast<int32_t>(outer.pixelOffset);
    const uint64_t readEnd = std::max(headersEnd, paletteEnd);
    l.pixelStart = offset >= 0 && static_cast<uint64_t>(offset) > readEnd ? static_cast<uint64_t>(offset) : readEnd;
    l.rowBytes = ((static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.bits) + 31) / 32) * 4;
    l.format = FormatOfBitCount(l.bits);
    return true;
}

// The palette in blue, green, red, as many entries as the file gives; an index past them is black.
std::vector<uint8_t> PaletteOf(const uint8_t* d, const Layout& l) {
    std::vector<uint8_t> palette(256 * 3, 0);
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

// Rows the file does not hold stay black. False when a stop came first.
bool DecodeRows(const uint8_t* d, size_t size, const Layout& l, TBitmap& out) {
    const bool plain24 = l.bits == 24;
    std::vector<uint8_t> palette, indexes;
    if (l.bits <= 8) {
        palette = PaletteOf(d, l);
        indexes.resize(static_cast<size_t>(l.width));
    }
    for (int r = 0; r < l.height; ++r) {
        if ((r & 63) == 0 && vesk::gfx::DecodeStopped()) return false;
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
    return true;
}

// The bytes of the run-length data: from memory, or through a reader a window at a time.
class RunBytes {
public:
    RunBytes(const uint8_t* d, uint64_t start, uint64_t end) : d_(d), at_(start), end_(end) {}
    RunBytes(const Reader& read, uint64_t start, uint64_t end) : read_(&read), at_(start), end_(end) {}

    bool Next(uint8_t& b) {
        if (at_ >= end_) return false;
        if (d_) {
            b = d_[at_++];
            return true;
        }
        if (at_ < windowAt_ || at_ >= windowAt_ + windowSize_) {
            windowAt_ = at_;
            windowSize_ = (*read_)(at_, window_, static_cast<size_t>(std::min<uint64_t>(sizeof window_, end_ - at_)));
            if (windowSize_ == 0) {
                end_ = at_;
                return false;
            }
        }
        b = window_[at_++ - windowAt_];
        return true;
    }
    bool Holds(uint64_t n) const { return at_ + n <= end_; }
    void Skip() { ++at_; }
    uint64_t At() const { return at_; }

private:
    const uint8_t* d_ = nullptr;
    const Reader* read_ = nullptr;
    uint64_t at_, end_;
    uint8_t window_[4096];
    uint64_t windowAt_ = 0;
    size_t windowSize_ = 0;
};

// Run-length data, 8 or 4 bits an index, written straight into the picture's rows (none when out
// is null: only where the data ends is wanted). Positions count cells of rows of the picture's
// width rounded up to 4, the file's first row last. A run is cut only where it would pass the end
// of the file's first row; before that it goes on into the rows after its own (the padding cells
// between are not shown), those the file gave before. A run whose value the file lacks repeats
// the value before. False when 8-bit absolute data ends early, or when a stop came first.
class RunExpander {
public:
    RunExpander(RunBytes& bytes, const Layout& l, const std::vector<uint8_t>* palette, TBitmap* out)
        : bytes_(bytes),
          l_(l),
          w_(l.width),
          h_(l.height),
          four_(l.bits == 4),
          pitch_((static_cast<size_t>(l.width) + 3) & ~size_t{3}),
          end_(pitch_ * static_cast<size_t>(h_ - 1) + static_cast<size_t>(w_)),
          palette_(palette),
          out_(out) {}

    bool Expand() {
        int x = 0, y = 0;
        size_t p = RowStart(0);
        uint8_t run[255];
        for (uint32_t commands = 0; y < h_; ++commands) {
            if (out_ && (commands & 0xFFFF) == 0 && vesk::gfx::DecodeStopped()) return false;
            uint8_t count = 0;
            if (!bytes_.Next(count)) break;
            if (count > 0) {
                bytes_.Next(value_);
                const int n = Room(p, count);
                for (int i = 0; i < n; ++i) run[i] = Nibble(value_, i);
                Put(p, run, n);
                x += n;
                p += static_cast<size_t>(n);
                continue;
            }
            uint8_t code = 0;
            if (!bytes_.Next(code) || code == 1) break;
            if (code == 0) {
                x = 0;
                ++y;
                p = RowStart(y);
            } else if (code == 2) {
                uint8_t dx = 0, dy = 0;
                bytes_.Next(dx);
                bytes_.Next(dy);
                x = std::min(x + dx, w_ - 1);
                y = std::min(y + dy, h_ - 1);
                p = RowStart(y) + static_cast<size_t>(x);
            } else {
                const size_t stored = four_ ? (static_cast<size_t>(code) + 1) / 2 : code;
                if (!four_ && !bytes_.Holds(stored)) return false;
                for (int i = 0; i < code; ++i) {
                    if (!four_ || (i & 1) == 0) bytes_.Next(value_);
                    run[i] = Nibble(value_, i);
                }
                if (stored & 1) bytes_.Skip();  // runs end on a whole word
                const int n = Room(p, code);
                Put(p, run, n);
                x += n;
                p += static_cast<size_t>(n);
            }
        }
        return true;
    }

private:
    size_t RowStart(int y) const { return y < h_ ? static_cast<size_t>(h_ - 1 - y) * pitch_ : end_; }
    int Room(size_t p, int n) const { return static_cast<int>(std::min<size_t>(static_cast<size_t>(n), end_ - p)); }
    uint8_t Nibble(uint8_t b, int i) const { return four_ ? ((i & 1) ? b & 0x0f : b >> 4) : b; }

    // Cells p .. p + n - 1: the part of each row they cross that lies within the picture.
    void Put(size_t p, const uint8_t* indexes, int n) {
        if (!out_) return;
        const uint8_t* colours = palette_->data();
        for (int i = 0; i < n;) {
            const size_t row = (p + static_cast<size_t>(i)) / pitch_;
            const size_t col = (p + static_cast<size_t>(i)) % pitch_;
            const int inRow = static_cast<int>(std::min<size_t>(static_cast<size_t>(n - i), pitch_ - col));
            const int shown = static_cast<int>(std::min<size_t>(static_cast<size_t>(inRow),
                                                                col < static_cast<size_t>(w_) ? w_ - col : 0));
            if (shown > 0) {
                uint8_t* dst = out_->ScanLine(TargetRow(l_, h_ - 1 - static_cast<int>(row))) + col * 3;
                for (int k = 0; k < shown; ++k) std::memcpy(dst + k * 3, colours + indexes[i + k] * 3, 3);
            }
            i += inRow;
        }
    }

    RunBytes& bytes_;
    const Layout& l_;
    int w_, h_;
    bool four_;
    size_t pitch_;
    size_t end_;
    const std::vector<uint8_t>* palette_;
    TBitmap* out_;
    uint8_t value_ = 0;
};

bool RunLength(const Layout& l) { return l.compression == kRle8 || l.compression == kRle4; }

}  // namespace

uint64_t BytesToRead(const Reader& read, uint64_t fileSize) {
    uint8_t head[kHeadBytes];
    const size_t got = read(0, head, static_cast<size_t>(std::min<uint64_t>(fileSize, sizeof head)));
    Layout l;
    if (!ReadLayout(head, got, fileSize, l)) return 0;
    if (RunLength(l)) {
        // As far as the runs go, which may be any length (jumps that move nowhere are sound), but
        // never more than the largest picture's worth.
        const uint64_t limit = std::min<uint64_t>(fileSize, l.pixelStart + kMaxPictureBytes);
        RunBytes bytes(read, l.pixelStart, limit);
        RunExpander(bytes, l, nullptr, nullptr).Expand();
        return std::min<uint64_t>(limit, bytes.At());
    }
    return std::min<uint64_t>(fileSize, l.pixelStart + l.rowBytes * static_cast<uint64_t>(l.height));
}

namespace {

uint64_t RowsEnd(const Layout& l) { return l.pixelStart + l.rowBytes * static_cast<uint64_t>(l.height); }

bool StoredAsRows(const Layout& l, uint64_t fileSize) {
    return l.bits == 24 && l.compression == kRgb && RowsEnd(l) <= fileSize;
}

bool SameRows(const Layout& a, const Layout& b) {
    return a.width == b.width && a.height == b.height && a.topDown == b.topDown && a.pixelStart == b.pixelStart &&
           a.rowBytes == b.rowBytes && a.format == b.format;
}

// Where out's rows take the file's rows, in the file's order.
std::vector<uint8_t*> RowsOf(const Layout& l, TBitmap& out) {
    std::vector<uint8_t*> rows(static_cast<size_t>(l.height));
    for (int r = 0; r < l.height; ++r) rows[static_cast<size_t>(r)] = out.ScanLine(TargetRow(l, r));
    return rows;
}

// The layouts of the last few files read as rows. Pictures of a game mostly share a few, so a
// file of the size of one is read, header and rows in one call, as if laid out alike, and kept
// only when its header agrees.
struct RecentRows {
    static constexpr size_t kKept = 4;
    Layout layouts[kKept];
    size_t next = 0;

    const Layout* Sized(uint64_t fileSize) const {
        for (const Layout& l : layouts)
            if (l.height > 0 && RowsEnd(l) == fileSize) return &l;
        return nullptr;
    }
    void Add(const Layout& l) {
        if (const Layout* same = Sized(RowsEnd(l))) {
            layouts[same - layouts] = l;
            return;
        }
        layouts[next] = l;
        next = (next + 1) % kKept;
    }
};
thread_local RecentRows t_recentRows;

}  // namespace

DirectRead ReadStoredRows(const Reader& read, const RowsReader& readRows, uint64_t fileSize, TBitmap& out) {
    // the largest header without a palette: a file with a palette is no file of stored rows
    uint8_t head[kFileHeader + kV5Header];
    const size_t headBytes = static_cast<size_t>(std::min<uint64_t>(fileSize, sizeof head));
    size_t got = 0;
    Layout l;
    const Layout* sized = t_recentRows.Sized(fileSize);
    const Layout guess = sized ? *sized : Layout{};
    if (sized && out.Width() == 0 && guess.pixelStart <= headBytes && RowsEnd(guess) >= headBytes) {
        out.Reshape(guess.width, guess.height);
        if (guess.rowBytes == static_cast<uint64_t>(out.RowBytes())) {
            std::vector<uint8_t*> rows = RowsOf(guess, out);
            const size_t rowBytes = static_cast<size_t>(guess.rowBytes);
            const size_t lead = static_cast<size_t>(guess.pixelStart);
            if (readRows(0, head, lead, rows.data(), rowBytes, rows.size()) == lead + rowBytes * rows.size()) {
                // the rest of the header's bytes are the first rows' first bytes
                for (size_t at = lead, r = 0; at < headBytes; ++r) {
                    const size_t n = std::min(rowBytes, headBytes - at);
                    std::memcpy(head + at, rows[r], n);
                    at += n;
                }
                got = headBytes;
                if (ReadLayout(head, got, fileSize, l) && StoredAsRows(l, fileSize) && SameRows(l, guess)) {
                    out.SetPixelFormat(l.format);
                    return DirectRead::Done;
                }
            }
        }
        out.Reshape(0, 0);
    }
    if (got == 0) got = read(0, head, headBytes);
    if (!ReadLayout(head, got, fileSize, l) || !StoredAsRows(l, fileSize)) return DirectRead::NotStoredAsRows;
    out.Reshape(l.width, l.height);
    if (l.rowBytes != static_cast<uint64_t>(out.RowBytes())) return DirectRead::NotStoredAsRows;
    std::vector<uint8_t*> rows = RowsOf(l, out);
    const size_t rowBytes = static_cast<size_t>(l.rowBytes);
    if (readRows(l.pixelStart, nullptr, 0, rows.data(), rowBytes, rows.size()) != rowBytes * rows.size()) {
        out.Reshape(0, 0);
        return DirectRead::Failed;
    }
    out.SetPixelFormat(l.format);
    t_recentRows.Add(l);
    return DirectRead::Done;
}

namespace {
// A decode stopped halfway leaves no picture.
bool Abandon(TBitmap& out) {
    out.Reshape(0, 0);
    return false;
}
}  // namespace

bool Decode(const uint8_t* data, size_t size, TBitmap& out) {
    Layout l;
    if (!data || !ReadLayout(data, size, size, l)) return false;
    if (RunLength(l)) {
        // a first pass over the runs alone finds damage before out is touched
        RunBytes check(data, l.pixelStart, size);
        if (!RunExpander(check, l, nullptr, nullptr).Expand()) return false;
        const std::vector<uint8_t> palette = PaletteOf(data, l);
        out.Reshape(l.width, l.height);
        // what the runs skip stays black
        const size_t bytesPerRow = static_cast<size_t>(out.RowBytes());
        for (int y = 0; y < l.height; ++y) {
            if ((y & 63) == 0 && vesk::gfx::DecodeStopped()) return Abandon(out);
            std::memset(out.ScanLine(y), 0, bytesPerRow);
        }
        RunBytes bytes(data, l.pixelStart, size);
        if (!RunExpander(bytes, l, &palette, &out).Expand()) return Abandon(out);
    } else {
        out.Reshape(l.width, l.height);
        if (!DecodeRows(data, size, l, out)) return Abandon(out);
    }
    out.SetPixelFormat(l.format);
    return true;
}

}  // namespace vesk::bmp
