/*
 * Tests the path helpers and the atomic writer against a temporary folder. Names spelt the Windows
 * way, with backslashes, drive letters, any ASCII case and Shift-JIS bytes, become POSIX paths
 * that are looked up one component at a time on a disk whose names may be UTF-8. Readers open
 * regular files only and report the status of the file the name finds. WriteFileAtomic and
 * AtomicFileWriter write a hidden temporary beside the target and rename it over the target only
 * on success. Temporaries left by killed writers are removed by a later write, while look-alike
 * names and a live writer's temporary are kept.
 */
#include "platform/base/files.h"
#include "platform/base/atomicfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/tempfolder.h"

namespace {

using vesk::test::TempFolder;

// The conversion walks Shift-JIS characters two bytes at a time: a 0x5C after a lead byte belongs
// to the character, while every other backslash becomes '/'.
TEST(FileSystemPath, BackslashesAndDriveLetters) {
    struct Case {
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {"frame\\frame.bmp", "frame/frame.bmp"},
        {"a/b\\c", "a/b/c"},
        {"C:\\game\\bg.jpg", "/game/bg.jpg"},
        {"d:/x", "/x"},
        {"D:x.bmp", "D:x.bmp"},                 // a colon alone is part of the name
        {"\x95\x5C\\a.bmp", "\x95\x5C/a.bmp"},  // 0x5C as the second byte of a character stays
        {"\x83\x5C\x83\x5C.zns", "\x83\x5C\x83\x5C.zns"},
        {"\x95/x", "\x95/x"},  // '/' is never a second byte
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::ToFileSystemPath(c.name), c.want) << c.name;
}

TEST(FileSystemPath, NamesCompareWithoutCaseButNeverFoldASecondByte) {
    EXPECT_TRUE(vesk::SameNameIgnoringCase("BG01.JPG", "bg01.jpg"));
    EXPECT_FALSE(vesk::SameNameIgnoringCase("bg01.jpg", "bg01.jpeg"));
    // "ア" is 0x83 0x41 and "ャ" is 0x83 0x61: they differ only in the case of the second byte.
    EXPECT_FALSE(vesk::SameNameIgnoringCase("\x83\x41", "\x83\x61"));
    // ASCII case still folds in the bytes after a two-byte character, as long as its second byte
    // is left alone.
    EXPECT_TRUE(vesk::SameNameIgnoringCase("\x83\x41.BMP", "\x83\x41.bmp"));
}

// The tree holds mixed-case names, nested folders, a UTF-8 folder and file, and two names that
// differ only in case so that the tie rules can be checked.
class FileLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("BG01.JPG", "jpeg");
        dir.Write("Frame/Frame.bmp", "frame");
        dir.Write("Data/Sub/Story.ZNS", "story");
        dir.Write(vesk::SjisToUtf8("\x94\x77\x8C\x69") + "/" + vesk::SjisToUtf8("\x95\x5C\x8E\xA6") + ".BMP",
                  "utf8 on disk");  // 背景/表示.BMP
        dir.Write("exact.txt", "lower");
        dir.Write("EXACT.TXT", "upper");
    }
    // Returns the path FindPath resolves, relative to the folder, or "(none)" if it fails; the
    // expected names have no leading '/', so dir.Path() must end in a separator.
    std::string Found(const std::string& name) {
        std::string found;
        if (!vesk::FindPath(dir.Path() + name, found)) return "(none)";
        return found.substr(dir.Path().size());
    }
    TempFolder dir;
};

TEST_F(FileLookupTest, FindsEachComponentWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* want;
    };
    // '.' and '..' components are kept as written while real names are respelt as on disk, and a
    // path that goes through a file fails.
    const Case cases[] = {
        {"bg01.jpg", "BG01.JPG"},
        {"BG01.JPG", "BG01.JPG"},
        {"frame\\frame.bmp", "Frame/Frame.bmp"},
        {"FRAME/FRAME.BMP", "Frame/Frame.bmp"},
        {"data\\sub\\story.zns", "Data/Sub/Story.ZNS"},
        {"Data/./sub/../Sub/story.zns", "Data/./Sub/../Sub/Story.ZNS"},
        {"exact.txt", "exact.txt"},  // an exact match wins over a folded one
        {"Exact.Txt", "EXACT.TXT"},  // among folded matches, the smallest name, whatever the disk order
        {"missing.bmp", "(none)"},
        {"frame\\missing.bmp", "(none)"},
        {"bg01.jpg\\x", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.name), c.want) << c.name;
}

TEST_F(FileLookupTest, ShiftJisNamesFindUtf8NamesOnDisk) {
    std::string wanted = "\x94\x77\x8C\x69\\\x95\x5C\x8E\xA6.bmp";  // 背景\表示.bmp in Shift-JIS
    std::string found;
    // The Shift-JIS name must be converted during the lookup to find the UTF-8 folder and file
    // written in SetUp, with the case of .BMP folded.
    ASSERT_TRUE(vesk::FindRegularFile(dir.Path() + wanted, found));
    std::string bytes;
    ASSERT_TRUE(vesk::ReadWholeFile(dir.Path() + wanted, bytes));
    EXPECT_EQ(bytes, "utf8 on disk");
    // The UTF-8 spelling finds it too.
    EXPECT_TRUE(vesk::RegularFileExists(dir.Path() + vesk::SjisToUtf8(wanted.substr(0, 4)) + "/" +
                                        vesk::SjisToUtf8("\x95\x5C\x8E\xA6") + ".bmp"));
}

TEST_F(FileLookupTest, OnlyRegularFilesAreOpened) {
    dir.MakeFolder("folder.bmp");
    ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0644), 0);
    std::string bytes = "stale";
    // A failed read also empties the output string, so the earlier "stale" contents are not left
    // behind.
    EXPECT_FALSE(vesk::ReadWholeFile(dir / "folder.bmp", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(vesk::ReadWholeFile(dir / "PIPE.BMP", bytes));  // returns at once, no writer needed
    EXPECT_EQ(vesk::OpenRegularFile(dir / "pipe.bmp"), -1);
    EXPECT_EQ(vesk::OpenRegularFile("/dev/null"), -1);
    EXPECT_TRUE(vesk::DirectoryExists(dir / "FOLDER.BMP"));
    EXPECT_FALSE(vesk::RegularFileExists(dir / "folder.bmp"));
    EXPECT_FALSE(vesk::RegularFileExists(""));
}

// What an opened file reads and what its status tells must be the file the name finds, whether
// the name is spelt as on disk or not; a non-file under the exact name is never passed over.
TEST_F(FileLookupTest, OpenedFilesReadAndTellTheFileTheNameFinds) {
    // shadow.bmp names the folder exactly, so it must be refused even though SHADOW.BMP is a
    // regular file.
    dir.MakeFolder("shadow.bmp");
    dir.Write("SHADOW.BMP", "regular beside a folder");
    struct Case {
        const char* name;
        const char* onDisk;  // nullptr: refused
    } cases[] = {
        {"Frame/Frame.bmp", "Frame/Frame.bmp"}, {"frame\\FRAME.BMP", "Frame/Frame.bmp"},
        {"exact.txt", "exact.txt"},             {"EXACT.TXT", "EXACT.TXT"},
        {"shadow.bmp", nullptr},                {"missing.bmp", nullptr},
        {"Frame", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vesk::FileStatus status;
        // The status filled in here must match stat of the on-disk spelling field by field, so
        // both describe the same file.
        const int fd = vesk::OpenRegularFile(dir.Path() + c.name, status);
        if (!c.onDisk) {
            EXPECT_EQ(fd, -1);
            continue;
        }
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(stat((dir / c.onDisk).c_str(), &st), 0);
        EXPECT_EQ(status.size, static_cast<uint64_t>(st.st_size));
        EXPECT_EQ(status.inode, static_cast<uint64_t>(st.st_ino));
        EXPECT_EQ(status.device, static_cast<uint64_t>(st.st_dev));
        // modified is in nanoseconds: seconds times 1000000000 plus the nanosecond part, so 2 s
        // and 5 ns give 2000000005.
        EXPECT_EQ(status.modified, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        // One byte more than the size is asked for, so a read of exactly st_size shows the
        // descriptor starts at the beginning and the file holds no more.
        std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
        EXPECT_EQ(read(fd, bytes.data(), bytes.size()), st.st_size);
        close(fd);
    }
}

TEST_F(FileLookupTest, ReadWholeFileChecksSizeAndContent) {
    std::string bytes;
    dir.Write("empty.bin", "");
    EXPECT_TRUE(vesk::ReadWholeFile(dir / "empty.bin", bytes));
    EXPECT_EQ(bytes, "");
    std::string big(200000, '\0');
    // i * 7 narrowed to char gives a varied pattern, so a shifted or truncated read would not
    // compare equal.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    dir.Write("big.bin", big);
    ASSERT_TRUE(vesk::ReadWholeFile(dir / "BIG.BIN", bytes));
    EXPECT_TRUE(bytes == big);
    // The third argument limits the size; a file one byte over the limit fails and leaves bytes
    // empty.
    EXPECT_FALSE(vesk::ReadWholeFile(dir / "big.bin", bytes, big.size() - 1));
    EXPECT_TRUE(bytes.empty());
}

// Each existing component is respelt as on disk, and a new leaf is kept as given with Shift-JIS
// converted to UTF-8; the result is empty when a folder is missing or no leaf is named.
TEST_F(FileLookupTest, PathForWritingReusesExistingSpellings) {
    EXPECT_EQ(vesk::PathForWriting(dir / "frame\\FRAME.BMP"), dir / "Frame/Frame.bmp");
    EXPECT_EQ(vesk::PathForWriting(dir / "frame\\new.bmp"), dir / "Frame/new.bmp");
    EXPECT_EQ(vesk::PathForWriting(dir / "\x94\x77\x8C\x69\\\x90\x56.znd"),  // 背景\新.znd
              dir / (vesk::SjisToUtf8("\x94\x77\x8C\x69") + "/" + vesk::SjisToUtf8("\x90\x56") + ".znd"));
    EXPECT_EQ(vesk::PathForWriting(dir / "nofolder\\x.znd"), "");
    EXPECT_EQ(vesk::PathForWriting(dir / "frame\\"), "");
}

class AtomicWriteTest : public ::testing::Test {
protected:
    size_t EntryCount() { return std::distance(std::filesystem::directory_iterator(dir.Path()), {}); }
    TempFolder dir;
};

TEST_F(AtomicWriteTest, ReplacesTheFileAndKeepsItsPermissions) {
    dir.Write("save.znd", "old contents");
    // 0640 differs from what a new file would get, so finding it again after the write shows the
    // permissions were carried over.
    chmod((dir / "save.znd").c_str(), 0640);
    ASSERT_TRUE(vesk::WriteFileAtomic(dir / "SAVE.ZND", "new"));
    EXPECT_EQ(dir.Read("save.znd"), "new");
    struct stat st {};
    ASSERT_EQ(stat((dir / "save.znd").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(EntryCount(), 1u);

    // A 250-byte leaf is near the usual 255-byte limit of a file name, so whatever temporary name
    // the writer picks for it must still work.
    std::string longName(250, 'n');
    ASSERT_TRUE(vesk::WriteFileAtomic(dir / longName, "a name near the limit"));
    EXPECT_EQ(dir.Read(longName), "a name near the limit");
    std::filesystem::remove(dir / longName);

    // The embedded zero byte must survive, so the contents have to be written by their length and
    // not as a C string.
    ASSERT_TRUE(vesk::WriteFileAtomic(dir / "fresh.znd", std::string("a\0b", 3)));
    EXPECT_EQ(dir.Read("fresh.znd"), std::string("a\0b", 3));
    ASSERT_EQ(stat((dir / "fresh.znd").c_str(), &st), 0);
    // umask can only be read by setting it, so it is set and at once restored; a new file then
    // gets 0666 with the mask bits cleared.
    mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

// Each link must be replaced by a regular file with the default permissions, never written
// through.
TEST_F(AtomicWriteTest, ASymlinkIsReplacedAndWhatItNamesStaysAsItWas) {
    TempFolder elsewhere;
    elsewhere.Write("razezivi.ini", "outside");
    elsewhere.Write("readonly.znd", "outside, read-only");
    chmod((elsewhere / "readonly.znd").c_str(), 0444);
    elsewhere.MakeFolder("folder");
    struct Case {
        const char* what;
        std::string name, pointsTo;
    } const cases[] = {
        {"link to a file outside the folder", "razezivi.ini", elsewhere / "razezivi.ini"},
        {"link to a read-only file", "DATA1.znd", elsewhere / "readonly.znd"},
        {"link to a folder", "DATA2.znd", elsewhere / "folder"},
        {"dangling link", "DATA3.znd", elsewhere / "missing.znd"},
        {"relative link within the folder", "DATA4.znd", "DATA5.znd"},
    };
    // DATA4.znd links to this file by a relative name, and its contents must stay as they are.
    dir.Write("DATA5.znd", "the other slot");
    mode_t mask = umask(022);
    umask(mask);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_symlink(c.pointsTo, dir / c.name);
        ASSERT_TRUE(vesk::WriteFileAtomic(dir / c.name, "new"));
        EXPECT_FALSE(std::filesystem::is_symlink(dir / c.name));
        EXPECT_EQ(dir.Read(c.name), "new");
        struct stat st {};
        ASSERT_EQ(lstat((dir / c.name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    }
    EXPECT_EQ(elsewhere.Read("razezivi.ini"), "outside");
    EXPECT_EQ(elsewhere.Read("readonly.znd"), "outside, read-only");
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere / "folder"));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere / "folder"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "missing.znd"));
    EXPECT_EQ(dir.Read("DATA5.znd"), "the other slot");
    // One entry per case plus DATA5.znd; elsewhere keeps its three entries, so nothing was created
    // beside the link targets.
    EXPECT_EQ(EntryCount(), std::size(cases) + 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.Path()), {}), 3);

    // A streamed write lands on the link too.
    std::filesystem::create_symlink(elsewhere / "razezivi.ini", dir / "veskadv.dat");
    // Replaces compares the target with a reader's file; the file the link names is not the link
    // the writer will replace.
    vesk::AtomicFileWriter writer(dir / "veskadv.dat");
    vesk::RegularFileReader linked(elsewhere / "razezivi.ini");
    EXPECT_FALSE(writer.Replaces(linked)) << "the file the link names is not replaced";
    ASSERT_TRUE(writer.Write("archive") && writer.Commit());
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "veskadv.dat"));
    EXPECT_EQ(dir.Read("veskadv.dat"), "archive");
    EXPECT_EQ(elsewhere.Read("razezivi.ini"), "outside");
}

TEST_F(AtomicWriteTest, FailuresLeaveEverythingAsItWas) {
    dir.Write("keep.ini", "keep me");
    {
        // Within this scope writes past four bytes fail, so the write of the longer text fails
        // part-way.
        vesk::test::FileSizeLimit limit(4);
        EXPECT_FALSE(vesk::WriteFileAtomic(dir / "keep.ini", "longer than four bytes"));
    }
    EXPECT_EQ(dir.Read("keep.ini"), "keep me");
    EXPECT_EQ(EntryCount(), 1u);  // the temporary file is gone

    dir.MakeFolder("folder.ini");
    // A folder as target, a missing folder and an empty name must all fail.
    EXPECT_FALSE(vesk::WriteFileAtomic(dir / "folder.ini", "x"));
    EXPECT_FALSE(vesk::WriteFileAtomic(dir / "missing\\x.ini", "x"));
    EXPECT_FALSE(vesk::WriteFileAtomic("", "x"));
}

TEST_F(AtomicWriteTest, StreamedWritesReplaceTheFileOnlyWhenCommitted) {
    dir.Write("veskadv.dat", "old archive");
    // Checked after each dropped writer: the old contents are still there and no temporary is
    // left.
    auto onlyEntryIsTheTarget = [&] {
        EXPECT_EQ(EntryCount(), 1u);
        EXPECT_EQ(dir.Read("veskadv.dat"), "old archive");
    };
    {
        // Dropped before the commit: the temporary goes, the old file stays.
        vesk::AtomicFileWriter writer(dir / "veskadv.dat");
        ASSERT_TRUE(writer.IsOpen());
        ASSERT_TRUE(writer.Write("first part "));
        // Two entries: the target and the writer's temporary, which holds the new bytes until the
        // commit.
        EXPECT_EQ(EntryCount(), 2u);
        EXPECT_EQ(dir.Read("veskadv.dat"), "old archive");
    }
    onlyEntryIsTheTarget();
    {
        // A write that fails part-way fails every later write and the commit too.
        vesk::AtomicFileWriter writer(dir / "veskadv.dat");
        ASSERT_TRUE(writer.Write("1234"));
        {
            // The 4 bytes already written plus 5 more go past the limit of 8, so this write fails
            // part-way; the writer stays failed after the limit is lifted.
            vesk::test::FileSizeLimit limit(8);
            EXPECT_FALSE(writer.Write("56789"));
        }
        EXPECT_FALSE(writer.Write("x"));
        EXPECT_FALSE(writer.Commit());
    }
    onlyEntryIsTheTarget();

    vesk::AtomicFileWriter writer(dir / "veskadv.dat");
    vesk::RegularFileReader old(dir / "veskadv.dat");
    // A reader of a name that is not the target is not what the writer replaces.
    vesk::RegularFileReader other(dir / "veskadv.dat.tmp");
    EXPECT_TRUE(writer.Replaces(old));
    EXPECT_FALSE(writer.Replaces(other));
    for (const char* part : {"new ", "archive ", "in parts"}) ASSERT_TRUE(writer.Write(part));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(dir.Read("veskadv.dat"), "new archive in parts");
    EXPECT_EQ(EntryCount(), 1u);
    // After the commit the writer is finished and refuses further writes.
    EXPECT_FALSE(writer.Write("late"));
}

TEST_F(AtomicWriteTest, TemporaryFilesAreRecognisedByTheirTarget) {
    vesk::AtomicFileWriter writer(dir / "razezivi.ini");
    ASSERT_TRUE(writer.Write("pending"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0][0], '.');  // hidden from a plain listing
    // Only the writer's own temporary pattern for that exact leaf matches; the target itself and a
    // plain .tmp suffix do not.
    EXPECT_TRUE(vesk::IsTemporaryFileOf("razezivi.ini", names[0])) << names[0];
    EXPECT_FALSE(vesk::IsTemporaryFileOf("razezivi.in", names[0]));
    EXPECT_FALSE(vesk::IsTemporaryFileOf("razezivi.ini", "razezivi.ini"));
    EXPECT_FALSE(vesk::IsTemporaryFileOf("razezivi.ini", ".razezivi.ini.tmp"));
    const std::string longLeaf(250, 'n');
    vesk::AtomicFileWriter longWriter(dir / longLeaf);
    ASSERT_TRUE(longWriter.IsOpen());
    size_t recognised = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        recognised += vesk::IsTemporaryFileOf(longLeaf, e.path().filename().string());
    EXPECT_EQ(recognised, 1u);
}

// The temporary files of the target that are in the folder now (regular files named like them).
std::vector<std::string> TemporariesOf(const TempFolder& dir, const std::string& leaf) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (e.is_regular_file() && !e.is_symlink() && vesk::IsTemporaryFileOf(leaf, e.path().filename().string()))
            names.push_back(e.path().filename());
    return names;
}

// A writer killed in the middle of its write, in a process of its own.
void KillMidWrite(const std::string& target) {
    // fork gives the writer a process of its own, so SIGKILL stops it without destructors running
    // and its temporary stays in the folder.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        vesk::AtomicFileWriter writer(target);
        if (writer.Write("half a file")) raise(SIGKILL);
        // Reached only if the write failed; the parent's check for SIGKILL then fails.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(AtomicWriteTest, AWriteRemovesTheTemporariesThatKilledWritesLeft) {
    dir.Write("razezivi.ini", "old");
    KillMidWrite(dir / "razezivi.ini");
    const std::vector<std::string> firstLeft = TemporariesOf(dir, "razezivi.ini");
    ASSERT_EQ(firstLeft.size(), 1u);
    // The next writer, killed too, removed the first one's and left its own.
    KillMidWrite(dir / "RAZEZIVI.INI");
    const std::vector<std::string> secondLeft = TemporariesOf(dir, "razezivi.ini");
    ASSERT_EQ(secondLeft.size(), 1u);
    // A different name shows the second writer removed the first temporary and did not reuse it.
    EXPECT_NE(secondLeft, firstLeft);
    EXPECT_EQ(dir.Read("razezivi.ini"), "old");

    // Names like ours that are not our temporaries of this target, and kinds of file we never made.
    TempFolder elsewhere;
    elsewhere.Write("linked", "linked file");
    struct LookAlike {
        const char* name;
        char kind;  // f file, d folder, p FIFO, l symbolic link
    } const lookAlikes[] = {
        {"razezivi.ini.tmpAb12Cd", 'f'},    // not hidden
        {".razezivi.ini.tmpAb12C", 'f'},    // one character short
        {".razezivi.ini.tmpAb12Cde", 'f'},  // one too many
        {".razezivi.ini.tmp-old-1", 'f'},   // not random letters and digits
        {".razezivi.in.tmpAb12Cd", 'f'},    // another target
        {".razezivi.ini.bakAb12Cd", 'f'},  {".razezivi.ini.tmpFolder", 'd'},
        {".razezivi.ini.tmpFifo00", 'p'},  {".razezivi.ini.tmpLinkTo", 'l'},
    };
    // Each look-alike is made as its kind, and none of them may be removed by the writes that
    // follow.
    for (const LookAlike& l : lookAlikes) {
        switch (l.kind) {
            case 'f': dir.Write(l.name, "keep"); break;
            case 'd': dir.MakeFolder(l.name); break;
            case 'p': ASSERT_EQ(mkfifo((dir / l.name).c_str(), 0644), 0); break;
            case 'l': std::filesystem::create_symlink(elsewhere / "linked", dir / l.name); break;
        }
    }

    // A write that starts removes the stale one; one going on meanwhile keeps its temporary and
    // still lands afterwards.
    vesk::AtomicFileWriter live(dir / "razezivi.ini");
    ASSERT_TRUE(live.Write("written last"));
    const std::vector<std::string> liveOnly = TemporariesOf(dir, "razezivi.ini");
    ASSERT_EQ(liveOnly.size(), 1u);
    EXPECT_NE(liveOnly, secondLeft);

    // This write leaves live's temporary in place, as the next checks show, and replaces the
    // target at once.
    ASSERT_TRUE(vesk::WriteFileAtomic(dir / "razezivi.ini", "new"));
    EXPECT_EQ(dir.Read("razezivi.ini"), "new");
    EXPECT_EQ(TemporariesOf(dir, "razezivi.ini"), liveOnly);
    for (const LookAlike& l : lookAlikes)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir / l.name))) << l.name;
    EXPECT_EQ(elsewhere.Read("linked"), "linked file");
    EXPECT_EQ(dir.Read(".razezivi.ini.tmpAb12C"), "keep");

    // The live writer commits last, so its contents replace the ones written in the meantime and
    // its temporary goes.
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(dir.Read("razezivi.ini"), "written last");
    EXPECT_TRUE(TemporariesOf(dir, "razezivi.ini").empty());
}

TEST_F(AtomicWriteTest, ReadOnlyFileOrFolderIsNotReplaced) {
    dir.Write("ro.ini", "read only");
    chmod((dir / "ro.ini").c_str(), 0444);
    EXPECT_FALSE(vesk::WriteFileAtomic(dir / "ro.ini", "x"));
    EXPECT_EQ(dir.Read("ro.ini"), "read only");
    // Root can create files in a 0555 folder, so for root the folder check is skipped.
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    chmod(dir.Path().c_str(), 0555);
    EXPECT_FALSE(vesk::WriteFileAtomic(dir / "new.ini", "x"));
    // Write permission is given back before the entry count, which shows no temporary was left.
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
