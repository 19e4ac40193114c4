// Pictures that declare more pixels than a bitmap may take are refused from their header, before
// anything is allocated, with the error of any unreadable picture of their format.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "platform/picture/jpeg.h"
#include "support/little_endian.h"

namespace {

using vesk::test::Le16;
using vesk::test::Le32;

// A real JPEG strip w x 16 whose header then claims h rows: the first rows decode, the rest is
// missing, as in a short file that declares a huge picture.
std::string JpegClaiming(int w, int h) {
    TBitmap strip(w, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < w; ++x) strip.Canvas()->SetPixel(x, y, (x / 64) % 2 ? RGBColor(200, 40, 40) : clWhite);
    const std::vector<uint8_t> encoded = vesk::jpeg::Encode(strip, 75);
    std::string bytes(encoded.begin(), encoded.end());
    const size_t sof = bytes.find("\xFF\xC0");
    bytes[sof + 5] = static_cast<char>(h >> 8);
    bytes[sof + 6] = static_cast<char>(h & 0xFF);
    return bytes.substr(0, bytes.size() - 2);  // no closing marker
}

// A run-length (RLE8) Windows bitmap of w x h whose data ends at once: the header alone sets its size.
std::string RleBmpClaiming(int w, int h) {
    std::string palette(256 * 4, '\0');
    const std::string data = "\x00\x01";  // end of bitmap
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
    std::string file = "BM";
    Le32(file, offset + 2);
    Le32(file, 0);
    Le32(file, offset);
    Le32(file, 40);
    Le32(file, static_cast<uint32_t>(w));
    Le32(file, static_cast<uint32_t>(h));
    Le16(file, 1);
    Le16(file, 8);
    Le32(file, 1);  // RLE8
    Le32(file, 2);
    Le32(file, 2835);
    Le32(file, 2835);
    Le32(file, 256);
    Le32(file, 0);
    return file + palette + std::string(data.data(), 2);
}

struct Refusal {
    bool refused = false;
    std::string error;
};

Refusal Load(bool jpeg, const std::string& bytes) {
    Refusal r;
    try {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        if (jpeg) {
            TJPEGImage image;
            image.LoadFromBytes(data, bytes.size());
        } else {
            TBitmap bitmap;
            bitmap.LoadFromBytes(data, bytes.size());
        }
    } catch (const EngineError& e) {
        r.refused = true;
        r.error = e.what();
    }
    return r;
}

TEST(PictureBudget, SizesAreMeasuredInBytesOfTheirRowsWithoutOverflow) {
    struct Case {
        int64_t width, height;
        bool fits;
    } const cases[] = {
        {1, 1, true},          {640, 480, true},      {16384, 5461, true},  // the widest picture: 49152-byte rows
        {16384, 5462, false},  {9458, 9458, true},                          // the largest square
        {9459, 9459, false},   {5461, 16384, true},  // rows rounded up to 4 bytes: 16384 bytes each
        {5462, 16384, false},  {16384, 16384, false}, {16385, 1, false},   {1, 16385, false},
        {0, 100, false},       {100, 0, false},       {-5, -5, false},     {INT64_MAX, INT64_MAX, false},
        {INT64_MIN, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vesk::gfx::FitsPictureBudget(c.width, c.height), c.fits) << c.width << " x " << c.height;
}

// Both decoders, each with a picture just inside the budget that still decodes, and files over it.
TEST(PictureBudget, OverBudgetFilesGetTheErrorOfAnyUnreadablePicture) {
    const std::string jpegError = vesk::Utf8ToSjis("JPEG エラー #");
    std::string wide = JpegClaiming(16384, 16);
    wide += "\xFF\xD9";
    const Refusal inside = Load(true, wide);
    EXPECT_FALSE(inside.refused) << inside.error;

    struct Case {
        const char* what;
        bool jpeg;
        std::string bytes;
        std::string errorStart;
    } const cases[] = {
        {"jpeg 16384 x 16384", true, JpegClaiming(16384, 16384), jpegError},
        {"jpeg 16384 x 5462", true, JpegClaiming(16384, 5462), jpegError},
        {"jpeg 9459 x 9459", true, JpegClaiming(9459, 9459), jpegError},
        {"bmp rle 16384 x 16384", false, RleBmpClaiming(16384, 16384), "Bitmap image is not valid"},
        {"bmp rle 9459 x 9459", false, RleBmpClaiming(9459, 9459), "Bitmap image is not valid"},
    };
    for (const Case& c : cases) {
        const Refusal r = Load(c.jpeg, c.bytes);
        EXPECT_TRUE(r.refused) << c.what;
        EXPECT_EQ(r.error.rfind(c.errorStart, 0), 0u) << c.what << ": " << r.error;
    }
}

// The peak memory of loading the file in a process of its own, in KiB; -1 when the load was
// not refused or the process did not end normally.
long PeakKibOfRefusedLoad(bool jpeg, const std::string& bytes) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(Load(jpeg, bytes).refused ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

TEST(PictureBudget, ASmallFileDeclaringAHugePictureIsRefusedInLittleMemory) {
    constexpr long kLimitKib = 100 * 1024;
    struct Case {
        const char* what;
        bool jpeg;
        std::string bytes;
    } const cases[] = {
        {"jpeg 16384 x 16384", true, JpegClaiming(16384, 16384)},
        {"bmp rle 16384 x 16384", false, RleBmpClaiming(16384, 16384)},
        {"bmp rle 16384 x 6000", false, RleBmpClaiming(16384, 6000)},
    };
    for (const Case& c : cases) {
        const long peak = PeakKibOfRefusedLoad(c.jpeg, c.bytes);
        EXPECT_GT(peak, 0) << c.what << " was not refused";
        EXPECT_LT(peak, kLimitKib) << c.what << " (" << c.bytes.size() << " bytes)";
    }
}

}  // namespace
