// Windows bitmap files of every kind the engine reads, sound and damaged, decoded by our decoder
// and by the toolkit's reader: the same pixels, or both refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "platform/testsupport/qtbmp.h"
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

Outcome Reference(const std::string& bytes) {
    Outcome o;
    TBitmap b;
    if (!vesk::testsupport::QtBmpDecode(bytes, b)) return o;
    o.decoded = true;
    o.width = b.Width();
    o.height = b.Height();
    for (int y = 0; y < b.Height(); ++y) o.pixels.insert(o.pixels.end(), b.ScanLine(y), b.ScanLine(y) + b.Width() * 3);
    return o;
}

// The toolkit's reader leaves the pixels that damaged run-length data skips as they were in
// memory, so of those files only the refusal is compared.
void ExpectSame(const std::string& bytes, const std::string& what, bool pixelsDefined = true) {
    if (bytes.size() >= 34 && bytes[14] != 12 && (bytes[30] == kRle8 || bytes[30] == kRle4) && !bytes[31] &&
        !bytes[32] && !bytes[33])
        pixelsDefined = false;
    const Outcome ours = Ours(bytes), reference = Reference(bytes);
    ASSERT_EQ(ours.decoded, reference.decoded) << what;
    if (!ours.decoded) return;
    ASSERT_EQ(ours.width, reference.width) << what;
    ASSERT_EQ(ours.height, reference.height) << what;
    if (!pixelsDefined) return;
    for (size_t i = 0; i < ours.pixels.size(); ++i)
        ASSERT_EQ(ours.pixels[i], reference.pixels[i])
            << what << " at byte " << i << " of row " << i / (ours.width * 3);
}

TEST(BmpFiles, EveryKindDecodesAsTheToolkitReaderDecodesIt) {
    TestApplication();
    for (const Fixture& f : Fixtures()) {
        const std::string bytes = Build(f);
        ASSERT_TRUE(Reference(bytes).decoded || std::string(f.name) == "header of 56 bytes") << f.name;
        ExpectSame(bytes, f.name);
    }
}

TEST(BmpFiles, CutFilesGiveTheSameRefusalOrPixels) {
    TestApplication();
    for (const Fixture& f : Fixtures()) {
        const std::string bytes = Build(f);
        for (size_t keep = 0; keep < bytes.size(); keep += (keep < 140 ? 1 : 7))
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

}  // namespace
