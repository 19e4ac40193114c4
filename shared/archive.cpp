#include "shared/archive.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/asciicase.h"
#include "platform/base/files.h"
#include "platform/base/sjis.h"
#include "shared/scramble.h"

namespace vesk {

namespace {

// One line of an entry, cut at its LF (or a CR before it).
struct ArchiveLine {
    char bytes[kArchiveLineMax];
    size_t size = 0;
    std::string_view View() const { return {bytes, size}; }
    void Scramble(uint8_t key) { ScrambleBytes(bytes, size, key); }
};

// The line at from in view: at most kArchiveLineMax bytes, the last of them its LF. next is
// where the line after it starts. A byte loop: entry lines are a few bytes long.
bool CutLine(std::string_view view, size_t from, ArchiveLine& line, size_t& next) {
    const size_t reach = std::min(view.size(), from + kArchiveLineMax);
    size_t length = kArchiveLineMax;
    for (size_t i = from; i < reach; ++i) {
        const char c = view[i];
        // A CR can only stand in a damaged line; the line ends there as it would for the LF.
        if (c == '\r' && length == kArchiveLineMax) length = i - from;
        if (c != '\n') continue;
        line.size = std::min(length, i - from);
        std::memcpy(line.bytes, view.data() + from, line.size);
        next = i + 1;
        return true;
    }
    return false;
}

// The name and size lines of the entry at offset, still scrambled, read in one view.
struct EntryLines {
    ArchiveLine name, size;
    uint64_t dataOffset = 0;
};
bool ReadEntryLines(const ArchiveSource& source, uint64_t offset, EntryLines& lines) {
    char scratch[2 * kArchiveLineMax];
    const std::string_view view = source.ViewAt(offset, sizeof scratch, scratch);
    size_t afterName = 0, afterSize = 0;
    if (!CutLine(view, 0, lines.name, afterName)) return false;
    if (!CutLine(view, afterName, lines.size, afterSize)) return false;
    lines.dataOffset = offset + afterSize;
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

// The entry header at offset as read: the bare name (a view into lines), where the data is and
// how long, and where the next entry starts. Not to be copied, for the view.
struct ParsedEntry {
    EntryLines lines;
    std::string_view name;
    uint64_t dataOffset = 0, next = 0;
    uint32_t size = 0;
};

// The entry header at offset, or false when none parses there.
bool ParseEntryAt(const ArchiveSource& source, uint64_t offset, uint8_t key, bool strict, ParsedEntry& parsed) {
    EntryLines& lines = parsed.lines;
    if (!ReadEntryLines(source, offset, lines)) return false;
    const uint64_t afterSize = lines.dataOffset;
    lines.size.Scramble(key);
    if (strict && !IsStrictSize(lines.size.View())) return false;
    int32_t size = ParseArchiveSize(lines.size.View());
    if (size < 0) return false;
    if (afterSize > source.Size() || static_cast<uint64_t>(size) > source.Size() - afterSize) return false;
    lines.name.Scramble(key);
    parsed.name = ArchiveBareName(lines.name.View());
    parsed.dataOffset = afterSize;
    parsed.size = static_cast<uint32_t>(size);
    parsed.next = afterSize + static_cast<uint64_t>(size);
    return true;
}

// The entry at offset, or false when none parses there.
bool ReadEntryAt(const ArchiveSource& source, uint64_t offset, uint8_t key, bool strict, ArchiveEntry& entry,
                 uint64_t& next) {
    ParsedEntry parsed;
    if (!ParseEntryAt(source, offset, key, strict, parsed)) return false;
    entry.name.assign(parsed.name);
    entry.offset = parsed.dataOffset;
    entry.size = parsed.size;
    next = parsed.next;
    return true;
}

}  // namespace

size_t ArchiveBytes::ReadAt(uint64_t offset, char* dst, size_t count) const {
    if (offset >= bytes_.size()) return 0;
    size_t n = std::min<uint64_t>(count, bytes_.size() - offset);
    std::memcpy(dst, bytes_.data() + offset, n);
    return n;
}

std::string_view ArchiveBytes::ViewAt(uint64_t offset, size_t count, char*) const {
    if (offset >= bytes_.size()) return {};
    return bytes_.substr(static_cast<size_t>(offset), count);
}

std::string ArchiveEntryLines(std::string_view name, uint32_t size, uint8_t key) {
    std::string out = ScrambledLine(std::string(name), key);
    out.push_back('\n');
    out += ScrambledLine(std::to_string(size), key);
    out.push_back('\n');
    return out;
}

namespace {
// Entry names are bare as a rule; only a name with a separator byte needs the double-byte walk.
bool HasNameSeparator(std::string_view path) {
    for (char c : path)
        for (char separator : kNameSeparators)
            if (c == separator) return true;
    return false;
}
}  // namespace

std::string_view ArchiveBareName(std::string_view path) { return HasNameSeparator(path) ? BareFileName(path) : path; }

namespace {
// FNV-1a over the folded bytes.
uint64_t FoldedNameHash(std::string_view name) {
    uint64_t h = 14695981039346656037ull;
    for (char c : name) h = (h ^ static_cast<uint8_t>(AsciiLower(c))) * 1099511628211ull;
    return h;
}
}  // namespace

std::string FoldArchiveName(std::string_view name) {
    return AsciiLowered(name);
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

namespace {

enum class WalkEnd { Stopped, Unparsed, Exactly };

// Hands each entry from the start to visit (which returns false to stop) up to the first that
// does not parse, and tells how the walk ended.
template <class Visit>
WalkEnd WalkArchive(const ArchiveSource& source, uint8_t key, bool strict, const Visit& visit) {
    uint64_t offset = 0;
    const uint64_t end = source.Size();
    ArchiveEntry entry;
    while (offset < end) {
        uint64_t next = 0;
        if (!ReadEntryAt(source, offset, key, strict, entry, next)) return WalkEnd::Unparsed;
        if (!visit(entry)) return WalkEnd::Stopped;
        offset = next;
    }
    return WalkEnd::Exactly;
}

}  // namespace

ArchiveScan ScanArchive(const ArchiveSource& source, uint8_t key, bool strict) {
    ArchiveScan scan;
    scan.endsExactly = WalkArchive(source, key, strict, [&](ArchiveEntry& e) {
                           scan.entries.push_back(std::move(e));
                           return true;
                       }) == WalkEnd::Exactly;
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
    EntryLines lines;
    if (!ReadEntryLines(source, 0, lines)) return false;
    lines.size.Scramble(kScrambleKey);
    if (IsStrictSize(lines.size.View())) return true;
    lines.name.Scramble(kScrambleKey);
    const std::string_view name = ArchiveBareName(lines.name.View());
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
    // Each name is hashed while its line is at hand; the table is laid out once the count is known.
    std::vector<uint64_t> hashes;
    ParsedEntry parsed;
    const uint64_t end = source.Size();
    // Entry numbers must stay below the free mark; no archive that fits in memory comes near it.
    for (uint64_t offset = 0; offset < end && index.records_.size() < kMaxEntries; offset = parsed.next) {
        if (!ParseEntryAt(source, offset, index.key_, false, parsed)) break;
        index.records_.push_back(
            Record{parsed.dataOffset, index.names_.size(), parsed.size, static_cast<uint16_t>(parsed.name.size())});
        index.names_.append(parsed.name);
        hashes.push_back(FoldedNameHash(parsed.name));
    }
    size_t slots = 1;
    while (slots < index.records_.size() * 2) slots *= 2;
    index.slots_.assign(slots, kFreeSlot);
    const size_t mask = slots - 1;
    for (size_t i = 0; i < index.records_.size(); ++i) {
        const uint64_t tag = hashes[i] >> 32;
        for (size_t at = hashes[i] & mask;; at = (at + 1) & mask) {
            uint64_t& slot = index.slots_[at];
            if (slot == kFreeSlot) {
                slot = tag << 32 | (i + 1);
                break;
            }
            // An earlier entry of the same name keeps the slot.
            if (slot >> 32 == tag && SameIgnoringAsciiCase(index.NameOf(static_cast<uint32_t>(slot) - 1), index.NameOf(i)))
                break;
        }
    }
    return index;
}

std::string_view ArchiveIndex::NameOf(size_t record) const {
    const Record& r = records_[record];
    return std::string_view(names_).substr(r.nameStart, r.nameLength);
}

std::optional<ArchiveEntry> ArchiveIndex::Find(std::string_view path) const {
    if (slots_.empty()) return std::nullopt;
    const std::string_view name = ArchiveBareName(path);
    const uint64_t hash = FoldedNameHash(name);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint64_t slot = slots_[at];
        if (slot == kFreeSlot) return std::nullopt;
        const size_t record = static_cast<uint32_t>(slot) - 1;
        if (slot >> 32 == hash >> 32 && SameIgnoringAsciiCase(NameOf(record), name)) {
            const Record& r = records_[record];
            return ArchiveEntry{std::string(NameOf(record)), r.offset, r.size};
        }
    }
}

bool FindArchiveEntryByRescan(const ArchiveSource& source, uint8_t key, std::string_view path, ArchiveEntry& found) {
    const std::string_view wanted = ArchiveBareName(path);
    return WalkArchive(source, key, false, [&](ArchiveEntry& e) {
               if (!SameIgnoringAsciiCase(e.name, wanted)) return true;
               found = e;
               return false;
           }) == WalkEnd::Stopped;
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
    if (fd_ < 0) return;
    if (!RegularFileStatus(fd_, stamp_)) {
        close(fd_);
        fd_ = -1;
        return;
    }
    size_ = stamp_.size;
}

ArchiveFile::ArchiveFile(int fd, const FileStatus& status) : fd_(fd) {
    if (fd_ < 0) return;
    size_ = status.size;
    stamp_ = status;
}

ArchiveFile ArchiveFile::Open(std::string_view name) {
    FileStatus status;
    const int fd = OpenRegularFile(name, status);
    return ArchiveFile(fd, status);
}

ArchiveFile::~ArchiveFile() {
    if (fd_ >= 0) close(fd_);
}

std::string_view ArchiveFile::ViewAt(uint64_t offset, size_t count, char* scratch) const {
    if (fd_ < 0 || offset >= size_) return {};
    const size_t want = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
    const bool followsClosely = offset > lastView_ && offset - lastView_ < kArchiveReadAhead;
    lastView_ = offset;
    if (offset >= windowStart_ && offset - windowStart_ + want <= windowSize_)
        return {window_.get() + (offset - windowStart_), want};
    if (!followsClosely) return ArchiveSource::ViewAt(offset, count, scratch);
    if (!window_) window_.reset(new char[kArchiveReadAhead]);
    windowStart_ = offset;
    windowSize_ = ReadAt(offset, window_.get(), kArchiveReadAhead);
    return {window_.get(), std::min(want, windowSize_)};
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

size_t ArchiveFile::ReadRunsAt(uint64_t offset, char* lead, size_t leadBytes, char* const* dst, size_t size,
                               size_t count) const {
    if (fd_ < 0 || (size == 0 && count > 0)) return 0;
    // The lead goes with the first runs into one call; what of it comes short is read alone.
    std::vector<iovec> parts(std::min<size_t>(count + (leadBytes ? 1 : 0), IOV_MAX));
    size_t done = 0;  // whole runs read
    bool leadRead = leadBytes == 0;
    while (!leadRead || done < count) {
        size_t n = 0;
        if (!leadRead) parts[n++] = {lead, leadBytes};
        for (size_t r = done; n < parts.size() && r < count; ++r) parts[n++] = {dst[r], size};
        const uint64_t at = offset + (leadRead ? leadBytes : 0) + done * size;
        const ssize_t got = preadv(fd_, parts.data(), static_cast<int>(n), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size_t rest = static_cast<size_t>(got);
        if (!leadRead) {
            if (rest < leadBytes) {
                const size_t more = ReadAt(offset + rest, lead + rest, leadBytes - rest);
                if (more != leadBytes - rest) return rest + more;
                rest = 0;
            } else {
                rest -= leadBytes;
            }
            leadRead = true;
        }
        if (rest == 0) continue;
        const size_t whole = rest / size, part = rest % size;
        done += whole;
        if (part == 0) continue;
        // a short read ends inside a run: the rest of it alone
        const uint64_t runAt = offset + leadBytes + done * size;
        if (ReadAt(runAt + part, dst[done] + part, size - part) != size - part)
            return leadBytes + done * size + part;
        ++done;
    }
    return (leadRead ? leadBytes : 0) + done * size;
}

bool ArchiveCache::Locate(std::string_view archivePath, std::string_view wanted, std::unique_ptr<ArchiveFile>& file,
                          ArchiveEntry& entry) {
    FileStatus status;
    const int fd = OpenRegularFile(archivePath, status);
    file = std::make_unique<ArchiveFile>(fd, status);
    if (!file->IsOpen()) return false;
    std::string key(archivePath);
    auto it = archives_.find(key);
    if (it == archives_.end() || !(it->second.stamp == file->FileStamp())) {
        Cached fresh{file->FileStamp(), ArchiveIndex::Build(*file)};
        ++builds_;
        it = archives_.insert_or_assign(key, std::move(fresh)).first;
    }
    std::optional<ArchiveEntry> found = it->second.index.Find(wanted);
    if (!found) return false;
    entry = std::move(*found);
    return true;
}

bool ArchiveCache::Read(std::string_view archivePath, std::string_view wanted, std::string& bytes) {
    bytes.clear();
    std::unique_ptr<ArchiveFile> file;
    ArchiveEntry entry;
    return Locate(archivePath, wanted, file, entry) && ReadArchiveEntry(*file, entry, bytes);
}

}  // namespace vesk
