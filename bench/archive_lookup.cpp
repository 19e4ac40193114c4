// The first lookup in a 10,000-entry and a 100,000-entry archive, which builds its index, against
// a plain read of the same archive file and a scan of its entry lines.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "bench/scenefiles.h"
#include "platform/base/files.h"
#include "platform/picture/graphics.h"
#include "shared/archive.h"
#include "shared/scramble.h"

namespace {

std::string g_folder;

std::string WriteArchive(const std::string& leaf, int entries, const std::string& last, size_t fillerBytes = 2048) {
    const std::string path = g_folder + "/" + leaf;
    vesk::bench::WriteFile(path, vesk::bench::ManyEntryArchive(entries, last, fillerBytes));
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

// Walks the entries of archive bytes: each name line to its LF, the size line unscrambled and
// read, the data skipped; the number of entries.
size_t ScanEntryLines(const std::string& bytes) {
    size_t at = 0, entries = 0;
    while (at < bytes.size()) {
        const size_t nameEnd = bytes.find('\n', at);
        if (nameEnd == std::string::npos) break;
        const size_t sizeEnd = bytes.find('\n', nameEnd + 1);
        if (sizeEnd == std::string::npos) break;
        char digits[32] = {};
        const size_t n = std::min<size_t>(sizeEnd - nameEnd - 1, sizeof digits - 1);
        std::memcpy(digits, bytes.data() + nameEnd + 1, n);
        vesk::ScrambleBytes(digits, n);
        uint64_t size = 0;
        for (size_t i = 0; i < n; ++i) size = size * 10 + static_cast<uint64_t>(digits[i] - '0');
        at = sizeEnd + 1 + size;
        ++entries;
    }
    return entries;
}

// The first lookup of the last entry in a fresh cache, which builds the index, against one read of
// the file and a scan of its entry lines; the archive is removed afterwards.
void IndexBuildFigure(const std::string& name, const std::string& archive, const std::string& last) {
    std::string bytes, whole;
    vesk::bench::CompareRatio(
        name, 1.5,
        [&] {
            vesk::ArchiveCache fresh;
            if (!fresh.Read(archive, last, bytes)) std::abort();
        },
        [&] {
            FreadWhole(archive, whole);
            benchmark::DoNotOptimize(ScanEntryLines(whole));
        });
    std::remove(archive.c_str());
}

}  // namespace

int main() {
    char folder[] = "/tmp/vesk-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    g_folder = folder;
    IndexBuildFigure("archive_index_build_10000_entries_vs_read_and_scan", WriteArchive("big.dat", 10000, "last"),
                     "PICTURE9999.BMP");
    // Ten times the entries, of small pictures (29 MB): the index must grow as the archive does.
    IndexBuildFigure("archive_index_build_100000_entries_vs_read_and_scan",
                     WriteArchive("many.dat", 100000, "last", 270), "PICTURE99999.BMP");
    rmdir(folder);
    return 0;
}
