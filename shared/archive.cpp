#include "shared/archive.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/files.h"
#include "platform/base/sjis.h"
#include "shared/scramble.h"

namespace vesk {

namespace {

// One line at offset: up to kArchiveLineMax bytes, the last of them its LF.
bool ReadArchiveLine(const ArchiveSource& source, uint64_t offset, std::string& line, uint64_t& next) {
    char buf[kArchiveLineMax];
    size_t got = source.ReadAt(offset, buf, sizeof buf);
    const char* lf = static_cast<const char*>(std::memchr(buf, '\n', got));
    if (!lf) return false;
    size_t length = static_cast<size_t>(lf - buf);
    // A CR can only stand in a damaged line; the line ends there as it would for the LF.
    const char* cr = static_cast<const char*>(std::memchr(buf, '\r', length));
    line.assign(buf, cr ? static_cast<size_t>(cr - buf) : length);
    next = offset + length + 1;
    return true;
}

bool IsStrictSize(std::string_view text) {
    if (text.empty() || text.size() > 10) return false;
    if (text.size() > 1 && text[0] == '0') return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
}

// The entry at offset, or false when none parses there.
bool ReadEntryAt(const ArchiveSource& source, uint64_t offset, uint8_t key, bool strict, ArchiveEntry& entry,
                 uint64_t& next) {
    std::string nameLine, sizeLine;
    uint64_t afterName = 0, afterSize = 0;
    if (!ReadArchiveLine(source, offset, nameLine, afterName)) return false;
    if (!ReadArchiveLine(source, afterName, sizeLine, afterSize)) return false;
    ScrambleBytes(sizeLine.data(), sizeLine.size(), key);
    if (strict && !IsStrictSize(sizeLine)) return false;
    int32_t size = ParseArchiveSize(sizeLine);
    if (size < 0) return false;
    if (afterSize > source.Size() || static_cast<uint64_t>(size) > source.Size() - afterSize) return false;
    ScrambleBytes(nameLine.data(), nameLine.size(), key);
    entry.name = std::string(ArchiveBareName(nameLine));
    entry.offset = afterSize;
    entry.size = static_cast<uint32_t>(size);
    next = afterSize + static_cast<uint64_t>(size);
    return true;
}

}  // namespace

size_t ArchiveBytes::ReadAt(uint64_t offset, char* dst, size_t count) const {
    if (offset >= bytes_.size()) return 0;
    size_t n = std::min<uint64_t>(count, bytes_.size() - offset);
    std::memcpy(dst, bytes_.data() + offset, n);
    return n;
}

std::string ArchiveEntryLines(std::string_view name, uint32_t size, uint8_t key) {
    std::string out = ScrambledLine(std::string(name), key);
    out.push_back('\n');
    out += ScrambledLine(std::to_string(size), key);
    out.push_back('\n');
    return out;
}

std::string_view ArchiveBareName(std::string_view path) { return BareFileName(path); }

std::string FoldArchiveName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

int32_t ParseArchiveSize(std::string_view text) {
    int64_t value = 0;
    bool negative = false;
    bool sawDigit = false;
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            value = std::min(kLimit, value * 10 + (c - '0'));
        } else if (!sawDigit && c == '-') {
            negative = !negative;
        } else if (!sawDigit && c == '+') {
            continue;
        } else {
            break;
        }
    }
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

ArchiveScan ScanArchive(const ArchiveSource& source, uint8_t key, bool strict) {
    ArchiveScan scan;
    uint64_t offset = 0;
    const uint64_t end = source.Size();
    ArchiveEntry entry;
    while (offset < end) {
        uint64_t next = 0;
        if (!ReadEntryAt(source, offset, key, strict, entry, next)) return scan;
        scan.entries.push_back(entry);
        offset = next;
    }
    scan.endsExactly = true;
    return scan;
}

namespace {

// File names have no control bytes, and most have a dot.
bool HasControlByte(std::string_view name) {
    for (char c : name)
        if (static_cast<uint8_t>(c) < 0x20) return true;
    return false;
}
bool HasDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

// With a wrong constant every byte of a line moves by the same amount, so small sizes can still
// read as digits and a chain of entries can parse to the end by chance; the names then tell.
bool NamesLookRight(const std::vector<ArchiveEntry>& entries) {
    size_t withDot = 0;
    for (const auto& e : entries) {
        if (HasControlByte(e.name)) return false;
        if (HasDot(e.name)) ++withDot;
    }
    return withDot * 2 >= entries.size();
}

// Our constant reads the first entry header when both lines are there and the size line is a
// size as the builder writes it, or, that line being damaged, the name line is a file name.
bool OurConstantReadsFirstHeader(const ArchiveSource& source) {
    std::string nameLine, sizeLine;
    uint64_t afterName = 0, afterSize = 0;
    if (!ReadArchiveLine(source, 0, nameLine, afterName)) return false;
    if (!ReadArchiveLine(source, afterName, sizeLine, afterSize)) return false;
    ScrambleBytes(sizeLine.data(), sizeLine.size(), kScrambleKey);
    if (IsStrictSize(sizeLine)) return true;
    ScrambleBytes(nameLine.data(), nameLine.size(), kScrambleKey);
    const std::string_view name = ArchiveBareName(nameLine);
    return !HasControlByte(name) && HasDot(name);
}

}  // namespace

uint8_t FindArchiveKey(const ArchiveSource& source) {
    // Whatever ours reads is never given up for a guess: a damaged archive of ours would lose
    // the entries a neighbouring constant happens to misread.
    if (OurConstantReadsFirstHeader(source)) return kScrambleKey;
    for (int k = 0; k < 256; ++k) {
        uint8_t key = static_cast<uint8_t>(k);
        if (key == kScrambleKey) continue;
        ArchiveEntry first;
        uint64_t next = 0;
        // Most constants fail on the first size line; only those worth it scan the whole chain.
        if (!ReadEntryAt(source, 0, key, true, first, next)) continue;
        ArchiveScan scan = ScanArchive(source, key, true);
        if (scan.endsExactly && NamesLookRight(scan.entries)) return key;
    }
    return kScrambleKey;
}

ArchiveIndex ArchiveIndex::Build(const ArchiveSource& source) {
    ArchiveIndex index;
    index.key_ = FindArchiveKey(source);
    index.entries_ = ScanArchive(source, index.key_, false).entries;
    index.byName_.reserve(index.entries_.size());
    for (size_t i = 0; i < index.entries_.size(); ++i) index.byName_.emplace(FoldArchiveName(index.entries_[i].name), i);
    return index;
}

const ArchiveEntry* ArchiveIndex::Find(std::string_view path) const {
    auto it = byName_.find(FoldArchiveName(ArchiveBareName(path)));
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

bool FindArchiveEntryByRescan(const ArchiveSource& source, uint8_t key, std::string_view path, ArchiveEntry& found) {
    const std::string wanted = FoldArchiveName(ArchiveBareName(path));
    uint64_t offset = 0;
    ArchiveEntry entry;
    while (offset < source.Size()) {
        uint64_t next = 0;
        if (!ReadEntryAt(source, offset, key, false, entry, next)) return false;
        if (FoldArchiveName(entry.name) == wanted) {
            found = entry;
            return true;
        }
        offset = next;
    }
    return false;
}

bool ReadArchiveEntry(const ArchiveSource& source, const ArchiveEntry& entry, std::string& bytes) {
    bytes.resize(entry.size);
    if (source.ReadAt(entry.offset, bytes.data(), entry.size) != entry.size) {
        bytes.clear();
        return false;
    }
    return true;
}

ArchiveFile::ArchiveFile(int fd) : fd_(fd) {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        return;
    }
    size_ = static_cast<uint64_t>(st.st_size);
    stamp_.device = static_cast<uint64_t>(st.st_dev);
    stamp_.inode = static_cast<uint64_t>(st.st_ino);
    stamp_.size = size_;
    stamp_.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp_.changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

ArchiveFile::~ArchiveFile() {
    if (fd_ >= 0) close(fd_);
}

size_t ArchiveFile::ReadAt(uint64_t offset, char* dst, size_t count) const {
    if (fd_ < 0 || offset >= size_) return 0;
    count = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
    size_t done = 0;
    while (done < count) {
        ssize_t n = pread(fd_, dst + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool ArchiveCache::Read(std::string_view archivePath, std::string_view wanted, std::string& bytes) {
    bytes.clear();
    ArchiveFile file(OpenRegularFile(archivePath));
    if (!file.IsOpen()) return false;
    std::string key(archivePath);
    auto it = archives_.find(key);
    if (it == archives_.end() || !(it->second.stamp == file.FileStamp())) {
        Cached fresh{file.FileStamp(), ArchiveIndex::Build(file)};
        ++builds_;
        it = archives_.insert_or_assign(key, std::move(fresh)).first;
    }
    const ArchiveEntry* entry = it->second.index.Find(wanted);
    return entry && ReadArchiveEntry(file, *entry, bytes);
}

}  // namespace vesk
