#include "platform/base/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/base/files.h"

namespace vesk {
namespace {

constexpr size_t kMaxLeafInTemporaryName = 200;
constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::string_view kRandomPart = "XXXXXX";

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
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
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
    fsync(dirFd);
    close(dirFd);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string_view name) {
    target_ = PathForWriting(name);
    if (target_.empty()) return;
    struct stat st {};
    if (lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(target_.c_str(), nullptr)) {
            target_ = real;
            free(real);
        }
    }
    mode_t mode = NewFileMode();
    if (stat(target_.c_str(), &st) == 0) {
        // A file the user made read-only is not replaced behind their back, not even for root.
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || access(target_.c_str(), W_OK) != 0) return;
        mode = st.st_mode & 07777;
        hasOld_ = true;
        oldDevice_ = st.st_dev;
        oldInode_ = st.st_ino;
    }
    folder_ = FolderOf(target_);
    temp_ = folder_ + TemporaryPrefix(std::string_view(target_).substr(folder_.size()));
    temp_.append(kRandomPart);
    fd_ = mkstemp(temp_.data());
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
    bool ok = !failed_ && fsync(fd_) == 0;
    if (close(fd_) != 0) ok = false;
    fd_ = -1;
    if (ok && rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
    if (!ok) {
        unlink(temp_.c_str());
        return false;
    }
    SyncFolder(folder_);
    return true;
}

void AtomicFileWriter::Discard() {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
    unlink(temp_.c_str());
}

bool AtomicFileWriter::Replaces(const RegularFileReader& source) const {
    return hasOld_ && source.IsOpen() && source.Device() == static_cast<uint64_t>(oldDevice_) &&
           source.Inode() == static_cast<uint64_t>(oldInode_);
}

bool WriteFileAtomic(std::string_view name, std::string_view bytes) {
    AtomicFileWriter writer(name);
    return writer.Write(bytes) && writer.Commit();
}

bool IsTemporaryFileOf(std::string_view targetLeaf, std::string_view entry) {
    const std::string prefix = TemporaryPrefix(targetLeaf);
    return entry.size() == prefix.size() + kRandomPart.size() && entry.substr(0, prefix.size()) == prefix;
}

}  // namespace vesk
