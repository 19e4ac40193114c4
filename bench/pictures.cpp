// Reading backgrounds as the engine does ("pic" without its frame): a 640 x 480 24-bit BMP from a
// loose file and from a 1,000-entry archive against fread of the file and one memcpy of its
// pixel bytes, and the loose file against one read call of it into a buffer of its size; a JPEG background against a bare libjpeg-turbo decode of the same file. And a
// whole scene change (BMP background, two keyed characters, the message frame, one message page
// drawn at once, flipped and painted) against a memcpy of one 640 x 480 x 3 frame.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "bench/sceneform.h"
#include "bench/scenefiles.h"
#include "engine/core/mainwindow.h"
#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/picture/jpeg.h"
#include "platform/ui/programstart.h"
#include "platform/testsupport/barejpeg.h"
#include "shared/archive.h"
#include "shared/resolvepath.h"

namespace {

std::string g_folder;

std::string Path(const std::string& leaf) { return g_folder + "/" + leaf; }

void WriteFile(const std::string& leaf, const std::string& bytes) { vesk::bench::WriteFile(Path(leaf), bytes); }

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
    vesk::bench::WriteSceneFiles(g_folder);
    const std::string bmp = vesk::bench::FileBytes(vesk::bench::Scene(640, 480, 1).SaveToBytes());
    WriteFile("bg.jpg", vesk::bench::FileBytes(vesk::jpeg::Encode(vesk::bench::Scene(640, 480, 2), 90)));
    WriteFile("pack.dat", vesk::bench::ManyEntryArchive(1000, bmp));

    auto form = vesk::bench::ShownSceneForm();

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
    vesk::bench::CompareRatio(
        "bmp_file_vs_fread_and_memcpy", 3.0, [&] { background("bg.bmp"); }, freadAndMemcpy);
    std::vector<uint8_t> wholeFile(bmp.size());
    vesk::bench::CompareRatio(
        "bmp_file_vs_read_into_rows", 1.3, [&] { background("bg.bmp"); },
        [&] {
            const int fd = open(Path("bg.bmp").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || read(fd, wholeFile.data(), wholeFile.size()) != static_cast<ssize_t>(wholeFile.size()))
                std::abort();
            close(fd);
            benchmark::DoNotOptimize(wholeFile.data());
            benchmark::ClobberMemory();
        });
    std::strcpy(form->FILE_DATA, "pack.dat");
    vesk::bench::CompareRatio(
        "bmp_from_1000_entry_archive_vs_fread_and_memcpy", 3.0, [&] { background("bg\\PICTURE999.BMP"); },
        freadAndMemcpy);
    form->FILE_DATA[0] = 0;
    vesk::bench::CompareRatio(
        "jpeg_file_vs_bare_decode", 1.2, [&] { background("bg.jpg"); },
        [&] {
            const size_t size = FreadWhole(Path("bg.jpg"), fileBytes);
            BareDecode(fileBytes, size, decoded);
            benchmark::DoNotOptimize(decoded.data());
        });

    const std::string page = "It was a quiet evening.\\nThe train had gone.\\nNobody stood on the platform.";
    const std::vector<uint8_t> frameSource(640 * 480 * 3, 7);
    std::vector<uint8_t> frameCopy(frameSource.size());
    vesk::bench::CompareRatio(
        "scene_change_vs_frame_memcpy", 53.0,  // the sum of its parts' goals (bench_scene_parts)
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
    vesk::bench::RemoveSceneFiles(g_folder);
    for (const char* leaf : {"bg.jpg", "pack.dat"}) std::remove(Path(leaf).c_str());
    rmdir(folder);
    return 0;
}
