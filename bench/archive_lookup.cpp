// Picture lookup in a data archive of 10,000 entries, the last one wanted: the indexed lookup
// the engine makes against the plain rescan from the start of the file. Both read the archive
// file as the engine does; the last line gives the ratio measured in this run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "bench/ratio.h"
#include "platform/base/files.h"
#include "shared/archive.h"

namespace {

constexpr int kEntries = 10000;

const std::string& ArchivePath() {
    static const std::string path = [] {
        char folder[] = "/tmp/vesk-bench-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        std::string p = std::string(folder) + "/veskadv.dat";
        std::ofstream out(p, std::ios::binary);
        const std::string data(2048, 'p');
        for (int i = 0; i < kEntries; ++i) {
            std::string name = "picture" + std::to_string(i) + ".bmp";
            out << vesk::ArchiveEntryLines(name, static_cast<uint32_t>(data.size())) << data;
        }
        return p;
    }();
    return path;
}

const std::string kWanted = "bg\\PICTURE" + std::to_string(kEntries - 1) + ".BMP";

void IndexedLookup(benchmark::State& state) {
    vesk::ArchiveCache cache;
    std::string bytes;
    cache.Read(ArchivePath(), kWanted, bytes);  // the first lookup builds the index
    for (auto _ : state) {
        if (!cache.Read(ArchivePath(), kWanted, bytes)) state.SkipWithError("not found");
        benchmark::DoNotOptimize(bytes.data());
    }
}

void PlainRescan(benchmark::State& state) {
    std::string bytes;
    for (auto _ : state) {
        vesk::ArchiveFile file(vesk::OpenRegularFile(ArchivePath()));
        vesk::ArchiveEntry entry;
        if (!vesk::FindArchiveEntryByRescan(file, vesk::kScrambleKey, kWanted, entry) ||
            !vesk::ReadArchiveEntry(file, entry, bytes))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(IndexedLookup);
BENCHMARK(PlainRescan);


}  // namespace

int main(int argc, char** argv) {
    vesk::bench::RatioReporter reporter;
    vesk::bench::RunWithRatio(argc, argv, reporter);
    double ratio = reporter.Ratio("PlainRescan", "IndexedLookup");
    if (ratio > 0)
        std::printf("archive lookup of the last of %d entries: plain rescan / indexed = %.1f\n", kEntries, ratio);
    std::string folder = vesk::FolderOf(ArchivePath());
    std::remove(ArchivePath().c_str());
    rmdir(folder.c_str());
    benchmark::Shutdown();
    return 0;
}
