// Files replaced whole: what is written goes to a hidden temporary file beside the target, and
// only a complete, synced file is renamed into place. Until then the old file stays byte-identical;
// a failed or abandoned write removes its temporary file, and the next write of the same target
// removes the temporaries that a killed run left.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/base/files.h"

namespace vesk {

class AtomicFileWriter {
public:
    // Removes the stale temporaries of name's target (ours, no longer locked by a live writer) and
    // opens a new one for name (found as PathForWriting finds it). An existing target must
    // be a regular file the user may write; it keeps its permission bits, a new one gets 0666 less
    // the umask. A target that is a symbolic link is itself replaced by a plain new file; the file
    // it names stays as it was.
    explicit AtomicFileWriter(std::string_view name);
    ~AtomicFileWriter();  // discards what was not committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // Appends bytes; every write is checked, and after one failure every later call fails too.
    bool Write(std::string_view bytes);

    // Syncs the temporary file, renames it over the target and syncs the folder. False (and the
    // temporary removed, the old file untouched) when anything before the rename fails.
    bool Commit();

    // Removes the temporary file; the target stays as it was.
    void Discard();

    // True when source is the file that this writer replaces.
    bool Replaces(const RegularFileReader& source) const;

private:
    std::string target_, folder_, temp_;
    int fd_ = -1;
    bool failed_ = false;
    bool hasOld_ = false;
    dev_t oldDevice_ = 0;
    ino_t oldInode_ = 0;
};

// The system calls that carry a write, in the order a commit makes them: the bytes are written
// (the writer keeps no buffer of its own), the file is synced, renamed over the target, and the
// folder synced. Tests put calls of their own here to watch the order or make a step fail; each
// must do what the call it stands for does.
struct AtomicFileCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t size);
    int (*fsync)(int fd);  // the temporary file's, then the folder's
    int (*rename)(const char* from, const char* to);
};
AtomicFileCalls SystemAtomicFileCalls();
// Every writer from now on uses calls (SystemAtomicFileCalls() puts the system's back).
void SetAtomicFileCalls(const AtomicFileCalls& calls);

// Writes bytes as one AtomicFileWriter; false when any step fails.
bool WriteFileAtomic(std::string_view name, std::string_view bytes);

// The temporary files of a target are named "." + its name (cut to 200 bytes, so the name stays
// within the file system's limit) + ".tmp" + six random letters or digits, in the target's folder.
// True when entry (a bare name in that folder) is one of them, for instance left by a crash.
bool IsTemporaryFileOf(std::string_view targetLeaf, std::string_view entry);

// The target leaf (cut as above) that entry is a temporary file of, or empty when it is none.
std::string_view TemporaryFileTarget(std::string_view entry);

// Removes the temporary file at path when it is stale by the writer's rule: a regular file of
// ours that no live writer holds locked. Anything else stays.
void RemoveStaleTemporary(const std::string& path);

}  // namespace vesk
