// Pictures from the data archive. A 640 x 480 BMP read from a 1,000-entry archive and decoded,
// against reading the same bytes from a loose file with fread and the same decode; and the first
// lookup in a 10,000-entry archive, which builds its index, against its 2 ms budget.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "platform/base/files.h"
#include "platform/graphics.h"
#include "shared/archive.h"

namespace {

std::string g_folder;

std::string Bmp() {
    TBitmap b(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int i = 0; i < 640 * 3; ++i) b.ScanLine(y)[i] = static_cast<uint8_t>(i + y * 5);
    const std::vector<uint8_t> bytes = b.SaveToBytes();
    return std::string(bytes.begin(), bytes.end());
}

// An archive of entries picture0.bmp ... whose last one is the given bytes, the rest small. It is
// written in one piece, so it sits in the page cache as a copied archive or one read from disk
// does; thousands of tiny writes leave it in single pages that cost more to read than any disk.
std::string WriteArchive(const std::string& leaf, int entries, const std::string& last) {
    const std::string path = g_folder + "/" + leaf;
    const std::string filler(2048, 'p');
    std::string bytes;
    for (int i = 0; i < entries; ++i) {
        const std::string& data = i + 1 == entries ? last : filler;
        bytes += vesk::ArchiveEntryLines("picture" + std::to_string(i) + ".bmp", static_cast<uint32_t>(data.size()));
        bytes += data;
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string WriteLoose(const std::string& leaf, const std::string& bytes) {
    const std::string path = g_folder + "/" + leaf;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void FreadWhole(const std::string& path, std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

void Decode(const std::string& bytes) {
    TBitmap picture;
    picture.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    benchmark::DoNotOptimize(picture.Bits());
}

}  // namespace

int main() {
    char folder[] = "/tmp/vesk-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    g_folder = folder;
    const std::string bmp = Bmp();
    const std::string small = WriteArchive("small.dat", 1000, bmp);
    const std::string loose = WriteLoose("loose.bmp", bmp);
    const std::string wanted = "bg\\PICTURE999.BMP";
    vesk::ArchiveCache cache;
    std::string bytes;
    vesk::bench::CompareRatio(
        "bmp_from_1000_entry_archive_vs_fread_and_decode", 1.2,
        [&] {
            if (!cache.Read(small, wanted, bytes)) std::abort();
            Decode(bytes);
        },
        [&] {
            FreadWhole(loose, bytes);
            Decode(bytes);
        });

    const std::string big = WriteArchive("big.dat", 10000, "last");
    const std::string last = "PICTURE9999.BMP";
    // the budget of 2 ms, as a baseline that takes just that long
    auto twoMilliseconds = [] {
        const double until = vesk::bench::Now() + 0.002;
        while (vesk::bench::Now() < until) {}
    };
    vesk::bench::CompareRatio(
        "archive_index_build_10000_entries_vs_2ms", 1.0,
        [&] {
            vesk::ArchiveCache fresh;
            if (!fresh.Read(big, last, bytes)) std::abort();
        },
        twoMilliseconds);
    for (const std::string& path : {small, loose, big}) std::remove(path.c_str());
    rmdir(folder);
    return 0;
}
