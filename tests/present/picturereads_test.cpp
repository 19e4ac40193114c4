// How picture files are read: huge files are judged by their header before anything of them is
// held in memory, a decoded picture is held once, and colour JPEG files written or read by plain
// libjpeg keep their channels in order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/testsupport/barejpeg.h"
#include "pictures_fixture.h"
#include "shared/archive.h"

namespace vesk::test {
namespace {

// The peak resident memory of this process, in bytes.
uint64_t PeakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Starts the peak over from what is resident now.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// head, then nothing but a hole up to size bytes: no disk space, but read as zeros.
void WriteSparse(const std::string& path, const std::string& head, uint64_t size) {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

constexpr uint64_t kMiB = uint64_t{1} << 20;

class PictureReadsTest : public PicturesTest {};

TEST_F(PictureReadsTest, HugeFilesAreJudgedByTheirHeaderBeforeTheyAreRead) {
    const std::string scene = SolidBmp(640, 480, RGBColor(10, 20, 30));
    WriteSparse(folder / "long.bmp", scene, 900 * kMiB);  // a sound picture, then 900 MB more
    WriteSparse(folder / "zeros.bmp", "", 900 * kMiB);
    WriteSparse(folder / "zeros.jpg", "", 900 * kMiB);
    // an archive whose one entry declares 1.5 GB of zeros
    WriteSparse(folder / "sparse.dat", vesk::ArchiveEntryLines("packed.bmp", 1536 * kMiB), 1536 * kMiB + 64);
    std::strcpy(form->FILE_DATA, "sparse.dat");
    struct Case {
        const char* name;
        bool refused;
    } cases[] = {{"long.bmp", false}, {"zeros.bmp", true}, {"zeros.jpg", true}, {"packed.bmp", true}};
    for (const Case& c : cases) {
        form->FillBackBuffer(clBlack);
        messages.clear();
        ResetPeakResident();
        const uint64_t before = PeakResident();
        RunHandler([&] { form->LoadPicture(c.name); });
        const uint64_t grown = PeakResident() - before;
        EXPECT_LT(grown, 32 * kMiB) << c.name;
        EXPECT_EQ(messages.size(), c.refused ? 1u : 0u) << c.name;
        if (!c.refused) EXPECT_EQ(BackPixel(3, 3), RGBColor(10, 20, 30)) << c.name;
    }
}

TEST_F(PictureReadsTest, AHugeDeclaredJpegIsDecodedIntoOneCopy) {
    // 8000 x 8000 of one grey: a small file that decodes into 183 MiB of pixels
    constexpr int kSide = 8000;
    const std::string row(kSide * 3, '\x80');
    const std::string jpeg = vesk::testsupport::BareJpegEncode(
        kSide, kSide, 3, JCS_RGB, 50, [&](int) { return reinterpret_cast<const uint8_t*>(row.data()); });
    ASSERT_LT(jpeg.size(), 4 * kMiB);
    Write("big.jpg", jpeg);
    const uint64_t pixels = static_cast<uint64_t>(vesk::gfx::Stride24(kSide)) * kSide;
    ResetPeakResident();
    const uint64_t before = PeakResident();
    RunHandler([&] { form->LoadPicture("big.jpg"); });
    const uint64_t grown = PeakResident() - before;
    EXPECT_TRUE(messages.empty());
    EXPECT_GE(grown, pixels / 2);  // it was decoded
    EXPECT_LT(grown, pixels + pixels / 4);
    EXPECT_EQ(BackPixel(320, 240), RGBColor(128, 128, 128));
}

// Red, green, blue and a mix in four quarters: a swap of any two channels shows.
TColor QuarterColour(int x, int y) {
    static const TColor colours[4] = {RGBColor(220, 30, 20), RGBColor(20, 200, 40), RGBColor(30, 40, 210),
                                      RGBColor(230, 180, 60)};
    return colours[(x >= 32) + 2 * (y >= 32)];
}

bool Near(TColor a, TColor b) {
    auto close = [](int u, int v) { return u - v < 12 && v - u < 12; };
    return close(RedOf(a), RedOf(b)) && close(GreenOf(a), GreenOf(b)) && close(BlueOf(a), BlueOf(b));
}

TEST_F(PictureReadsTest, ColourJpegFilesOfPlainLibjpegKeepTheirChannels) {
    std::string rgb(64 * 64 * 3, '\0');
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const TColor c = QuarterColour(x, y);
            rgb[(y * 64 + x) * 3 + 0] = static_cast<char>(RedOf(c));
            rgb[(y * 64 + x) * 3 + 1] = static_cast<char>(GreenOf(c));
            rgb[(y * 64 + x) * 3 + 2] = static_cast<char>(BlueOf(c));
        }
    Write("plain.jpg", vesk::testsupport::BareJpegEncode(64, 64, 3, JCS_RGB, 95, [&](int y) {
              return reinterpret_cast<const uint8_t*>(&rgb[y * 64 * 3]);
          }));
    form->LoadPicture("plain.jpg");
    for (int y : {8, 56})
        for (int x : {8, 56})
            EXPECT_TRUE(Near(BackPixel(288 + x, 208 + y), QuarterColour(x, y))) << "read at " << x << "," << y;

    // and the other way: what our encoder writes, plain libjpeg reads in the same colours
    const TBitmap picture = MakeBitmap(64, 64, QuarterColour);
    int w = 0, h = 0;
    const std::string decoded = vesk::testsupport::BareJpegDecodeRgb(Bytes(vesk::jpeg::Encode(picture, 95)), w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    for (int y : {8, 56})
        for (int x : {8, 56}) {
            const size_t at = static_cast<size_t>(y * 64 + x) * 3;
            const TColor c = RGBColor(static_cast<uint8_t>(decoded[at]), static_cast<uint8_t>(decoded[at + 1]),
                                      static_cast<uint8_t>(decoded[at + 2]));
            EXPECT_TRUE(Near(c, QuarterColour(x, y))) << "written at " << x << "," << y;
        }
}

}  // namespace
}  // namespace vesk::test
