/*
 * Tests WriteArchive, which packs a list of rows (extension, name and source path) into one
 * archive file. Each test checks the result by reading the archive back through the engine's
 * ArchiveIndex and ReadArchiveEntry. The fixture keeps every message box as UTF-8 text through the
 * message hook. Source writes a file into the temporary folder and returns its row, so sources and
 * the archive share one folder, and FilesInFolder can show a leftover temporary file. Some tests
 * pass their own allocator to fail a row or to raise the quit flag at a chosen row.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/ui/forms.h"
#include "platform/tempfolder.h"
#include "shared/archive.h"
#include "tools/veskpack/archivewriter.h"

using vesk::pack::ListRow;
using vesk::pack::WriteArchive;

namespace {

// The name used in the rows. kHaikeiSjis holds the byte form under which the archive lookup later
// finds that same file's data.
const std::string kHaikeiUtf8 = "背景.bmp";
const std::string kHaikeiSjis = "\x94\x77\x8c\x69.bmp";

class ArchiveWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        vesk::ui::SetMessageHook([this](const std::string& text, bool) { messages.push_back(vesk::SjisToUtf8(text)); });
    }
    void TearDown() override { vesk::ui::SetMessageHook(nullptr); }

    // The extension is everything from the last dot onward. A name without a dot makes rfind
    // return npos, and substr then throws std::out_of_range, so every name passed here carries a
    // dot.
    ListRow Row(const std::string& name) const { return {name.substr(name.rfind('.')), name, folder / name}; }
    ListRow Source(const std::string& name, const std::string& bytes) const {
        folder.Write(name, bytes);
        return Row(name);
    }
    // The archive lives in the same folder as its sources, so FilesInFolder counts it along with
    // them.
    std::string Output() const { return folder / "veskadv.dat"; }
    std::string Written() const { return folder.Read("veskadv.dat"); }
    // Rebuilds the index over the whole archive each call. It returns false both when no entry
    // matches and when the entry's bytes cannot be read.
    bool Find(const std::string& name, std::string& data) const {
        std::string archive = Written();
        vesk::ArchiveBytes source(archive);
        vesk::ArchiveIndex index = vesk::ArchiveIndex::Build(source);
        const std::optional<vesk::ArchiveEntry> e = index.Find(name);
        return e && vesk::ReadArchiveEntry(source, *e, data);
    }
    // Only regular files count, so folders made by a test are not counted, while a temporary file
    // left beside the archive would raise the count.
    size_t FilesInFolder() const {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(folder.Path())) n += e.is_regular_file();
        return n;
    }

    vesk::test::TempFolder folder;
    std::vector<std::string> messages;
};

TEST_F(ArchiveWriterTest, GoldenBytesReadBackByTheEngine) {
    // The .DAT source is itself archive data. It is copied into the new archive byte for byte, so
    // its entry is found by a lookup later.
    const std::string merged = std::string("excWS\ntvu\n") + std::string(300, '7');  // "B.BMP", 300 bytes
    std::vector<ListRow> rows = {
        Source("a.bmp", "abc"),    Source("empty.bmp", ""),    Source("old.DAT", merged),
        Source("nothing.dat", ""), Source(kHaikeiUtf8, "xxx"), Source("A.BMP", "second"),
    };
    // empty.bmp and nothing.dat are empty sources. The expected bytes show they add nothing to the
    // archive, not even an entry header.
    WriteArchive(rows, Output());
    EXPECT_TRUE(messages.empty());
    const std::string want = std::string("FxC73\nt\nabc") + merged + "\x13/\x19;u@40\nt\nxxx" +
                             vesk::ArchiveEntryLines("A.BMP", 6) + "second";
    EXPECT_EQ(Written(), want);

    struct Case {
        std::string wanted, data;
    };
    // "A.BMP" yields "abc", the data of a.bmp, not "second": the lookup ignores case, and the
    // earlier entry wins. "b.bmp" is found inside the copied .DAT bytes, and empty.bmp is not
    // found at all.
    const Case cases[] = {
        {"a.bmp", "abc"},        {"A.BMP", "abc"}, {"b.bmp", std::string(300, '7')}, {"bg\\" + kHaikeiSjis, "xxx"},
        {"empty.bmp", "<none>"},
    };
    for (const auto& c : cases) {
        std::string data;
        if (!Find(c.wanted, data)) data = "<none>";
        EXPECT_EQ(data, c.data) << c.wanted;
    }
    // Plus one for the archive itself.
    EXPECT_EQ(FilesInFolder(), rows.size() + 1);  // no temporary file left behind
}

// The rows are a missing file, an empty row, a folder, and the archive's own path. Each gives one
// message, in row order, with the row's name in brackets. The readable rows around them are still
// written, and "old archive" is replaced.
TEST_F(ArchiveWriterTest, UnreadableRowsAreReportedAndSkipped) {
    folder.MakeFolder("folder.bmp");
    std::vector<ListRow> rows = {
        Source("first.bmp", "1"),
        {".bmp", "missing.bmp", folder / "missing.bmp"},
        {"", "", ""},
        Row("folder.bmp"),
        {".bmp", "self.bmp", Output()},  // the archive in its own list
        Source("last.bmp", "2"),
    };
    folder.Write("veskadv.dat", "old archive");
    WriteArchive(rows, Output());
    const std::vector<std::string> want = {
        "ファイルを読み込めません。[missing.bmp]",
        "ファイルを読み込めません。[]",
        "ファイルを読み込めません。[folder.bmp]",
        "ファイルを読み込めません。[self.bmp]",
    };
    EXPECT_EQ(messages, want);
    EXPECT_EQ(Written(), vesk::ArchiveEntryLines("first.bmp", 1) + "1" + vesk::ArchiveEntryLines("last.bmp", 1) + "2");
}

// Even when no row can be read, the output file is still created, empty.
TEST_F(ArchiveWriterTest, OnlyEmptyRowGivesEmptyArchive) {
    WriteArchive({{"", "", ""}}, Output());
    EXPECT_EQ(messages, std::vector<std::string>{"ファイルを読み込めません。[]"});
    EXPECT_TRUE(std::filesystem::exists(Output()));
    EXPECT_EQ(Written(), "");
}

TEST_F(ArchiveWriterTest, OutputThatCannotBeWrittenLeavesTheOldArchive) {
    std::vector<ListRow> rows = {Source("a.bmp", "abc")};
    // The target folder does not exist, so the write fails with a message before anything is
    // created.
    WriteArchive(rows, folder / "no/such/folder/veskadv.dat");
    EXPECT_EQ(messages, std::vector<std::string>{"ファイルの書き出しに失敗しました"});

    messages.clear();
    folder.Write("veskadv.dat", "old archive");
    ASSERT_EQ(chmod(Output().c_str(), 0444), 0);
    WriteArchive(rows, Output());  // refused also when the tests run as root
    EXPECT_EQ(messages, std::vector<std::string>{"ファイルの書き出しに失敗しました"});
    EXPECT_EQ(Written(), "old archive");
    // Write permission is restored so that the next WriteArchive call and the folder's cleanup can
    // replace the file.
    chmod(Output().c_str(), 0644);

    // A write that fails part-way: the old archive stays whole and no temporary file remains.
    messages.clear();
    // big.bmp is 200000 bytes, twice the limit below, so the write fails part-way. FilesInFolder's
    // 3 is then a.bmp, big.bmp and the untouched archive.
    rows.push_back(Source("big.bmp", std::string(200000, 'b')));
    {
        vesk::test::FileSizeLimit limit(100000);
        WriteArchive(rows, Output());
    }
    EXPECT_EQ(messages, std::vector<std::string>{"ファイルの書き出しに失敗しました"});
    EXPECT_EQ(Written(), "old archive");
    EXPECT_EQ(FilesInFolder(), 3u);
}

// The output path is a symlink into store/. After the write it is a regular file holding the new
// archive, and the link's target keeps its old bytes.
TEST_F(ArchiveWriterTest, ArchiveLinkedInFromElsewhereIsReplacedByAPlainFile) {
    folder.Write("store/real.dat", "old archive");
    ASSERT_EQ(symlink((folder / "store/real.dat").c_str(), Output().c_str()), 0);
    WriteArchive({Source("a.bmp", "abc")}, Output());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(std::filesystem::is_symlink(Output()));
    EXPECT_EQ(Written(), vesk::ArchiveEntryLines("a.bmp", 3) + "abc");
    EXPECT_EQ(folder.Read("store/real.dat"), "old archive");
}

TEST_F(ArchiveWriterTest, OutputWithALongNameIsWritten) {
    // A file name near the file system's limit leaves no room for a suffix on its temporary name.
    const std::string output = folder / (std::string(250, 'v') + ".dat");
    WriteArchive({Source("a.bmp", "abc")}, output);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(folder.Read(output.substr(folder.Path().size())), vesk::ArchiveEntryLines("a.bmp", 3) + "abc");
    // Two files, a.bmp and the archive, so no temporary file remains.
    EXPECT_EQ(FilesInFolder(), 2u);
}

TEST_F(ArchiveWriterTest, NoMemoryEndsTheArchiveAfterTheRowsBefore) {
    std::vector<ListRow> rows = {Source("1.bmp", "one"), Source("2.bmp", "two"), Source("3.bmp", "three"),
                                 Source("4.bmp", "four")};
    int calls = 0;
    // The third allocation fails. The archive then holds rows 1 and 2 only, and calls staying at 3
    // shows that row 4 was never tried.
    auto allocate = [&](std::string& buffer, size_t length) {
        if (++calls == 3) return false;
        return vesk::pack::AllocateSourceBuffer(buffer, length);
    };
    WriteArchive(rows, Output(), allocate);
    EXPECT_EQ(messages, std::vector<std::string>{"メモリーを確保できません"});
    EXPECT_EQ(Written(), vesk::ArchiveEntryLines("1.bmp", 3) + "one" + vesk::ArchiveEntryLines("2.bmp", 3) + "two");
    EXPECT_EQ(calls, 3);
}

// A terminate signal during the write: the row under way stops at its next piece (a large source
// is not read to its end first) and no later row starts, so the old archive stays whole and no
// temporary file is left beside it.
TEST_F(ArchiveWriterTest, AQuitDuringTheWriteKeepsTheOldArchiveWhole) {
    // 20 MiB is large enough to need many pieces of the copy, so the "large last row" case checks
    // that the signal stops that row part-way.
    const std::string large(20u << 20, 'L');
    struct QuitCase {
        const char* name;
        int signalledOnRow;
    };
    const QuitCase cases[] = {{"first row", 1}, {"middle row", 2}, {"last row", 3}, {"large last row", 4}};
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        folder.Write("veskadv.dat", "old archive");
        std::vector<ListRow> rows = {Source("1.bmp", "one"), Source("2.bmp", "two"), Source("3.bmp", "three")};
        if (c.signalledOnRow == 4) rows.push_back(Source("4.bmp", large));
        int calls = 0;
        auto allocate = [&](std::string& buffer, size_t length) {
            // The quit flag is raised inside the allocation for the chosen row, that is, after the
            // row has begun.
            if (++calls == c.signalledOnRow) TApplication::NoteQuitSignal();
            return vesk::pack::AllocateSourceBuffer(buffer, length);
        };
        WriteArchive(rows, Output(), allocate);
        const bool quitting = Application->Terminated();
        // The flag is cleared at once, so it does not carry over into the next case or test.
        Application->ResetTerminated();
        EXPECT_TRUE(quitting);
        EXPECT_EQ(calls, c.signalledOnRow) << "a row was started after the signal";
        EXPECT_EQ(messages, std::vector<std::string>{"ファイルの書き出しに失敗しました"});
        EXPECT_EQ(Written(), "old archive");
        EXPECT_EQ(FilesInFolder(), rows.size() + 1) << "the sources and the archive, no temporary file";
    }
}

// Sources larger than one piece of the copy arrive whole.
TEST_F(ArchiveWriterTest, LargeSourcesAreCopiedWhole) {
    std::string large(20u << 20, '\0');
    // Each byte depends on its position, so a piece copied twice, dropped or out of order would
    // change the result.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4099);
    WriteArchive({Source("big.bmp", large), Source("after.bmp", "tail")}, Output());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Written(), vesk::ArchiveEntryLines("big.bmp", static_cast<uint32_t>(large.size())) + large +
                             vesk::ArchiveEntryLines("after.bmp", 4) + "tail");
}

TEST_F(ArchiveWriterTest, NamesThatCannotBeOneArchiveLineAreRefused) {
    std::vector<ListRow> rows = {Source("ok.bmp", "1")};
    // Both bad rows point at ok.bmp's readable file, so only their names make them fail.
    rows.push_back({".bmp", "bad\nname.bmp", rows[0].path});
    rows.push_back({".bmp", std::string(600, 'n') + ".bmp", rows[0].path});
    WriteArchive(rows, Output());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(Written(), vesk::ArchiveEntryLines("ok.bmp", 1) + "1");
}

TEST_F(ArchiveWriterTest, SourcesTooLargeForTheSizeFieldAreRefused) {
    // A sparse file of 2 GiB takes no space on the disk.
    const std::string huge = folder / "huge.bmp";
    folder.Write("huge.bmp", "");
    // 1 << 31 bytes is 2 GiB.
    ASSERT_EQ(truncate(huge.c_str(), off_t{1} << 31), 0);
    std::vector<ListRow> rows = {Row("huge.bmp"), Source("small.bmp", "s")};
    int allocations = 0;
    WriteArchive(rows, Output(), [&](std::string& b, size_t n) {
        ++allocations;
        return vesk::pack::AllocateSourceBuffer(b, n);
    });
    EXPECT_EQ(messages, std::vector<std::string>{"ファイルを読み込めません。[huge.bmp]"});
    // The only allocation is for small.bmp, so the huge row is refused before any buffer is
    // allocated for it.
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(Written(), vesk::ArchiveEntryLines("small.bmp", 1) + "s");
}

}  // namespace
