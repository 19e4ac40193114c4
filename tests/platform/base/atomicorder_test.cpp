// The order in which the atomic writer's system calls reach the disk, watched through calls of
// the test's own that do the real work and note each step: all bytes written, the file synced,
// renamed over the target, the folder synced. A step dropped or moved fails here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/atomicfile.h"
#include "platform/tempfolder.h"

namespace {

using vesk::test::TempFolder;

// A device and inode pair names a file whatever it is called, so a step can be matched to the file
// written even after the rename.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity& o) const { return device == o.device && inode == o.inode; }
};

Identity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// One noted system call; back-to-back writes to the same file merge into a single step whose bytes
// field holds their total.
struct Step {
    std::string what;  // "write", "sync file", "sync folder", "rename"
    Identity file;
    size_t bytes = 0;  // of a run of writes
};

// Shared by the noting calls and the fixture. SetUp clears both before each test, and each loop
// pass clears g_steps again.
std::vector<Step> g_steps;
std::string g_fail;  // the step that fails with EIO, or empty

// Makes the named step fail with EIO instead of calling the system. The step is noted first, so a
// failure shows up as the last entry.
bool Failing(const std::string& what) {
    if (g_fail != what) return false;
    errno = EIO;
    return true;
}

ssize_t NotedWrite(int fd, const void* bytes, size_t size) {
    struct stat st {};
    // The identity is taken before the write, so it names the file behind fd whatever the write
    // does.
    fstat(fd, &st);
    const ssize_t n = ::write(fd, bytes, size);
    // Failed or zero-length writes add no step.
    if (n <= 0) return n;
    // A new run starts when the last step is not a write or was to another file; otherwise the
    // bytes add to that run. Writes of 5, 9 and the rest of kNew to one file give one step
    // totalling kNew.size().
    if (g_steps.empty() || g_steps.back().what != "write" || !(g_steps.back().file == IdentityOf(st)))
        g_steps.push_back({"write", IdentityOf(st), 0});
    g_steps.back().bytes += static_cast<size_t>(n);
    return n;
}

int NotedFsync(int fd) {
    struct stat st {};
    fstat(fd, &st);
    // S_ISDIR tells a folder sync from a file sync, and the name chosen is also the key that
    // g_fail is compared with.
    const std::string what = S_ISDIR(st.st_mode) ? "sync folder" : "sync file";
    g_steps.push_back({what, IdentityOf(st), 0});
    return Failing(what) ? -1 : ::fsync(fd);
}

int NotedRename(const char* from, const char* to) {
    struct stat st {};
    // lstat of the source, taken before the rename, records the temporary itself rather than
    // anything a link might name, so it can be compared with the file written.
    lstat(from, &st);
    g_steps.push_back({"rename", IdentityOf(st), 0});
    return Failing("rename") ? -1 : ::rename(from, to);
}

class AtomicOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_steps.clear();
        g_fail.clear();
        // Routes the atomic writer's write, fsync and rename through the noting calls; TearDown
        // puts the system calls back so later tests use the real ones.
        vesk::SetAtomicFileCalls({NotedWrite, NotedFsync, NotedRename});
        // An existing target whose contents a failed write must leave in place.
        dir.Write("razezivi.ini", "old settings");
    }
    void TearDown() override { vesk::SetAtomicFileCalls(vesk::SystemAtomicFileCalls()); }

    std::vector<std::string> StepNames() const {
        std::vector<std::string> names;
        for (const Step& s : g_steps) names.push_back(s.what);
        return names;
    }
    Identity Folder() const {
        struct stat st {};
        stat(dir.Path().c_str(), &st);
        return IdentityOf(st);
    }
    // Counts the entries in the folder; 1 means only the target is left and no temporary remains.
    size_t Entries() const { return std::distance(std::filesystem::directory_iterator(dir.Path()), {}); }

    TempFolder dir;
};

const std::string kNew = "[SCREEN]\r\nFULL=0\r\n[TEXT]\r\nTELOWAIT=30\r\n";

struct Way {
    const char* what;
    std::function<bool(const std::string& path)> write;
};

// Each test runs both ways of writing: one call with the whole text, and a streamed writer fed
// three parts and then committed.
const Way kWays[] = {
    {"whole", [](const std::string& path) { return vesk::WriteFileAtomic(path, kNew); }},
    {"in parts",
     [](const std::string& path) {
         vesk::AtomicFileWriter writer(path);
         // The pieces 0–5, 5–14 and 14 to the end cover kNew once each; && stops at the first
         // failure, so a failed write skips the commit.
         return writer.Write(kNew.substr(0, 5)) && writer.Write(kNew.substr(5, 9)) && writer.Write(kNew.substr(14)) &&
                writer.Commit();
     }},
};

TEST_F(AtomicOrderTest, EveryByteIsWrittenThenTheFileSyncedRenamedAndTheFolderSynced) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        g_steps.clear();
        ASSERT_TRUE(way.write(dir / "razezivi.ini"));
        EXPECT_EQ(dir.Read("razezivi.ini"), kNew);
        ASSERT_EQ(StepNames(), (std::vector<std::string>{"write", "sync file", "rename", "sync folder"}));
        EXPECT_EQ(g_steps[0].bytes, kNew.size()) << "every byte is written before the sync";
        EXPECT_EQ(g_steps[1].file, g_steps[0].file) << "the file synced is the one written";
        EXPECT_EQ(g_steps[2].file, g_steps[0].file) << "the file renamed is the one synced";
        EXPECT_EQ(g_steps[3].file, Folder()) << "the folder synced is the target's";
        EXPECT_EQ(Entries(), 1u);
    }
}

TEST_F(AtomicOrderTest, AFailedSyncOrRenameLeavesTheOldFileAndNoTemporary) {
    struct Case {
        const char* fail;
        std::vector<std::string> steps;  // none after the failed one
    } const cases[] = {
        {"sync file", {"write", "sync file"}},
        {"rename", {"write", "sync file", "rename"}},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.what) + ", " + c.fail + " fails");
            g_steps.clear();
            g_fail = c.fail;
            // The write must report failure, and the expected steps show that a failed file sync
            // stops before the rename and a failed rename stops before the folder sync.
            EXPECT_FALSE(way.write(dir / "razezivi.ini"));
            EXPECT_EQ(StepNames(), c.steps);
            EXPECT_EQ(dir.Read("razezivi.ini"), "old settings");
            EXPECT_EQ(Entries(), 1u) << "the temporary file is removed";
        }
    }
}

}  // namespace
