/*
 * Maps names written for Windows onto the disk and reads the files they name. ToFileSystemPath
 * turns a name into a slash path. FindConvertedPath then tries that path as written, and otherwise
 * walks it one component at a time, settling each missing component with FindEntryIgnoringCase,
 * which scans the directory for a raw or converted match that ignores case. The lookup, open and
 * write-path functions go through that pair. RegularFileReader wraps the descriptor
 * OpenRegularFile returns and keeps the size, device and inode from its one fstat.
 */
#include "platform/base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/base/asciicase.h"
#include "platform/base/sjis.h"
#include "platform/base/terminaltext.h"

namespace vesk {
namespace {

// Each step advances by the length Utf8SequenceLength reports at i. A length of 0 fails the check,
// and it also stops a loop that would otherwise never advance.
bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0, len = 0; i < s.size(); i += len)
        if ((len = Utf8SequenceLength(s, i)) == 0) return false;
    return true;
}

bool HasHighByte(std::string_view s) {
    for (char c : s)
        if (static_cast<uint8_t>(c) >= 0x80) return true;
    return false;
}

// An empty folder stands for the current directory, so the leaf comes back alone. A '/' is added
// only when missing, so "/" and "a" give "/a", not "//a".
std::string Join(const std::string& folder, std::string_view leaf) {
    if (folder.empty()) return std::string(leaf);
    std::string out = folder;
    if (out.back() != '/') out.push_back('/');
    out.append(leaf);
    return out;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Finds the entry of folder whose name matches part without regard to case. Raw-byte matches
// win over matches of the UTF-8 form; among several, the smallest name wins, so the choice does
// not depend on the order in which the directory lists its entries.
bool FindEntryIgnoringCase(const std::string& folder, std::string_view part, std::string& match) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    std::string utf8;
    // When the conversion fails, utf8 is never compared and convertedMatch stays empty.
    bool haveUtf8 = HasHighByte(part) && TrySjisToUtf8(part, utf8);
    // A name written in UTF-8 already (a game made on Linux) is compared as UTF-8 too: its
    // multi-byte sequences hold only bytes >= 0x80, which ASCII folding leaves alone.
    bool partIsUtf8 = HasHighByte(part) && IsValidUtf8(part);
    std::string rawMatch, convertedMatch;
    while (dirent* e = readdir(dir)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        if (SameNameIgnoringCase(entry, part) || (partIsUtf8 && SameIgnoringAsciiCase(entry, part))) {
            // Entries "A.BMP" and "a.bmp" both match "a.bmp"; "A.BMP" is kept because 0x41 sorts
            // before 0x61.
            if (rawMatch.empty() || entry < rawMatch) rawMatch.assign(entry);
        } else if (haveUtf8 && SameIgnoringAsciiCase(entry, utf8)) {
            if (convertedMatch.empty() || entry < convertedMatch) convertedMatch.assign(entry);
        }
    }
    closedir(dir);
    // No directory entry has an empty name, so an empty string means "no match" in both
    // candidates.
    match = !rawMatch.empty() ? rawMatch : convertedMatch;
    return !match.empty();
}

// Empty components are dropped, so "/a//b/" gives "a" and "b", and the caller restores the root.
// Looping while start <= size takes a last component that has no slash after it; start = size + 1
// ends the loop.
std::vector<std::string_view> SplitComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Walks an already converted path component by component.
bool FindConvertedPath(const std::string& path, std::string& found) {
    if (path.empty()) return false;
    // A path that exists as written needs no directory scans at all.
    if (Exists(path)) {
        found = path;
        return true;
    }
    std::string current = path[0] == '/' ? "/" : "";
    for (std::string_view part : SplitComponents(path)) {
        std::string exact = Join(current, part);
        // "." and ".." are taken as written without a scan, as is any component that exists with
        // its exact spelling.
        if (part == "." || part == ".." || Exists(exact)) {
            current = exact;
            continue;
        }
        std::string match;
        // Any component without a match ends the walk. "Data/BG/a.bmp" against a disk holding
        // "data/bg/A.BMP" resolves "data", then "data/bg", then "data/bg/A.BMP".
        if (!FindEntryIgnoringCase(current, part, match)) return false;
        current = Join(current, match);
    }
    if (!Exists(current)) return false;
    found = current;
    return true;
}

bool IsRegular(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ToFileSystemPath(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    if (name.size() >= 2 && IsAsciiLetter(name[0]) &&
        name[1] == ':' && (name.size() == 2 || name[2] == '\\' || name[2] == '/'))
        i = 2;
    while (i < name.size()) {
        size_t len = CodePageCharLength(name, i);
        if (len == 1 && name[i] == '\\') out.push_back('/');
        else out.append(name.substr(i, len));
        i += len;
    }
    return out;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    while (i < a.size()) {
        size_t len = CodePageCharLength(a, i);
        // Trail bytes can fall in the ASCII letter range, so a double-byte character is compared
        // byte for byte. b's character length follows from a's, because its lead byte must match
        // exactly.
        if (len == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
        } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
        i += len;
    }
    return true;
}

bool FindPath(std::string_view name, std::string& found) { return FindConvertedPath(ToFileSystemPath(name), found); }

bool FindRegularFile(std::string_view name, std::string& found) {
    std::string path;
    if (!FindPath(name, path) || !IsRegular(path)) return false;
    found = path;
    return true;
}

bool RegularFileExists(std::string_view name) {
    std::string found;
    return FindRegularFile(name, found);
}

bool DirectoryExists(std::string_view name) {
    std::string found;
    struct stat st {};
    return FindPath(name, found) && stat(found.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PathForWriting(std::string_view name) {
    std::string path = ToFileSystemPath(name);
    // A trailing '/' names a folder, so there is no file to write to.
    if (path.empty() || path.back() == '/') return {};
    size_t slash = path.rfind('/');
    std::string folder;
    std::string_view leaf = path;
    // A name without '/' leaves folder empty, which is the current directory.
    if (slash != std::string::npos) {
        std::string wanted = path.substr(0, slash + 1);
        struct stat st {};
        if (!FindConvertedPath(wanted, folder) || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
        leaf = std::string_view(path).substr(slash + 1);
    }
    if (leaf == "." || leaf == "..") return {};
    std::string exact = Join(folder, leaf);
    // The choices run in order: the exact name, then an existing entry that differs only in case,
    // then a new leaf converted to UTF-8, and last the leaf as given.
    if (Exists(exact)) return exact;
    std::string match;
    if (FindEntryIgnoringCase(folder, leaf, match)) return Join(folder, match);
    std::string utf8;
    if (HasHighByte(leaf) && TrySjisToUtf8(leaf, utf8)) return Join(folder, utf8);
    return exact;
}

bool RegularFileStatus(int fd, FileStatus& status) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    status.device = static_cast<uint64_t>(st.st_dev);
    status.inode = static_cast<uint64_t>(st.st_ino);
    status.size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds are folded into one count of nanoseconds, so 1 s and 5 ns give
    // 1000000005.
    status.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    status.changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

namespace {

int OpenRegularPath(const std::string& path, FileStatus& status) {
    // O_NONBLOCK keeps a FIFO from blocking the open; what is opened is judged by fstat. It stays
    // set: reads of a regular file never wait for it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    if (!RegularFileStatus(fd, status)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int OpenRegularFile(std::string_view name, FileStatus& status) {
    // The name as written opens without a lookup of its own; only a name that does not is looked
    // up without regard to case.
    const std::string path = ToFileSystemPath(name);
    const int fd = OpenRegularPath(path, status);
    if (fd >= 0) return fd;
    std::string found;
    // found == path means the lookup reached the same path that just failed to open, so a second
    // open would fail the same way.
    if (!FindConvertedPath(path, found) || found == path) return -1;
    return OpenRegularPath(found, status);
}

int OpenRegularFile(std::string_view name) {
    FileStatus status;
    return OpenRegularFile(name, status);
}

RegularFileReader::RegularFileReader(std::string_view name) {
    FileStatus status;
    fd_ = OpenRegularFile(name, status);
    // On failure the reader stays closed, and every read method reports failure.
    if (fd_ < 0) return;
    size_ = status.size;
    device_ = status.device;
    inode_ = status.inode;
}

RegularFileReader::~RegularFileReader() {
    if (fd_ >= 0) close(fd_);
}

bool RegularFileReader::ReadExactly(char* dst, size_t size) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd_, dst + done, size - done);
        // An interrupted read is retried. A result of 0 before size bytes arrive means the file
        // ended early, which counts as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool RegularFileReader::ReadToEnd(std::string& out, size_t maxBytes) {
    out.clear();
    // The size from open time is only a first check. The loop still counts bytes, so a file that
    // grew past maxBytes after opening also fails.
    if (fd_ < 0 || size_ > maxBytes) return false;
    out.reserve(static_cast<size_t>(size_));
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (out.size() + static_cast<size_t>(n) > maxBytes) return false;
        out.append(buf, static_cast<size_t>(n));
    }
}

namespace {
// The block size used both for alignment and for rounding: 2 MiB.
constexpr size_t kHugePage = size_t{2} << 20;
}  // namespace

void* AllocateFileBlock(size_t bytes) {
    if (bytes < kHugePage) {
        // A request for 0 bytes asks for 1, so every success yields a block to free.
        if (void* block = std::malloc(bytes ? bytes : 1)) return block;
        throw std::bad_alloc();
    }
    // The size is rounded up to a whole multiple of the alignment, which aligned_alloc requires: 3
    // MiB becomes 4 MiB.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) throw std::bad_alloc();
    madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the block works the same
    return block;
}

void FreeFileBlock(void* block) { std::free(block); }

long RegularFileReader::ReadSome(char* dst, size_t size) {
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t n = read(fd_, dst, size);
        if (n < 0 && errno == EINTR) continue;
        // Read results of 0 at the end and -1 on an error pass through unchanged.
        return static_cast<long>(n);
    }
}

bool ReadWholeFile(std::string_view name, std::string& bytes, size_t maxBytes) {
    bytes.clear();
    RegularFileReader file(name);
    std::string out;
    // The read goes into a local string, so bytes never holds part of a file. A missing file gives
    // a closed reader, whose ReadToEnd fails.
    if (!file.ReadToEnd(out, maxBytes)) return false;
    bytes.swap(out);
    return true;
}

std::string FolderOf(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // "a/b.txt" gives "a/", and "/x" gives "/".
    return std::string(path.substr(0, slash + 1));
}

std::vector<std::string> RegularFileNamesIn(std::string_view folder) {
    std::vector<std::string> names;
    const std::string path = ToFileSystemPath(folder);
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (!dir) return names;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        struct stat st {};
        // Flag 0 follows symbolic links. Entries that fail to stat are skipped, and "." and ".."
        // fall out as directories.
        if (fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

}  // namespace vesk
