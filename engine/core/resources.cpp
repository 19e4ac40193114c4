// Resource access: pictures and wait icons come from the data archive first, then from loose
// files in the program folder.
#include <algorithm>

#include "engine/core/mainwindow.h"
#include "platform/base/files.h"
#include "shared/resolvepath.h"

bool TForm1::ReadArchiveFile(const char* path, std::string& bytes) {
    bytes.clear();
    char archive[512];
    if (!path || !*path || !FILE_DATA[0] || !ResolvePath(FILE_DATA, archive)) return false;
    return ArchiveIndexes.Read(archive, path, bytes);
}

bool TForm1::ReadLooseFile(const char* name, std::string& bytes) {
    bytes.clear();
    char path[512];
    if (!name || !*name || !ResolvePath(name, path)) return false;
    return vesk::ReadWholeFile(path, bytes) && !bytes.empty();
}

std::unique_ptr<TMemoryStream> TForm1::OpenResourceStream(const char* name) {
    char path[512];
    // A path that does not fit would name another file once cut: none.
    if (!name || !*name || !ResolvePath(name, path)) return nullptr;
    std::string bytes;
    if (!ReadArchiveFile(path, bytes) && !ReadLooseFile(path, bytes)) return nullptr;
    return std::make_unique<TMemoryStream>(std::move(bytes));
}

namespace {

// The first needed bytes of [offset, offset + size) of file, needed as bound says from them.
bool ReadPrefix(const vesk::ArchiveFile& file, uint64_t offset, uint64_t size, const TForm1::ResourceBound& bound,
                std::string& bytes) {
    const TBitmap::FileReader read = [&](uint64_t at, uint8_t* dst, size_t count) -> size_t {
        if (at >= size) return 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size - at));
        return file.ReadAt(offset + at, reinterpret_cast<char*>(dst), n);
    };
    const uint64_t needed = std::min(bound(read, size), size);
    bytes.resize(static_cast<size_t>(needed));
    if (file.ReadAt(offset, bytes.data(), bytes.size()) == bytes.size()) return true;
    bytes.clear();
    return false;
}

// Readers of [offset, offset + size) of file.
TBitmap::FileReader ReaderOf(const vesk::ArchiveFile& file, uint64_t offset, uint64_t size) {
    return [&file, offset, size](uint64_t at, uint8_t* dst, size_t count) -> size_t {
        if (at >= size) return 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size - at));
        return file.ReadAt(offset + at, reinterpret_cast<char*>(dst), n);
    };
}
TBitmap::RowsReader RowsReaderOf(const vesk::ArchiveFile& file, uint64_t offset, uint64_t size) {
    return [&file, offset, size](uint64_t at, uint8_t* lead, size_t leadBytes, uint8_t* const* rows, size_t rowBytes,
                                 size_t count) -> size_t {
        if (at > size || leadBytes > size - at || rowBytes == 0 || count > (size - at - leadBytes) / rowBytes) return 0;
        return file.ReadRunsAt(offset + at, reinterpret_cast<char*>(lead), leadBytes,
                               reinterpret_cast<char* const*>(rows), rowBytes, count);
    };
}

}  // namespace

bool TForm1::ReadResourceBitmap(const char* path, TBitmap& out) {
    char resolved[512], archive[512];
    if (!path || !*path || !ResolvePath(path, resolved)) return false;
    std::unique_ptr<vesk::ArchiveFile> packed;
    vesk::ArchiveEntry entry;
    if (FILE_DATA[0] && ResolvePath(FILE_DATA, archive) && ArchiveIndexes.Locate(archive, resolved, packed, entry)) {
        out.LoadFromFile(ReaderOf(*packed, entry.offset, entry.size), RowsReaderOf(*packed, entry.offset, entry.size),
                         entry.size);
        return true;
    }
    char loose[512];
    if (!ResolvePath(resolved, loose)) return false;
    const vesk::ArchiveFile file = vesk::ArchiveFile::Open(loose);
    // an empty file counts as missing, and so does one too large to be read whole
    if (!file.IsOpen() || file.Size() == 0 || file.Size() > vesk::kMaxWholeFileBytes) return false;
    out.LoadFromFile(ReaderOf(file, 0, file.Size()), RowsReaderOf(file, 0, file.Size()), file.Size());
    return true;
}

bool TForm1::ReadResourcePrefix(const char* path, const ResourceBound& bound, std::string& bytes) {
    bytes.clear();
    char resolved[512], archive[512];
    if (!path || !*path || !ResolvePath(path, resolved)) return false;
    std::unique_ptr<vesk::ArchiveFile> packed;
    vesk::ArchiveEntry entry;
    if (FILE_DATA[0] && ResolvePath(FILE_DATA, archive) && ArchiveIndexes.Locate(archive, resolved, packed, entry) &&
        ReadPrefix(*packed, entry.offset, entry.size, bound, bytes))
        return true;
    char loose[512];
    if (!ResolvePath(resolved, loose)) return false;
    const vesk::ArchiveFile file = vesk::ArchiveFile::Open(loose);
    // an empty file counts as missing, and so does one too large to be read whole
    if (!file.IsOpen() || file.Size() == 0 || file.Size() > vesk::kMaxWholeFileBytes) return false;
    return ReadPrefix(file, 0, file.Size(), bound, bytes) && !bytes.empty();
}
