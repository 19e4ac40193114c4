// Damaged archives: the index never crashes, its entries lie inside the archive, and every
// lookup agrees with the plain rescan.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "shared/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    vesk::ArchiveBytes source(bytes);
    vesk::ArchiveIndex index = vesk::ArchiveIndex::Build(source);
    vesk::ArchiveScan scan = vesk::ScanArchive(source, index.Key(), false);
    for (const vesk::ArchiveEntry& e : scan.entries) {
        // The bound is written as size > size - offset so that offset + size cannot wrap around.
        // For example, offset 10 with size 5 in a 12-byte input aborts.
        if (e.offset > size || e.size > size - e.offset) std::abort();
        // The index is asked for the name behind a folder path while the rescan gets the bare
        // name. Both must find the entry at the same offset.
        const std::optional<vesk::ArchiveEntry> viaIndex = index.Find("folder\\" + e.name);
        vesk::ArchiveEntry viaRescan;
        bool found = vesk::FindArchiveEntryByRescan(source, index.Key(), e.name, viaRescan);
        if (!viaIndex || !found || viaIndex->offset != viaRescan.offset) std::abort();
        std::string out;
        // Reading through the index's entry must succeed and give exactly its size in bytes.
        if (!vesk::ReadArchiveEntry(source, *viaIndex, out) || out.size() != viaIndex->size) std::abort();
    }
    vesk::ArchiveEntry none;
    // A name that is probably absent only has to get the same yes or no from the index and from
    // the rescan.
    if (index.Find("zz-not-there.bmp").has_value() !=
        vesk::FindArchiveEntryByRescan(source, index.Key(), "zz-not-there.bmp", none))
        std::abort();
    return 0;
}
