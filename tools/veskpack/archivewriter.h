// The archive writer of the builder: turns the rows of the file list into the data archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vesk::pack {

// One data row of the builder's list: kind (the extension, not read here), name (the bare file
// name as on disk, usually UTF-8; written into the archive as Shift-JIS) and the source path.
struct ListRow {
    std::string kind;
    std::string name;
    std::string path;
};

// Sources this large do not fit the archive's size field (a signed 32-bit number).
constexpr uint64_t kMaxSourceBytes = 0x7FFFFFFF;

// Gets the buffer for one source of the given length; false when there is no memory for it.
// Tests replace it to make an allocation fail.
using BufferAllocator = std::function<bool(std::string& buffer, size_t length)>;
bool AllocateSourceBuffer(std::string& buffer, size_t length);

// Writes the rows, in order, into the archive at outputPath: a file whose path ends in ".dat"
// (any case) is appended as it stands, every other file becomes one entry. Reports through
// ShowMessage. The archive is built in a temporary file beside the output and renamed into
// place, so an earlier archive is replaced only by one written to its end. A quit asked for
// while it writes abandons the new archive within one piece of a source and reports the failure.
void WriteArchive(const std::vector<ListRow>& rows, const std::string& outputPath,
                  const BufferAllocator& allocate = AllocateSourceBuffer);

}  // namespace vesk::pack
