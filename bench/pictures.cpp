// Reading backgrounds as the engine does ("pic" without its frame): a 640 x 480 24-bit BMP from a
// loose file and from a 1,000-entry archive against fread of the file and one memcpy of its
// pixel bytes; a JPEG background against a bare libjpeg-turbo decode of the same file. And a
// whole scene change (BMP background, two keyed characters, the message frame, one message page
// drawn at once, flipped and painted) against a memcpy of one 640 x 480 x 3 frame.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/core/mainwindow.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/jpeg.h"
#include "platform/programstart.h"
#include "platform/testsupport/barejpeg.h"
#include "shared/archive.h"
#include "shared/resolvepath.h"

namespace {

std::string g_folder;

std::string Path(const std::string& leaf) { return g_folder + "/" + leaf; }

void WriteFile(const std::string& leaf, const std::string& bytes) {
    std::ofstream(Path(leaf), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Smooth shading with fine detail, like a photograph.
TBitmap Scene(int w, int h, int seed) {
    TBitmap b(w, h);
    b.SetPixelFormat(pf24bit);
    uint32_t noise = 12345u + static_cast<uint32_t>(seed);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int i = 0; i < w * 3; ++i) {
            noise = noise * 1103515245u + 12345u;
            row[i] = static_cast<uint8_t>((i / 3 + y + seed * 40) / 4 + ((noise >> 16) & 15));
        }
    }
    return b;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A character: its key colour around an oval figure.
std::string Character(int w, int h) {
    TBitmap b = Scene(w, h, 7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w / 2.0 - 4), dy = (y - h / 2.0) / (h / 2.0 - 4);
            if (dx * dx + dy * dy >= 1.0) std::memcpy(b.ScanLine(y) + x * 3, "\x00\xff\x00", 3);
        }
    return Bytes(b.SaveToBytes());
}

std::string Frame(bool shadow) {
    TBitmap b(640, 150);
    b.SetPixelFormat(pf24bit);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = b.ScanLine(y) + x * 3;
            // the frame's key colour (black) stands on its outer edge, pixel (0, 0) among it
            const bool edge = y == 0 || y == 149 || x == 0 || x == 639;
            const bool border = !edge && (y < 6 || y > 143 || x < 6 || x > 633);
            if (shadow) std::memset(p, border ? 255 : 128, 3);
            else std::memcpy(p, border ? "\x40\x80\xc0" : "\x00\x00\x00", 3);
        }
    return Bytes(b.SaveToBytes());
}

void WriteArchive(const std::string& leaf, int entries, const std::string& last) {
    const std::string filler(2048, 'p');
    std::string bytes;
    for (int i = 0; i < entries; ++i) {
        const std::string& data = i + 1 == entries ? last : filler;
        bytes += vesk::ArchiveEntryLines("picture" + std::to_string(i) + ".bmp", static_cast<uint32_t>(data.size()));
        bytes += data;
    }
    WriteFile(leaf, bytes);
}

// fread of the whole file into a kept buffer.
size_t FreadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const size_t size = static_cast<size_t>(std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    if (bytes.size() < size) bytes.resize(size);
    if (std::fread(bytes.data(), 1, size, f) != size) std::abort();
    std::fclose(f);
    return size;
}

void BareDecode(const std::vector<uint8_t>& bytes, size_t size, std::vector<uint8_t>& pixels) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const size_t stride = static_cast<size_t>(info.output_width) * 3;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row[1] = {pixels.data() + stride * info.output_scanline};
        jpeg_read_scanlines(&info, row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vesk::ui::ProgramStart start(argc, argv);
    char folder[] = "/tmp/vesk-bench-pictures-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    g_folder = folder;
    vesk::SetProgramFolder(g_folder + "/");
    const std::string bmp = Bytes(Scene(640, 480, 1).SaveToBytes());
    WriteFile("bg.bmp", bmp);
    WriteFile("bg.jpg", Bytes(vesk::jpeg::Encode(Scene(640, 480, 2), 90)));
    WriteArchive("pack.dat", 1000, bmp);
    WriteFile("a.bmp", Character(300, 400));
    WriteFile("b.bmp", Character(260, 380));
    ::mkdir(Path("frame").c_str(), 0755);
    WriteFile("frame/frame.bmp", Frame(false));
    WriteFile("frame/frame2.bmp", Frame(true));

    auto form = std::make_unique<TForm1>();
    form->CreateWorkBitmaps();
    form->ResetGameState();
    form->textcolor = clWhite;
    form->Show();
    Application->ProcessMessages();

    std::vector<uint8_t> fileBytes, pixelCopy(640 * 480 * 3), decoded;
    auto freadAndMemcpy = [&] {
        const size_t size = FreadWhole(Path("bg.bmp"), fileBytes);
        std::memcpy(pixelCopy.data(), fileBytes.data() + 54, std::min(size - 54, pixelCopy.size()));
        benchmark::DoNotOptimize(pixelCopy.data());
        benchmark::ClobberMemory();
    };
    auto background = [&](const char* name) {
        form->LoadPicture(name);
        benchmark::DoNotOptimize(form->Image1->Picture()->Bits());
    };
    vesk::bench::CompareRatio("bmp_file_vs_fread_and_memcpy", 3.0, [&] { background("bg.bmp"); }, freadAndMemcpy);
    std::strcpy(form->FILE_DATA, "pack.dat");
    vesk::bench::CompareRatio("bmp_from_1000_entry_archive_vs_fread_and_memcpy", 3.0,
                              [&] { background("bg\\PICTURE999.BMP"); }, freadAndMemcpy);
    form->FILE_DATA[0] = 0;
    vesk::bench::CompareRatio("jpeg_file_vs_bare_decode", 1.2, [&] { background("bg.jpg"); },
                              [&] {
                                  const size_t size = FreadWhole(Path("bg.jpg"), fileBytes);
                                  BareDecode(fileBytes, size, decoded);
                                  benchmark::DoNotOptimize(decoded.data());
                              });

    const std::string page = "It was a quiet evening.\\nThe train had gone.\\nNobody stood on the platform.";
    const std::vector<uint8_t> frameSource(640 * 480 * 3, 7);
    std::vector<uint8_t> frameCopy(frameSource.size());
    vesk::bench::CompareRatio(
        "scene_change_vs_frame_memcpy", 100.0,
        [&] {
            form->LoadPicture("bg.bmp");
            form->CharaCount = 0;
            form->ShowCharacters("a.bmp,b.bmp");
            form->DrawFrame();
            form->FlipBackBuffer();
            form->DrawMessageText(page.c_str(), 0);
            form->Image2->Repaint();
        },
        [&] {
            std::memcpy(frameCopy.data(), frameSource.data(), frameSource.size());
            benchmark::DoNotOptimize(frameCopy.data());
            benchmark::ClobberMemory();
        });

    form->FreeWorkBitmaps();
    form.reset();
    for (const char* leaf : {"bg.bmp", "bg.jpg", "pack.dat", "a.bmp", "b.bmp", "frame/frame.bmp", "frame/frame2.bmp"})
        std::remove(Path(leaf).c_str());
    rmdir(Path("frame").c_str());
    rmdir(folder);
    return 0;
}
