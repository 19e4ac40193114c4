// Windows bitmap files of every kind the engine reads, sound and damaged, decoded by our decoder,
// by a plain model of the file format and by the toolkit's reader: the same refusal or the same
// pixels. The toolkit's reader counts only where it reads as the format says: not for colour
// fields of other than 8 bits, and not for the pixels that run-length data skips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "platform/testsupport/bmpmodel.h"
#include "platform/testsupport/qtbmp.h"
#include "platform/tempfolder.h"
#include "shared/archive.h"
#include "support/little_endian.h"
#include "support/qt_app.h"

namespace {

using vesk::test::Le16;
using vesk::test::Le32;

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct Fixture {
    const char* name;
    uint32_t infoSize;
    int width, height, bits;
    uint32_t compression;
    int paletteEntries;           // entries written
    uint32_t coloursUsed;         // the header's count (0: all)
    std::vector<uint32_t> masks;  // written behind a 40-byte header for bit fields
    std::string pixels;           // the data as stored; empty: a pattern of the right size
};

uint8_t Noise(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
}

std::string Pattern(const Fixture& f) {
    const size_t rowBytes = ((static_cast<size_t>(f.width) * f.bits + 31) / 32) * 4;
    std::string data(rowBytes * static_cast<size_t>(f.height < 0 ? -f.height : f.height), '\0');
    uint32_t seed = static_cast<uint32_t>(f.width * 31 + f.bits);
    for (char& c : data) c = static_cast<char>(Noise(seed));
    return data;
}

std::string Build(const Fixture& f) {
    std::string info;
    Le32(info, f.infoSize);
    if (f.infoSize == 12) {
        Le16(info, static_cast<uint32_t>(f.width));
        Le16(info, static_cast<uint32_t>(f.height));
        Le16(info, 1);
        Le16(info, static_cast<uint32_t>(f.bits));
    } else {
        Le32(info, static_cast<uint32_t>(f.width));
        Le32(info, static_cast<uint32_t>(f.height));
        Le16(info, 1);
        Le16(info, static_cast<uint32_t>(f.bits));
        Le32(info, f.compression);
        Le32(info, 0);
        Le32(info, 2835);
        Le32(info, 2835);
        Le32(info, f.coloursUsed);
        Le32(info, 0);
        for (uint32_t m : f.masks) Le32(info, m);
        while (info.size() < f.infoSize) info += '\0';
    }
    std::string palette;
    for (int i = 0; i < f.paletteEntries; ++i) {
        palette += static_cast<char>(i * 37);
        palette += static_cast<char>(i * 91 + 7);
        palette += static_cast<char>(255 - i * 13);
        if (f.infoSize != 12) palette += '\0';
    }
    const std::string pixels = f.pixels.empty() ? Pattern(f) : f.pixels;
    std::string file = "BM";
    const uint32_t offset = static_cast<uint32_t>(14 + info.size() + palette.size());
    Le32(file, offset + static_cast<uint32_t>(pixels.size()));
    Le32(file, 0);
    Le32(file, offset);
    return file + info + palette + pixels;
}

// Runs of 8 or 4 bits that fill every pixel of an 8 x 4 picture: encoded runs, absolute runs of
// odd and even length with their padding, line ends and the end marker.
std::string Runs(bool four) {
    std::string r;
    auto put = [&](std::initializer_list<int> bytes) {
        for (int b : bytes) r += static_cast<char>(b);
    };
    if (four) {
        put({3, 0x12, 0, 3, 0x34, 0x50, 2, 0x67, 0, 0, 8, 0x89, 0, 0});
        put({0, 4, 0xab, 0xcd, 4, 0xef, 0, 0, 1, 4, 0, 5, 0x12, 0x34, 0x50, 0, 2, 0x21, 0, 1});
    } else {
        put({3, 5, 0, 3, 1, 2, 3, 0, 2, 9, 0, 0, 8, 7, 0, 0});
        put({0, 4, 1, 2, 3, 4, 4, 11, 0, 0, 1, 4, 0, 5, 1, 2, 3, 4, 5, 0, 2, 6, 0, 1});
    }
    return r;
}

std::vector<Fixture> Fixtures() {
    return {
        {"1 bit", 40, 13, 7, 1, kRgb, 2, 0, {}, {}},
        {"1 bit dark first", 40, 9, 3, 1, kRgb, 2, 0, {}, std::string(12, '\x5a')},
        {"4 bit", 40, 13, 7, 4, kRgb, 16, 0, {}, {}},
        {"4 bit short palette", 40, 5, 5, 4, kRgb, 3, 3, {}, {}},
        {"8 bit", 40, 13, 7, 8, kRgb, 256, 0, {}, {}},
        {"8 bit short palette", 40, 7, 4, 8, kRgb, 10, 10, {}, {}},
        {"8 bit top-down", 40, 13, -7, 8, kRgb, 256, 0, {}, {}},
        {"16 bit", 40, 13, 7, 16, kRgb, 0, 0, {}, {}},
        {"16 bit 565", 40, 11, 5, 16, kBitFields, 0, 0, {0xF800, 0x07E0, 0x001F}, {}},
        {"16 bit 444", 40, 11, 5, 16, kBitFields, 0, 0, {0x0F00, 0x00F0, 0x000F}, {}},
        {"24 bit", 40, 13, 7, 24, kRgb, 0, 0, {}, {}},
        {"24 bit odd widths", 40, 1, 3, 24, kRgb, 0, 0, {}, {}},
        {"24 bit top-down", 40, 5, -6, 24, kRgb, 0, 0, {}, {}},
        {"32 bit", 40, 13, 7, 32, kRgb, 0, 0, {}, {}},
        {"32 bit fields", 40, 6, 4, 32, kBitFields, 0, 0, {0xFF000000, 0x00FF0000, 0x0000FF00}, {}},
        {"32 bit wide fields", 40, 6, 4, 32, kBitFields, 0, 0, {0x3FF00000, 0x000FFC00, 0x000003FF}, {}},
        {"32 bit fields of 7, 13 and 3 bits", 40, 6, 4, 32, kBitFields, 0, 0, {0x007F0000, 0x0000FFF8, 0x00000007}, {}},
        {"16 bit white", 40, 3, 2, 16, kRgb, 0, 0, {}, std::string(16, '\xff')},
        {"16 bit 565 white", 40, 3, 2, 16, kBitFields, 0, 0, {0xF800, 0x07E0, 0x001F}, std::string(16, '\xff')},
        {"header of 52 bytes 16 bit fields", 52, 7, 3, 16, kBitFields, 0, 0, {0xF800, 0x07E0, 0x001F}, {}},
        {"header of 56 bytes 32 bit fields", 56, 7, 3, 32, kBitFields, 0, 0, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, {}},
        {"core header 8 bit", 12, 9, 5, 8, kRgb, 256, 0, {}, {}},
        {"core header 24 bit", 12, 9, 5, 24, kRgb, 0, 0, {}, {}},
        {"version 4 header 24 bit", 108, 7, 3, 24, kRgb, 0, 0, {0xFF0000, 0xFF00, 0xFF, 0}, {}},
        {"version 4 header 8 bit", 108, 7, 3, 8, kRgb, 256, 0, {0xFF0000, 0xFF00, 0xFF, 0}, {}},
        {"version 5 header 32 bit fields", 124, 7, 3, 32, kBitFields, 0, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}},
        {"header of 56 bytes", 56, 7, 3, 24, kRgb, 0, 0, {}, {}},
        {"header of 64 bytes", 64, 7, 3, 24, kRgb, 0, 0, {}, {}},
        {"run-length 8 bit", 40, 8, 4, 8, kRle8, 16, 16, {}, Runs(false)},
        {"run-length 8 bit top-down", 40, 8, -4, 8, kRle8, 16, 16, {}, Runs(false)},
        {"run-length 4 bit", 40, 8, 4, 4, kRle4, 16, 0, {}, Runs(true)},
    };
}

bool Runs(const Fixture& f) { return f.compression == kRle8 || f.compression == kRle4; }

struct Outcome {
    bool decoded = false;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> written;  // the model's: which pixels the file gave
};

Outcome Ours(const std::string& bytes) {
    Outcome o;
    TBitmap b;
    try {
        b.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const EngineError&) {
        return o;
    }
    o.decoded = true;
    o.width = b.Width();
    o.height = b.Height();
    for (int y = 0; y < b.Height(); ++y) o.pixels.insert(o.pixels.end(), b.ScanLine(y), b.ScanLine(y) + b.Width() * 3);
    return o;
}

Outcome Model(const std::string& bytes) {
    Outcome o;
    vesk::testsupport::ModelPicture m;
    if (!vesk::testsupport::ModelBmpDecode(bytes, m)) return o;
    o.decoded = true;
    o.width = m.width;
    o.height = m.height;
    o.pixels = std::move(m.bgr);
    o.written = std::move(m.written);
    return o;
}

Outcome Toolkit(const std::string& bytes) {
    Outcome o;
    o.decoded = vesk::testsupport::QtBmpDecode(bytes, o.width, o.height, o.pixels);
    return o;
}

// Larger pictures are left to the tests of the size limits; the model would take them whole.
bool SmallPicture(const std::string& bytes) {
    if (bytes.size() < 26) return true;
    const bool core = bytes[14] == 12 && !bytes[15] && !bytes[16] && !bytes[17];
    auto u16 = [&](size_t at) { return vesk::testsupport::model::U16(bytes, at); };
    int64_t w = core ? static_cast<int16_t>(u16(18)) : static_cast<int32_t>(vesk::testsupport::model::U32(bytes, 18));
    int64_t h = core ? static_cast<int16_t>(u16(20))
                     : (bytes.size() >= 26 ? static_cast<int32_t>(vesk::testsupport::model::U32(bytes, 22)) : 0);
    w = w < 0 ? -w : w;
    h = h < 0 ? -h : h;
    return w <= 4096 && h <= 4096 && w * h <= 4096 * 64;
}

// Whether the toolkit's reader goes by the format for this file: every colour field of 8 bits.
bool ToolkitFollows(const std::string& bytes) {
    if (bytes.size() < 34 || bytes[14] == 12) return true;
    const uint32_t bits = vesk::testsupport::model::U16(bytes, 28);
    const uint32_t compression = vesk::testsupport::model::U32(bytes, 30);
    if (bits == 16) return false;
    if (compression != kBitFields) return true;
    if (bytes.size() < 66) return false;
    for (size_t at = 54; at < 66; at += 4) {
        const uint32_t mask = vesk::testsupport::model::U32(bytes, at);
        if (mask != 0xFF && mask != 0xFF00 && mask != 0xFF0000 && mask != 0xFF000000) return false;
    }
    return true;
}

std::string Where(const std::string& what, const Outcome& o, size_t byte) {
    return what + " at pixel (" + std::to_string(byte / 3 % o.width) + ", " + std::to_string(byte / 3 / o.width) + ")";
}

// Ours against the model everywhere; against the toolkit's reader, where it reads the file and
// goes by the format, on the pixels the file gives. Returns whether the model decoded it.
bool ExpectSame(const std::string& bytes, const std::string& what, bool againstToolkit = true) {
    if (!SmallPicture(bytes)) return false;
    const Outcome ours = Ours(bytes), model = Model(bytes);
    EXPECT_EQ(ours.decoded, model.decoded) << what;
    if (ours.decoded != model.decoded || !ours.decoded) return false;
    EXPECT_EQ(ours.width, model.width) << what;
    EXPECT_EQ(ours.height, model.height) << what;
    if (ours.width != model.width || ours.height != model.height) return true;
    for (size_t i = 0; i < ours.pixels.size(); ++i)
        if (ours.pixels[i] != model.pixels[i]) {
            ADD_FAILURE() << Where(what, ours, i) << ": ours " << int(ours.pixels[i]) << ", the model's "
                          << int(model.pixels[i]);
            return true;
        }
    if (!againstToolkit || !ToolkitFollows(bytes)) return true;
    const Outcome toolkit = Toolkit(bytes);
    if (!toolkit.decoded || toolkit.width != ours.width || toolkit.height != ours.height) return true;
    for (size_t i = 0; i < ours.pixels.size(); ++i)
        if (model.written[i / 3] && ours.pixels[i] != toolkit.pixels[i]) {
            ADD_FAILURE() << Where(what, ours, i) << ": ours " << int(ours.pixels[i]) << ", the toolkit's "
                          << int(toolkit.pixels[i]);
            return true;
        }
    return true;
}

TEST(BmpFiles, EveryKindDecodesAsTheFormatSaysAndAsTheToolkitReaderDecodesIt) {
    TestApplication();
    for (const Fixture& f : Fixtures()) {
        const std::string bytes = Build(f);
        EXPECT_TRUE(ExpectSame(bytes, f.name)) << f.name << " is refused";
        // the toolkit reads every kind whose fields are of 8 bits, except the headers it does not know
        if (ToolkitFollows(bytes) && f.infoSize != 52 && f.infoSize != 56)
            EXPECT_TRUE(Toolkit(bytes).decoded) << f.name;
    }
}

// Colour fields of other widths reach the full range: white is white, and a field of more
// than 8 bits keeps its top 8.
TEST(BmpFiles, ColourFieldsOfAnyWidthSpanTheFullRange) {
    TestApplication();
    struct Case {
        const char* name;
        int bits;
        uint32_t compression;
        std::vector<uint32_t> masks;
        uint32_t pixel;
        uint8_t blue, green, red;
    } cases[] = {
        {"5-5-5 white", 16, kRgb, {}, 0x7FFF, 255, 255, 255},
        {"5-5-5 red 16", 16, kRgb, {}, 16 << 10, 0, 0, 132},
        {"5-6-5 white", 16, kBitFields, {0xF800, 0x07E0, 0x001F}, 0xFFFF, 255, 255, 255},
        {"5-6-5 green 1", 16, kBitFields, {0xF800, 0x07E0, 0x001F}, 1 << 5, 0, 4, 0},
        {"4-4-4 grey", 16, kBitFields, {0x0F00, 0x00F0, 0x000F}, 0x0888, 136, 136, 136},
        {"10-10-10 white", 32, kBitFields, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FFFFFFF, 255, 255, 255},
        {"10-10-10 mixed", 32, kBitFields, {0x3FF00000, 0x000FFC00, 0x000003FF}, (0x200u << 20) | (0x0FFu << 10) | 0x3FCu,
         255, 63, 128},
        {"7-13-3", 32, kBitFields, {0x007F0000, 0x0000FFF8, 0x00000007}, (0x7Fu << 16) | (0x1000u << 3) | 0x3u, 109,
         128, 255},
    };
    for (const Case& c : cases) {
        std::string row;
        for (int x = 0; x < 2; ++x) c.bits == 16 ? Le16(row, c.pixel) : Le32(row, c.pixel);
        while (row.size() % 4) row += '\0';
        for (uint32_t info : {40u, 56u}) {
            if (info == 56 && c.compression != kBitFields) continue;
            std::vector<uint32_t> masks = c.masks;
            if (info == 56) masks.push_back(0);
            const Fixture f{c.name, info, 2, 1, c.bits, c.compression, 0, 0, masks, row};
            const Outcome ours = Ours(Build(f));
            ASSERT_TRUE(ours.decoded) << c.name << " header " << info;
            EXPECT_EQ((std::vector<uint8_t>{c.blue, c.green, c.red, c.blue, c.green, c.red}), ours.pixels)
                << c.name << " header " << info;
        }
    }
}

TEST(BmpFiles, CutFilesGiveTheSameRefusalOrPixels) {
    TestApplication();
    for (const Fixture& f : Fixtures()) {
        const std::string bytes = Build(f);
        for (size_t keep = 0; keep < bytes.size(); keep += (keep < 140 ? 1 : 7))
            // where the runs are cut the format says nothing of what the toolkit shows
            ExpectSame(bytes.substr(0, keep), std::string(f.name) + " cut at " + std::to_string(keep), !Runs(f));
    }
}

// Headers damaged so that pixel bytes are taken for masks or palette entries (a depth or a
// compression that does not fit the data, a palette longer than the file gives): both decode
// them, but the toolkit reads those bytes from other places; only the refusal is compared.
bool TakesPixelsAsHeader(const std::string& what) {
    for (const char* known : {"1 bit byte 46 := 3", "1 bit dark first byte 46 := 3", "16 bit byte 30 := 3",
                              "24 bit odd widths byte 28 := 1", "32 bit byte 30 := 3"})
        if (what == known) return true;
    return false;
}

TEST(BmpFiles, DamagedHeaderBytesGiveTheSameRefusalOrPixels) {
    TestApplication();
    for (const Fixture& f : Fixtures()) {
        const std::string bytes = Build(f);
        const size_t header = std::min<size_t>(bytes.size(), 14 + f.infoSize + 16);
        for (size_t at = 0; at < header; ++at) {
            for (int value : {0x00, 0x01, 0x02, 0x03, 0x7F, 0x80, 0xFF}) {
                std::string damaged = bytes;
                damaged[at] = static_cast<char>(value);
                const std::string what =
                    std::string(f.name) + " byte " + std::to_string(at) + " := " + std::to_string(value);
                // damaged runs are the model's alone: the format says nothing of them
                ExpectSame(damaged, what, !Runs(f) && !TakesPixelsAsHeader(what));
            }
        }
    }
}

TEST(BmpFiles, DamagedRunsGiveTheSameRefusalOrPixels) {
    TestApplication();
    for (const Fixture& f : Fixtures()) {
        if (!Runs(f)) continue;
        const std::string bytes = Build(f);
        const size_t start = bytes.size() - f.pixels.size();
        for (size_t at = start; at < bytes.size(); ++at) {
            for (int value : {0x00, 0x01, 0x02, 0x03, 0x09, 0x40, 0xFF}) {
                std::string damaged = bytes;
                damaged[at] = static_cast<char>(value);
                ExpectSame(
                    damaged,
                    std::string(f.name) + " run byte " + std::to_string(at - start) + " := " + std::to_string(value),
                    false);
            }
        }
    }
}

// Run-length commands by hand, each with the picture the format gives: rows from the top, one
// palette index a pixel, '.' where the runs leave the pixel black.
TEST(BmpFiles, RunLengthCommandsPlaceTheirPixels) {
    TestApplication();
    struct Case {
        const char* name;
        int width, height, bits;
        std::vector<int> runs;
        std::vector<std::string> rows;
    } cases[] = {
        {"runs and line ends", 4, 2, 8, {4, 1, 0, 0, 2, 2, 2, 3, 0, 1}, {"2233", "1111"}},
        {"a line end before the row is full", 4, 2, 8, {2, 1, 0, 0, 1, 2, 0, 1}, {"2...", "11.."}},
        {"the end marker leaves the rest", 4, 3, 8, {3, 1, 0, 1, 3, 2}, {"....", "....", "111."}},
        {"a jump right", 4, 2, 8, {1, 1, 0, 2, 2, 0, 1, 3, 0, 0, 4, 4, 0, 1}, {"4444", "1..3"}},
        {"a jump right and down", 4, 3, 8, {1, 1, 0, 2, 1, 2, 2, 5, 0, 1}, {"..55", "....", "1..."}},
        {"a jump down keeps the column", 4, 3, 8, {2, 1, 0, 2, 0, 1, 1, 6, 0, 1}, {"....", "..6.", "11.."}},
        {"jumps that move nowhere", 4, 2, 8, {0, 2, 0, 0, 0, 2, 0, 0, 4, 1, 0, 2, 0, 0, 0, 0, 4, 2, 0, 1},
         {"2222", "1111"}},
        {"absolute runs, odd length padded", 4, 2, 8, {0, 3, 1, 2, 3, 0, 1, 4, 0, 0, 0, 4, 5, 6, 7, 8, 0, 1},
         {"5678", "1234"}},
        {"a run past its row goes on in the row the file gave before", 3, 2, 8, {2, 1, 0, 0, 6, 2, 0, 1}, {"222", "22."}},
        {"a run past the end of the file's first row is cut", 3, 2, 8, {5, 2, 0, 0, 1, 3, 0, 1}, {"3..", "222"}},
        {"4 bit runs alternate their two values", 4, 2, 4, {3, 0x12, 1, 0x34, 0, 0, 0, 3, 0x56, 0x70, 0, 0, 0, 1},
         {"567.", "1213"}},
        {"4 bit jump", 4, 1, 4, {1, 0x90, 0, 2, 2, 0, 1, 0xA0, 0, 1}, {"9..A"}},
    };
    std::string palette;
    for (int i = 0; i < 16; ++i) palette += std::string{static_cast<char>(i * 16), static_cast<char>(i * 8 + 1), static_cast<char>(200 - i * 9), '\0'};
    for (const Case& c : cases) {
        std::string runs;
        for (int b : c.runs) runs += static_cast<char>(b);
        const Fixture f{c.name, 40, c.width, c.height, c.bits, c.bits == 8 ? kRle8 : kRle4, 16, 16, {}, runs};
        std::string bytes = Build(f);
        bytes.replace(54, palette.size(), palette);
        std::vector<uint8_t> want;
        for (const std::string& row : c.rows)
            for (char ch : row) {
                const int i = ch == '.' ? -1 : (ch <= '9' ? ch - '0' : ch - 'A' + 10);
                for (int k = 0; k < 3; ++k) want.push_back(i < 0 ? 0 : static_cast<uint8_t>(palette[i * 4 + k]));
            }
        const Outcome ours = Ours(bytes);
        ASSERT_TRUE(ours.decoded) << c.name;
        EXPECT_EQ(want, ours.pixels) << c.name;
        ExpectSame(bytes, c.name);
    }
}

// Run-length data is read as far as its runs go, however many jumps that move nowhere come first,
// and no further than the runs.
TEST(BmpFiles, RunLengthFilesAreReadAsFarAsTheirRunsGo) {
    TestApplication();
    std::string runs;
    for (int i = 0; i < 40; ++i) runs += std::string("\0\2\0\0", 4);
    runs += std::string("\4\1\0\0\4\2\0\1", 8);
    const size_t runsEnd = 54 + 16 * 4 + runs.size();
    runs += std::string(5000, '\7');  // past the end marker: never needed
    const std::string bytes = Build({"no-op jumps", 40, 4, 2, 8, kRle8, 16, 16, {}, runs});
    const TBitmap::FileReader read = [&](uint64_t at, uint8_t* dst, size_t count) -> size_t {
        if (at >= bytes.size()) return 0;
        const size_t n = std::min<size_t>(count, bytes.size() - at);
        std::memcpy(dst, bytes.data() + at, n);
        return n;
    };
    const uint64_t needed = TBitmap::FileBytesToDecode(read, bytes.size());
    EXPECT_EQ(runsEnd, needed);
    const Outcome prefix = Ours(bytes.substr(0, needed)), whole = Ours(bytes);
    ASSERT_TRUE(prefix.decoded);
    EXPECT_EQ(whole.pixels, prefix.pixels);
    EXPECT_NE(std::vector<uint8_t>(prefix.pixels.size(), 0), prefix.pixels);
}

// The size limits, on their own: a picture whose pixels would pass them is refused from its header
// alone, while a tiny run-length file of a large picture that fits decodes, black where it is empty.
TEST(BmpFiles, SizeLimitsRefuseFromTheHeader) {
    TestApplication();
    const std::string runs("\6\1\0\1", 4);
    struct Case {
        int width, height;
        bool decodes;
    } cases[] = {{16385, 1, false}, {1, 16385, false}, {10000, 9000, false}, {9000, 9000, true}, {4102, 16132, true}};
    for (const Case& c : cases) {
        const std::string bytes = Build({"large", 40, c.width, c.height, 8, kRle8, 2, 2, {}, runs});
        const TBitmap::FileReader read = [&](uint64_t at, uint8_t* dst, size_t count) -> size_t {
            if (at >= bytes.size()) return 0;
            const size_t n = std::min<size_t>(count, bytes.size() - at);
            std::memcpy(dst, bytes.data() + at, n);
            return n;
        };
        TBitmap b;
        bool decoded = true;
        try {
            EXPECT_EQ(bytes.size(), TBitmap::FileBytesToDecode(read, bytes.size()));
            b.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        } catch (const EngineError&) {
            decoded = false;
        }
        EXPECT_EQ(c.decodes, decoded) << c.width << "x" << c.height;
        if (!decoded) continue;
        ASSERT_EQ(c.width, b.Width());
        const uint8_t* bottom = b.ScanLine(c.height - 1);
        EXPECT_EQ(37, bottom[5 * 3]);  // the blue of the second palette entry
        EXPECT_EQ(0, bottom[6 * 3 + 2]);
        EXPECT_EQ(0, b.ScanLine(0)[0]);
    }
}

// Read from a real file as the engine reads pictures: a file that stores the bitmap's own rows
// (24 bits, uncompressed) goes straight into them, every other kind through its bytes; both give
// what decoding the whole file gives, and a file that reads short is refused.
TEST(BmpFiles, ReadFromAFileAsFromItsBytes) {
    TestApplication();
    vesk::test::TempFolder folder;
    for (const Fixture& f : Fixtures()) {
        for (bool shortRead : {false, true}) {
            const std::string bytes = Build(f);
            const std::string path = folder.Path() + "picture.bmp";
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            const vesk::ArchiveFile file(vesk::OpenRegularFile(path));
            ASSERT_TRUE(file.IsOpen());
            // the size the file claimed when it was opened, one byte more than it still holds
            const uint64_t size = bytes.size();
            if (shortRead) std::filesystem::resize_file(path, size - 1);
            const TBitmap::FileReader read = [&](uint64_t at, uint8_t* dst, size_t count) -> size_t {
                return at >= size ? 0 : file.ReadAt(at, reinterpret_cast<char*>(dst), std::min<uint64_t>(count, size - at));
            };
            const TBitmap::RowsReader rows = [&](uint64_t at, uint8_t* lead, size_t leadBytes, uint8_t* const* dst,
                                                 size_t rowBytes, size_t count) {
                return file.ReadRunsAt(at, reinterpret_cast<char*>(lead), leadBytes, reinterpret_cast<char* const*>(dst),
                                       rowBytes, count);
            };
            TBitmap b;
            bool decoded = true;
            try {
                b.LoadFromFile(read, rows, size);
            } catch (const EngineError&) {
                decoded = false;
            }
            const Outcome whole = Ours(shortRead ? bytes.substr(0, size - 1) : bytes);
            const std::string what = std::string(f.name) + (shortRead ? " read short" : "");
            if (shortRead) {
                EXPECT_FALSE(decoded && !whole.decoded) << what;
                if (!decoded) continue;
            }
            ASSERT_EQ(whole.decoded, decoded) << what;
            if (!decoded) continue;
            std::vector<uint8_t> pixels;
            for (int y = 0; y < b.Height(); ++y) pixels.insert(pixels.end(), b.ScanLine(y), b.ScanLine(y) + b.Width() * 3);
            EXPECT_EQ(whole.pixels, pixels) << what;
        }
    }
}

// Files of one size laid out differently, read one after another from real files: none is
// read as laid out like the one before it (rows flipped, shifted, or another width).
TEST(BmpFiles, FilesOfOneSizeAreEachReadAsTheirOwnHeaderSays) {
    TestApplication();
    vesk::test::TempFolder folder;
    // every one 198 bytes long
    const Fixture bottomUp{"8x6 bottom-up", 40, 8, 6, 24, kRgb, 0, 0, {}, {}};
    const Fixture topDown{"8x6 top-down", 40, 8, -6, 24, kRgb, 0, 0, {}, {}};
    const Fixture narrow{"4x12", 40, 4, 12, 24, kRgb, 0, 0, {}, {}};
    const Fixture longHeader{"25x1 behind a 108-byte header", 108, 25, 1, 24, kRgb, 0, 0, {}, {}};
    const Fixture paletted{"8x17 of 8 bits", 40, 8, 17, 8, kRgb, 2, 2, {}, {}};
    const Fixture* order[] = {&bottomUp, &bottomUp, &topDown, &topDown, &narrow, &bottomUp,
                              &longHeader, &paletted, &topDown, &bottomUp};
    for (const Fixture* f : order) {
        SCOPED_TRACE(f->name);
        const std::string bytes = Build(*f);
        ASSERT_EQ(bytes.size(), 198u);
        const std::string path = folder.Path() + "picture.bmp";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const vesk::ArchiveFile file = vesk::ArchiveFile::Open(path);
        ASSERT_TRUE(file.IsOpen());
        const TBitmap::FileReader read = [&](uint64_t at, uint8_t* dst, size_t count) -> size_t {
            return file.ReadAt(at, reinterpret_cast<char*>(dst), count);
        };
        const TBitmap::RowsReader rows = [&](uint64_t at, uint8_t* lead, size_t leadBytes, uint8_t* const* dst,
                                             size_t rowBytes, size_t count) {
            return file.ReadRunsAt(at, reinterpret_cast<char*>(lead), leadBytes, reinterpret_cast<char* const*>(dst),
                                   rowBytes, count);
        };
        TBitmap b;
        b.LoadFromFile(read, rows, file.Size());
        const Outcome model = Model(bytes);
        ASSERT_TRUE(model.decoded);
        ASSERT_EQ(model.width, b.Width());
        ASSERT_EQ(model.height, b.Height());
        std::vector<uint8_t> pixels;
        for (int y = 0; y < b.Height(); ++y) pixels.insert(pixels.end(), b.ScanLine(y), b.ScanLine(y) + b.Width() * 3);
        EXPECT_EQ(model.pixels, pixels);
    }
}

// A quit while a picture is decoded stops the decoding: no picture, and the quit's own error.
TEST(BmpFiles, AStopAbandonsTheDecode) {
    TestApplication();
    const std::string runs("\6\1\0\1", 4);
    const std::string huge = Build({"large", 40, 4000, 4000, 8, kRle8, 2, 2, {}, runs});
    const std::string plain = Build({"plain", 40, 13, 7, 24, kRgb, 0, 0, {}, {}});
    vesk::gfx::SetDecodeStop([] { return true; });
    for (const std::string* bytes : {&huge, &plain}) {
        TBitmap b(5, 5);
        EXPECT_THROW(b.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), EngineError);
        EXPECT_TRUE(b.Empty());
    }
    vesk::gfx::SetDecodeStop(nullptr);
    EXPECT_TRUE(Ours(huge).decoded);
}

}  // namespace
