#include "tools/veskpack/archivewriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/base/files.h"
#include "platform/base/sjis.h"
#include "platform/forms.h"
#include "shared/archive.h"

namespace vesk::pack {

namespace {

// The texts are Shift-JIS; written here in UTF-8 and converted once.
const std::string& CannotWriteText() {
    static const std::string text = Utf8ToSjis("ファイルの書き出しに失敗しました");
    return text;
}

void ShowCannotRead(const std::string& sjisName) {
    static const std::string format = Utf8ToSjis("ファイルを読み込めません。[%s]");
    std::string text = format;
    text.replace(text.find("%s"), 2, sjisName);
    ShowMessage(text);
}

void ShowNoMemory() { ShowMessage(Utf8ToSjis("メモリーを確保できません")); }

// A name from the disk is UTF-8; the engine's scripts name it in Shift-JIS. A name that is not
// UTF-8 (already Shift-JIS) or has no Shift-JIS form is written as it stands.
std::string ArchiveNameOf(const std::string& name) {
    std::string sjis;
    if (TryUtf8ToSjis(name, sjis)) return sjis;
    return name;
}

// The name is its own line in the archive, and the reader takes lines of a bounded length.
bool FitsNameLine(const std::string& sjisName) {
    return sjisName.size() < kArchiveLineMax && sjisName.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

bool EndsInDat(const std::string& path) {
    std::string_view leaf = ArchiveBareName(path);
    size_t dot = leaf.rfind('.');
    return dot != std::string_view::npos && FoldArchiveName(leaf.substr(dot)) == ".dat";
}

bool WriteAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadExactly(int fd, char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The archive being written: a temporary file beside the output, renamed into place at the end.
class PendingArchive {
public:
    PendingArchive() = default;
    PendingArchive(const PendingArchive&) = delete;
    PendingArchive& operator=(const PendingArchive&) = delete;
    ~PendingArchive() {
        if (fd_ >= 0) Discard();
    }

    bool Open(const std::string& outputPath) {
        target_ = PathForWriting(outputPath);
        if (target_.empty()) return false;
        struct stat st {};
        // An archive linked in from elsewhere is replaced where the link points, and the link stays.
        if (lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (char* real = realpath(target_.c_str(), nullptr)) {
                target_ = real;
                free(real);
            }
        }
        mode_t mask = umask(022);
        umask(mask);
        mode_t mode = 0666 & ~mask;
        if (stat(target_.c_str(), &st) == 0) {
            // A read-only archive is not replaced, not even when running as root.
            if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || access(target_.c_str(), W_OK) != 0) return false;
            mode = st.st_mode & 07777;
            hasOld_ = true;
            oldDevice_ = st.st_dev;
            oldInode_ = st.st_ino;
        }
        folder_ = FolderOf(target_);
        // The temporary name stays within the file system's name limit whatever the output's length.
        temp_ = folder_ + "." + target_.substr(folder_.size(), 200) + ".tmpXXXXXX";
        fd_ = mkstemp(temp_.data());
        if (fd_ < 0) return false;
        if (fchmod(fd_, mode) != 0) {
            Discard();
            return false;
        }
        return true;
    }

    // The source open as fd is the archive being replaced.
    bool IsOutput(int fd) const {
        struct stat st {};
        return hasOld_ && fstat(fd, &st) == 0 && st.st_dev == oldDevice_ && st.st_ino == oldInode_;
    }

    bool Write(const char* data, size_t size) { return WriteAll(fd_, data, size); }

    bool Finish() {
        bool ok = fsync(fd_) == 0;
        if (close(fd_) != 0) ok = false;
        fd_ = -1;
        if (ok && rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
        if (!ok) {
            unlink(temp_.c_str());
            return false;
        }
        // The rename itself reaches the disk with the folder.
        int dirFd = open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd);
            close(dirFd);
        }
        return true;
    }

    void Discard() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        unlink(temp_.c_str());
    }

private:
    std::string target_, folder_, temp_;
    int fd_ = -1;
    bool hasOld_ = false;
    dev_t oldDevice_ = 0;
    ino_t oldInode_ = 0;
};

enum class RowResult { Written, Skipped, NoMemory, WriteFailed };

RowResult WriteRow(PendingArchive& archive, const ListRow& row, const BufferAllocator& allocate) {
    const std::string name = ArchiveNameOf(row.name);
    int fd = row.path.empty() ? -1 : OpenRegularFile(row.path);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) != 0) {
        close(fd);
        fd = -1;
    }
    // The archive listed in its own list is never read while it is being replaced; a source too
    // large for the size field, or a name that cannot be one line, cannot be stored.
    const bool rawAppend = EndsInDat(row.path);
    if (fd < 0 || archive.IsOutput(fd) || static_cast<uint64_t>(st.st_size) > kMaxSourceBytes ||
        (!rawAppend && !FitsNameLine(name))) {
        if (fd >= 0) close(fd);
        ShowCannotRead(name);
        return RowResult::Skipped;
    }
    const size_t length = static_cast<size_t>(st.st_size);
    if (length == 0) {
        close(fd);
        return RowResult::Skipped;
    }
    std::string buffer;
    if (!allocate(buffer, length)) {
        close(fd);
        return RowResult::NoMemory;
    }
    bool ok = ReadExactly(fd, buffer.data(), length);
    close(fd);
    if (ok && !rawAppend) {
        std::string lines = ArchiveEntryLines(name, static_cast<uint32_t>(length));
        ok = archive.Write(lines.data(), lines.size());
    }
    ok = ok && archive.Write(buffer.data(), length);
    return ok ? RowResult::Written : RowResult::WriteFailed;
}

}  // namespace

bool AllocateSourceBuffer(std::string& buffer, size_t length) {
    try {
        buffer.resize(length);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

void WriteArchive(const std::vector<ListRow>& rows, const std::string& outputPath, const BufferAllocator& allocate) {
    PendingArchive archive;
    if (!archive.Open(outputPath)) {
        ShowMessage(CannotWriteText());
        return;
    }
    for (const ListRow& row : rows) {
        RowResult result = WriteRow(archive, row, allocate);
        if (result == RowResult::NoMemory) {
            ShowNoMemory();
            // The entries before this row are whole; they make the archive, as far as it got.
            if (!archive.Finish()) ShowMessage(CannotWriteText());
            return;
        }
        if (result == RowResult::WriteFailed) {
            archive.Discard();
            ShowMessage(CannotWriteText());
            return;
        }
    }
    if (!archive.Finish()) ShowMessage(CannotWriteText());
}

}  // namespace vesk::pack
