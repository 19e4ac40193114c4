// The data archive: entries back to back, each a scrambled name line, a scrambled size line and
// the raw bytes. No header and no directory, so archives joined end to end read as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/files.h"
#include "shared/formatconstants.h"

namespace vesk {

// One entry as found in an archive: its bare name (unscrambled, as written) and where its bytes are.
struct ArchiveEntry {
    std::string name;
    uint64_t offset = 0;
    uint32_t size = 0;
};

// Lines longer than this (LF included) are not lines of an archive.
constexpr size_t kArchiveLineMax = 510;

// The bytes an archive is read from: a byte string, or a file read by offset.
class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to count bytes from offset; fewer only at the end of the source or on an error.
    virtual size_t ReadAt(uint64_t offset, char* dst, size_t count) const = 0;
    // Up to count bytes from offset, as ReadAt gives them: straight from the source where its
    // bytes are in memory, else copied into scratch (room for count bytes).
    virtual std::string_view ViewAt(uint64_t offset, size_t count, char* scratch) const {
        return {scratch, ReadAt(offset, scratch, count)};
    }
};

class ArchiveBytes : public ArchiveSource {
public:
    explicit ArchiveBytes(std::string_view bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, char* dst, size_t count) const override;
    std::string_view ViewAt(uint64_t offset, size_t count, char* scratch) const override;

private:
    std::string_view bytes_;
};

// The name and size lines of one entry, scrambled with key, each followed by LF.
std::string ArchiveEntryLines(std::string_view name, uint32_t size, uint8_t key = kScrambleKey);

// The part of a path behind its last "\", "/" or ":"; a 0x5C that is the second byte of a
// double-byte character is no separator.
std::string_view ArchiveBareName(std::string_view path);

// Names are compared with "A" to "Z" folded to lower case wherever they stand, also as the
// second byte of a double-byte character; this gives the key of that comparison.
std::string FoldArchiveName(std::string_view name);

// The number reading the size line goes through: blanks and tabs skipped, signs before the first
// digit, digits up to the first other byte; no digits give 0. Clamped to the int range.
int32_t ParseArchiveSize(std::string_view text);

// Entries from the start, in file order, up to the first that does not parse: a missing line, a
// line without its LF or longer than kArchiveLineMax, a negative size, or data that runs past the
// end. In strict form the size line must be exactly "%d" digits.
struct ArchiveScan {
    std::vector<ArchiveEntry> entries;
    bool endsExactly = false;  // the last entry's data ends exactly at the end of the source
};
ArchiveScan ScanArchive(const ArchiveSource& source, uint8_t key, bool strict);

// The archive's constant: ours whenever it reads the first entry header (so a damaged archive of
// ours is read as far as it goes); otherwise the one of the other 255 with which the archive
// parses exactly to its end with names that look like file names; else ours.
uint8_t FindArchiveKey(const ArchiveSource& source);

// Bare names to entries; of entries with one name (letter case aside) the first wins.
class ArchiveIndex {
public:
    ArchiveIndex() = default;
    static ArchiveIndex Build(const ArchiveSource& source);

    std::optional<ArchiveEntry> Find(std::string_view path) const;
    uint8_t Key() const { return key_; }
    size_t Count() const { return records_.size(); }

private:
    // An entry as held: its name is a stretch of names_, so building allocates nothing per entry.
    struct Record {
        uint64_t offset;
        size_t nameStart;
        uint32_t size;
        uint16_t nameLength;  // a line holds at most kArchiveLineMax bytes
    };
    static constexpr uint64_t kFreeSlot = 0;
    static constexpr size_t kMaxEntries = UINT32_MAX - 1;
    std::string_view NameOf(size_t record) const;

    uint8_t key_ = kScrambleKey;
    std::vector<Record> records_;
    std::string names_;
    // Open addressing, hashed and compared with the letters folded. A slot holds the high half of
    // the name's hash and the record's number + 1 (0: free), so a probe reads a name only when
    // the halves agree.
    std::vector<uint64_t> slots_;
};

// The plain reader: scans from the start, entry by entry, and returns the first entry whose
// name matches the bare name of path. Kept as the reference the index must agree with.
bool FindArchiveEntryByRescan(const ArchiveSource& source, uint8_t key, std::string_view path, ArchiveEntry& found);

// Reads the bytes of an entry; false on a short read.
bool ReadArchiveEntry(const ArchiveSource& source, const ArchiveEntry& entry, std::string& bytes);

// How far ahead the archive file reader reads when entry lines follow each other closely.
constexpr size_t kArchiveReadAhead = 256 * 1024;

// An open archive file, read by offset; the size is the one it had when opened.
class ArchiveFile : public ArchiveSource {
public:
    // Takes over fd (closed by the destructor).
    explicit ArchiveFile(int fd);
    // Takes over fd opened by OpenRegularFile, which told its status.
    ArchiveFile(int fd, const FileStatus& status);
    // The regular file name, opened as OpenRegularFile opens it.
    static ArchiveFile Open(std::string_view name);
    ~ArchiveFile() override;
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, char* dst, size_t count) const override;
    // leadBytes into lead, then count runs of size bytes each, one after another from offset, into
    // dst[0] .. dst[count - 1] with as few system calls as the system allows; how many bytes it
    // read in all.
    size_t ReadRunsAt(uint64_t offset, char* lead, size_t leadBytes, char* const* dst, size_t size,
                      size_t count) const;
    // Views of entry lines that follow each other closely come from one read ahead, so walking
    // an archive of many small entries costs few system calls; far apart, each is read alone.
    std::string_view ViewAt(uint64_t offset, size_t count, char* scratch) const override;

    // What tells a changed file: identity, size and the change times.
    using Stamp = FileStatus;
    const Stamp& FileStamp() const { return stamp_; }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    Stamp stamp_;
    mutable std::unique_ptr<char[]> window_;
    mutable uint64_t windowStart_ = 0;
    mutable size_t windowSize_ = 0;
    mutable uint64_t lastView_ = 0;
};

// The index of each archive file is built the first time it is read and reused while the file
// is unchanged on disk; a changed file is indexed anew, so a lookup always sees the file as it is.
class ArchiveCache {
public:
    // The bytes of the first entry named like the bare name of wanted in the archive at
    // archivePath (found as every data file is). False when the archive cannot be opened, holds
    // no such entry, or the entry cannot be read whole.
    bool Read(std::string_view archivePath, std::string_view wanted, std::string& bytes);
    // The same entry without its bytes, and the archive opened for reading them; false as Read
    // when the archive cannot be opened or holds no such entry.
    bool Locate(std::string_view archivePath, std::string_view wanted, std::unique_ptr<ArchiveFile>& file,
                ArchiveEntry& entry);
    // How many indexes were built so far.
    size_t IndexBuilds() const { return builds_; }

private:
    struct Cached {
        ArchiveFile::Stamp stamp;
        ArchiveIndex index;
    };
    std::unordered_map<std::string, Cached> archives_;
    size_t builds_ = 0;
};

}  // namespace vesk
