// File-system helpers that every reader and writer goes through.
//
// Games are folders made on Windows: scripts name files with backslashes, in any letter case,
// in Shift-JIS, while the disk usually holds UTF-8 names. Every name is looked up exactly first
// and then case-insensitively, one component at a time, comparing each directory entry with the
// component both as raw bytes and converted from CP932 to UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vesk {

// Blocks for whole files. A large one is laid out on huge pages where the system offers them:
// reading a file of many megabytes into fresh memory is otherwise spent mostly faulting in
// its pages one by one.
void* AllocateFileBlock(size_t bytes);
void FreeFileBlock(void* block);

// An allocator of such blocks whose growth leaves new elements unset, so that a block read into
// is written once, by the read, and not zeroed first.
template <class T>
struct UnsetOnGrowth {
    using value_type = T;
    UnsetOnGrowth() = default;
    template <class U>
    UnsetOnGrowth(const UnsetOnGrowth<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateFileBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { FreeFileBlock(p); }
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const UnsetOnGrowth<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const UnsetOnGrowth<U>&) const noexcept { return false; }
};

// Bytes read whole from a file.
using ByteBlock = std::vector<char, UnsetOnGrowth<char>>;

// Upper bound of a file read whole into memory; larger files count as unreadable.
constexpr size_t kMaxWholeFileBytes = size_t{1} << 30;

// Backslashes become '/', except the second byte of a Shift-JIS double-byte character (0x5C is a
// valid trail byte: "表" is 0x95 0x5C). A drive-letter prefix "X:" before a separator is dropped,
// so "C:\game\a.bmp" names "/game/a.bmp".
std::string ToFileSystemPath(std::string_view name);

// Compares two names the way the lookup does: ASCII letters without regard to case, never
// folding the second byte of a double-byte character.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Finds an existing file system object for name (any kind). found receives the path as it is on
// disk. False when no such object exists or the name is empty.
bool FindPath(std::string_view name, std::string& found);

// As FindPath, but only a regular file counts (never a directory, FIFO or device).
bool FindRegularFile(std::string_view name, std::string& found);
bool RegularFileExists(std::string_view name);
bool DirectoryExists(std::string_view name);

// The path to write name to: folders that exist are found as FindPath does, an existing file of
// the last component is reused with its own spelling, and a new last component is converted from
// CP932 to UTF-8 when it is valid Shift-JIS. Empty when the folder does not exist.
std::string PathForWriting(std::string_view name);

// What the one fstat of an opened file told: its identity, size and change times.
struct FileStatus {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0, changed = 0;  // nanoseconds
    bool operator==(const FileStatus& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified == o.modified &&
               changed == o.changed;
    }
};

// Opens a regular file for reading (O_RDONLY | O_CLOEXEC); never blocks on a FIFO or device.
// Returns the descriptor or -1; status is what the file was when opened.
int OpenRegularFile(std::string_view name);
int OpenRegularFile(std::string_view name, FileStatus& status);
// The status of an open file; false when it is no regular file or fstat fails.
bool RegularFileStatus(int fd, FileStatus& status);

// A regular file open for reading (as OpenRegularFile opens it), closed with the object.
class RegularFileReader {
public:
    explicit RegularFileReader(std::string_view name);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    uint64_t Size() const { return size_; }
    // Which file this is, so a writer can tell the file it replaces (AtomicFileWriter::Replaces).
    uint64_t Device() const { return device_; }
    uint64_t Inode() const { return inode_; }

    // Reads exactly size bytes from the current position; a short read is a failure.
    bool ReadExactly(char* dst, size_t size);
    // Reads from the current position to the end; false when that is more than maxBytes.
    bool ReadToEnd(std::string& out, size_t maxBytes);
    // Up to size bytes from the current position: how many, 0 at the end, -1 on an error.
    long ReadSome(char* dst, size_t size);

private:
    int fd_ = -1;
    uint64_t size_ = 0, device_ = 0, inode_ = 0;
};

// Reads the whole regular file into bytes, every read checked. False (bytes empty) when the file
// is missing, not a regular file, unreadable or larger than maxBytes.
bool ReadWholeFile(std::string_view name, std::string& bytes, size_t maxBytes = kMaxWholeFileBytes);

// The folder part of a path with its closing '/', or empty when it has none.
std::string FolderOf(std::string_view path);

// The names (as the disk spells them, no folder) of the regular files in a folder, a symbolic
// link counting as what it points to; empty when the folder cannot be read. In no particular
// order.
std::vector<std::string> RegularFileNamesIn(std::string_view folder);

}  // namespace vesk
