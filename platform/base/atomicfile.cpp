#include "platform/base/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/asciicase.h"
#include "platform/base/files.h"

namespace vesk {
namespace {

constexpr size_t kMaxLeafInTemporaryName = 200;
constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::string_view kRandomPart = "XXXXXX";

constexpr AtomicFileCalls kSystemCalls{::write, ::fsync, ::rename};
AtomicFileCalls g_calls = kSystemCalls;

std::string TemporaryPrefix(std::string_view targetLeaf) {
    std::string prefix = ".";
    prefix.append(targetLeaf.substr(0, kMaxLeafInTemporaryName));
    prefix.append(kTemporaryMark);
    return prefix;
}

mode_t NewFileMode() {
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = g_calls.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The rename itself reaches the disk with the folder.
void SyncFolder(const std::string& folder) {
    int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    g_calls.fsync(dirFd);
    close(dirFd);
}

bool IsRandomPart(std::string_view part) {
    if (part.size() != kRandomPart.size()) return false;
    for (char c : part) {
        const bool alnum = (c >= '0' && c <= '9') || IsAsciiLetter(c);
        if (!alnum) return false;
    }
    return true;
}

std::vector<std::string> TemporaryFilesOf(const std::string& folder, std::string_view leaf) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* e = readdir(dir)) {
        if (IsTemporaryFileOf(leaf, e->d_name)) names.emplace_back(e->d_name);
    }
    closedir(dir);
    return names;
}

// A writer holds a lock on its temporary file until the rename, and the lock ends with its process.
// So a temporary of ours that can be locked was left by a run that was killed mid-write; one that
// is locked belongs to a write going on now and stays. Only our own regular files are touched.
}  // namespace

void RemoveStaleTemporary(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {
    }, named{};
    const bool ours = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid();
    if (ours && flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        unlink(path.c_str());
    close(fd);
}

namespace {

void RemoveStaleTemporaries(const std::string& folder, std::string_view leaf) {
    for (const std::string& name : TemporaryFilesOf(folder, leaf)) RemoveStaleTemporary(folder + name);
}

// A new temporary file, locked for as long as it is open. One that a cleaner of another writer
// removed between its creation and the lock is made again.
int CreateLockedTemporary(std::string& path) {
    const std::string pattern = path;
    for (int attempt = 0; attempt < 8; ++attempt) {
        path = pattern;
        const int fd = mkstemp(path.data());
        if (fd < 0) return -1;
        struct stat st {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    return -1;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string_view name) {
    target_ = PathForWriting(name);
    if (target_.empty()) return;
    mode_t mode = NewFileMode();
    struct stat st {};
    // A symbolic link is replaced by the new file like a missing one: the rename lands on the link
    // itself, so a link planted in the game folder never carries a write to a file outside it.
    if (lstat(target_.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        // A file the user made read-only is not replaced behind their back, not even for root.
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || access(target_.c_str(), W_OK) != 0) return;
        mode = st.st_mode & 07777;
        hasOld_ = true;
        oldDevice_ = st.st_dev;
        oldInode_ = st.st_ino;
    }
    folder_ = FolderOf(target_);
    const std::string_view leaf = std::string_view(target_).substr(folder_.size());
    RemoveStaleTemporaries(folder_, leaf);
    temp_ = folder_ + TemporaryPrefix(leaf);
    temp_.append(kRandomPart);
    fd_ = CreateLockedTemporary(temp_);
    if (fd_ < 0) return;
    if (fchmod(fd_, mode) != 0) Discard();
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return false;
    if (!WriteAll(fd_, bytes)) failed_ = true;
    return !failed_;
}

bool AtomicFileWriter::Commit() {
    if (fd_ < 0) return false;
    // The file is closed (and its lock let go) only after the rename, so no other writer takes
    // it for a stale one; after a successful fsync the close has nothing left to report.
    const bool ok = !failed_ && g_calls.fsync(fd_) == 0 && g_calls.rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) unlink(temp_.c_str());
    close(fd_);
    fd_ = -1;
    if (!ok) return false;
    SyncFolder(folder_);
    return true;
}

void AtomicFileWriter::Discard() {
    if (fd_ < 0) return;
    unlink(temp_.c_str());
    close(fd_);
    fd_ = -1;
}

bool AtomicFileWriter::Replaces(const RegularFileReader& source) const {
    return hasOld_ && source.IsOpen() && source.Device() == static_cast<uint64_t>(oldDevice_) &&
           source.Inode() == static_cast<uint64_t>(oldInode_);
}

AtomicFileCalls SystemAtomicFileCalls() { return kSystemCalls; }

void SetAtomicFileCalls(const AtomicFileCalls& calls) { g_calls = calls; }

bool WriteFileAtomic(std::string_view name, std::string_view bytes) {
    AtomicFileWriter writer(name);
    return writer.Write(bytes) && writer.Commit();
}

bool IsTemporaryFileOf(std::string_view targetLeaf, std::string_view entry) {
    const std::string prefix = TemporaryPrefix(targetLeaf);
    return entry.size() == prefix.size() + kRandomPart.size() && entry.substr(0, prefix.size()) == prefix &&
           IsRandomPart(entry.substr(prefix.size()));
}

std::string_view TemporaryFileTarget(std::string_view entry) {
    const size_t tail = kTemporaryMark.size() + kRandomPart.size();
    if (entry.size() <= 1 + tail || entry[0] != '.') return {};
    const std::string_view leaf = entry.substr(1, entry.size() - 1 - tail);
    return IsTemporaryFileOf(leaf, entry) ? leaf : std::string_view{};
}

}  // namespace vesk
