/*
 * Checks the archive lookup. Archives are built here from name and size lines, scrambled with a
 * one-byte key, each followed by the raw entry bytes and joined end to end. In-memory lookups
 * build an ArchiveIndex and require it to agree with FindArchiveEntryByRescan before
 * ReadArchiveEntry returns the bytes. They cover name folding, damaged archives, other keys and
 * thousands of randomly damaged archives. The file-based tests write archives into a temporary
 * folder and read them through ArchiveCache. Its index must be reused until the file changes and
 * must cope with entry lines split by a read-ahead.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "shared/archive.h"
#include "shared/scramble.h"

using vesk::ArchiveBytes;
using vesk::ArchiveEntry;
using vesk::ArchiveEntryLines;
using vesk::ArchiveIndex;

namespace {

struct Item {
    std::string name, data;
};

// Each entry is its scrambled name and size lines with the data bytes written raw behind them.
// There is no header or trailer, so two archives joined together read as one.
std::string MakeArchive(const std::vector<Item>& items, uint8_t key = vesk::kScrambleKey) {
    std::string out;
    for (const auto& it : items)
        out += ArchiveEntryLines(it.name, static_cast<uint32_t>(it.data.size()), key) + it.data;
    return out;
}

// The lookup as the engine makes it: the index, checked against the plain rescan.
bool Lookup(const std::string& archive, const std::string& wanted, std::string& data) {
    ArchiveBytes source(archive);
    ArchiveIndex index = ArchiveIndex::Build(source);
    ArchiveEntry viaRescan;
    bool rescanFound = vesk::FindArchiveEntryByRescan(source, index.Key(), wanted, viaRescan);
    const std::optional<ArchiveEntry> entry = index.Find(wanted);
    // Both searches must agree on whether the name exists and on where its entry starts; the index
    // is rebuilt on every call.
    EXPECT_EQ(entry.has_value(), rescanFound) << wanted;
    if (!entry) return false;
    EXPECT_EQ(entry->offset, viaRescan.offset) << wanted;
    return vesk::ReadArchiveEntry(source, *entry, data);
}

const std::string kSjisHaikei = "\x94\x77\x8c\x69.bmp";  // 背景.bmp

// Besides ordinary entries, the sample holds a second spelling of frame.bmp further on, a name
// with a colon, an entry with no data, and "K.bmp".
std::string SampleArchive() {
    return MakeArchive({{"frame.bmp", "FRAME"},
                        {"BG01.JPG", "JPEG1"},
                        {"Frame.BMP", "SECOND"},
                        {kSjisHaikei, "HAIKEI"},
                        {"K.bmp", "K-DATA"},  // its first byte scrambles into a backslash
                        {"Z:x.bmp", "COLON"},
                        {"empty.bmp", ""}});
}

TEST(ArchiveLookup, FindsByBareNameWithoutRegardToCase) {
    ASSERT_EQ(vesk::ScrambledLine("K")[0], '\\');
    const std::string archive = SampleArchive();
    struct Case {
        const char* wanted;
        const char* want;
    };  // want null: none
    // A wanted name is cut to the part after its last '\', '/' or ':' and compared without regard
    // to case. Entry names are cut the same way, so "D:x.bmp" finds the entry stored as "Z:x.bmp".
    // An empty name, or one that matches no entry in full such as "frame", finds nothing.
    const Case cases[] = {
        {"frame.bmp", "FRAME"},
        {"frame\\frame.bmp", "FRAME"},
        {"FRAME.BMP", "FRAME"},
        {"FRAME\\Frame.Bmp", "FRAME"},  // the duplicate later in the archive never wins
        {"bg\\bg01.jpg", "JPEG1"},
        {"C:\\game\\BG\\Bg01.Jpg", "JPEG1"},
        {"/home/player/game/BG01.JPG", "JPEG1"},
        // A program folder named in UTF-8: "さくら" ends in 0x89, which looks like a lead byte.
        {"/home/\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89/bg01.jpg", "JPEG1"},
        {"/home/\xE3\x82\x89:bg01.jpg", "JPEG1"},
        {"D:x.bmp", "COLON"},  // entry names are bare names too
        {"x.bmp", "COLON"},
        {"k.BMP", "K-DATA"},
        {"empty.bmp", ""},
        {"missing.bmp", nullptr},
        {"frame", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        std::string data;
        bool found = Lookup(archive, c.wanted, data);
        EXPECT_EQ(found, c.want != nullptr) << c.wanted;
        if (found && c.want) EXPECT_EQ(data, c.want) << c.wanted;
    }
    std::string data;
    // The cut to the bare name must step over the two-byte name whole.
    ASSERT_TRUE(Lookup(archive, "bg\\" + kSjisHaikei, data));
    EXPECT_EQ(data, "HAIKEI");
}

TEST(ArchiveLookup, FoldsLettersAlsoAsSecondByteOfDoubleByteCharacters) {
    // 0x83 0x41 ("ア") folds its second byte like any "A", as the byte comparison does.
    const std::string archive = MakeArchive({{"\x83\x41.bmp", "KANA"}});
    std::string data;
    EXPECT_TRUE(Lookup(archive, "\x83\x61.BMP", data));
    // A 0x5C second byte is no folder separator.
    const std::string hyou = "\x95\x5c.bmp";  // 表.bmp
    EXPECT_EQ(vesk::ArchiveBareName("pic\\" + hyou), hyou);
    EXPECT_TRUE(Lookup(MakeArchive({{hyou, "HYOU"}}), "pic\\" + hyou, data));
    EXPECT_EQ(data, "HYOU");
}

TEST(ArchiveLookup, JoinedArchivesReadAsOneAndTheFirstWins) {
    const std::string one = MakeArchive({{"a.bmp", "A1"}, {"b.bmp", "B1"}});
    const std::string two = MakeArchive({{"B.BMP", "B2"}, {"c.bmp", "C2"}});
    std::string data;
    // In one + two, c.bmp is reached in the second part, and a name present in both comes from
    // whichever part comes first.
    ASSERT_TRUE(Lookup(one + two, "c.bmp", data));
    EXPECT_EQ(data, "C2");
    ASSERT_TRUE(Lookup(one + two, "b.bmp", data));
    EXPECT_EQ(data, "B1");
    ASSERT_TRUE(Lookup(two + one, "b.bmp", data));
    EXPECT_EQ(data, "B2");
}

TEST(ArchiveLookup, DamagedArchivesEndTheLookupWithNone) {
    const std::string good = MakeArchive({{"a.bmp", "AAAA"}, {"b.bmp", "BBBB"}});
    const std::string aOnly = MakeArchive({{"a.bmp", "AAAA"}});
    // Builds a.bmp intact, then b.bmp with a chosen size text and data, then a well-formed c.bmp
    // entry.
    auto withSizeLine = [&](const std::string& sizeText, const std::string& data) {
        return aOnly + vesk::ScrambledLine("b.bmp") + "\n" + vesk::ScrambledLine(sizeText) + "\n" + data +
               MakeArchive({{"c.bmp", "CCCC"}});
    };
    struct Case {
        std::string name, archive;
    };
    const Case cases[] = {
        {"cut inside the data", good.substr(0, good.size() - 1)},
        {"cut after the name line", aOnly + vesk::ScrambledLine("b.bmp") + "\n"},
        {"cut inside the name line", aOnly + vesk::ScrambledLine("b.bmp")},
        {"cut inside the size line", aOnly + vesk::ScrambledLine("b.bmp") + "\n" + vesk::ScrambledLine("4")},
        {"negative size", withSizeLine("-4", "BBBB")},
        {"size past the end", withSizeLine("4000", "BBBB")},
        {"size past 32 bits", withSizeLine("99999999999", "BBBB")},
        {"name line too long", aOnly + std::string(600, 'n') + "\n" + vesk::ScrambledLine("4") + "\nBBBB"},
    };
    // Each kind of damage ends the lookup at b.bmp. a.bmp before it is still read, but neither
    // b.bmp nor the intact c.bmp behind it is found.
    for (const auto& c : cases) {
        std::string data;
        EXPECT_TRUE(Lookup(c.archive, "a.bmp", data)) << c.name;
        EXPECT_EQ(data, "AAAA") << c.name;
        EXPECT_FALSE(Lookup(c.archive, "b.bmp", data)) << c.name;
        EXPECT_FALSE(Lookup(c.archive, "c.bmp", data)) << c.name;
        EXPECT_FALSE(Lookup(c.archive, "zzz.bmp", data)) << c.name;
    }
    // Garbage and nothing at all.
    std::string data;
    // Empty input, LF-only input and one unbroken run of text all hold no entry.
    EXPECT_FALSE(Lookup("", "a.bmp", data));
    EXPECT_FALSE(Lookup(std::string(5000, '\n'), "a.bmp", data));
    EXPECT_FALSE(Lookup(std::string(5000, 'x'), "a.bmp", data));
}

TEST(ArchiveLookup, SizeLineIsReadWithTheEnginesNumberRule) {
    struct Case {
        const char* text;
        int32_t want;
    };
    // Blanks among the digits are skipped and leading signs combine, but values past 32 bits stick
    // at INT_MAX and INT_MIN.
    const Case cases[] = {{"300", 300},
                          {"0", 0},
                          {" 1 2", 12},
                          {"+-3", -3},
                          {"--5", 5},
                          {"12abc", 12},
                          {"abc", 0},
                          {"3-4", 3},
                          {"99999999999", 2147483647},
                          {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(vesk::ParseArchiveSize(c.text), c.want) << c.text;
}

TEST(ArchiveLookup, ArchivesWrittenWithOtherConstantsAreRead) {
    // The index detects each of these constants on its own, 0x00 included, and lookups then work
    // with it.
    for (uint8_t key : {static_cast<uint8_t>(vesk::kScrambleKey), uint8_t{0x00}, uint8_t{0x5A}, uint8_t{0xA8}}) {
        const std::string archive =
            MakeArchive({{"bg01.jpg", std::string(300, 'j')}, {"wait_next.bmp", "ICON"}, {"chara.bmp", "CH"}}, key);
        ArchiveBytes source(archive);
        EXPECT_EQ(ArchiveIndex::Build(source).Key(), key);
        std::string data;
        ASSERT_TRUE(Lookup(archive, "WAIT_NEXT.BMP", data)) << int(key);
        EXPECT_EQ(data, "ICON");
        ASSERT_TRUE(Lookup(archive, "bg\\BG01.JPG", data)) << int(key);
        EXPECT_EQ(data, std::string(300, 'j'));
    }
    // A damaged archive of ours is still read with our constant as far as it goes.
    std::string damaged = MakeArchive({{"a.bmp", "AAAA"}, {"b.bmp", "BBBB"}});
    // With its last byte lost the archive no longer scans to its end, yet the key reported is
    // still kScrambleKey.
    damaged.pop_back();
    EXPECT_EQ(ArchiveIndex::Build(ArchiveBytes(damaged)).Key(), vesk::kScrambleKey);
}

// Names as pictures have them: letters, digits, a few signs, now and then a double-byte
// character, and an extension.
std::string RandomPictureName(std::mt19937& rng) {
    // Ordinary characters come from this set; sizeof kChars - 1 leaves out the closing NUL.
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    static const char* const kExtensions[] = {".bmp", ".jpg", ".BMP", ".png"};
    std::string name;
    const int length = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < length; ++i) {
        // One unit in eight is a two-byte character with a first byte in 0x81..0x9F and a second
        // in 0x40..0x7E. That range includes 0x5C and letter bytes.
        if (rng() % 8 == 0) {
            name.push_back(static_cast<char>(0x81 + rng() % 0x1F));
            name.push_back(static_cast<char>(0x40 + rng() % 0x3F));
        } else {
            name.push_back(kChars[rng() % (sizeof kChars - 1)]);
        }
    }
    return name + kExtensions[rng() % 4];
}

std::string RandomBytes(std::mt19937& rng, size_t n) {
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// Cut at a random point, lengthened at the end, or a byte lost or added at a random point.
std::string Damaged(std::string archive, std::mt19937& rng, std::string& how) {
    // The position is drawn from 0..size, so a cut can keep the whole archive, and an erase at the
    // very end changes nothing.
    const size_t at = rng() % (archive.size() + 1);
    switch (rng() % 6) {
        case 0: how = "intact"; break;
        case 1:
            how = "cut at " + std::to_string(at);
            archive.resize(at);
            break;
        case 2:
            how = "cut by one byte";
            archive.pop_back();
            break;
        case 3:
            how = "lengthened";
            archive += RandomBytes(rng, 1 + rng() % 8);
            break;
        case 4:
            how = "byte lost at " + std::to_string(at);
            if (at < archive.size()) archive.erase(at, 1);
            break;
        default:
            how = "byte added at " + std::to_string(at);
            archive.insert(at, RandomBytes(rng, 1));
            break;
    }
    return archive;
}

TEST(ArchiveLookup, ArchivesOfOursKeepEveryEntryTheFixedConstantFinds) {
    // A fixed seed makes every run build the same 8000 archives, so a case number in a failure
    // message leads back to one archive.
    std::mt19937 rng(20261215);
    for (int n = 0; n < 8000; ++n) {
        std::vector<Item> items(1 + rng() % 4);
        for (Item& item : items) {
            item.name = RandomPictureName(rng);
            item.data = RandomBytes(rng, rng() % 4 == 0 ? rng() % 2000 : rng() % 12);
        }
        std::string how;
        const std::string archive = Damaged(MakeArchive(items), rng, how);
        ArchiveBytes source(archive);
        const ArchiveIndex index = ArchiveIndex::Build(source);
        // Every entry that the plain scan with our key reaches must also be found by the rescan
        // and by the index, at the same offset and with the same size, whatever the damage.
        for (const ArchiveEntry& e : vesk::ScanArchive(source, vesk::kScrambleKey, false).entries) {
            ArchiveEntry fixed;
            ASSERT_TRUE(vesk::FindArchiveEntryByRescan(source, vesk::kScrambleKey, e.name, fixed));
            const std::optional<ArchiveEntry> found = index.Find(e.name);
            ASSERT_TRUE(found.has_value()) << "case " << n << ", " << how << ": " << e.name;
            EXPECT_EQ(found->offset, fixed.offset) << "case " << n << ", " << how << ": " << e.name;
            EXPECT_EQ(found->size, fixed.size) << "case " << n << ", " << how << ": " << e.name;
        }
    }
}

class ArchiveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's with a unique suffix, giving each test its own folder; TearDown
        // deletes it with everything in it.
        char tmpl[] = "/tmp/vesk-archive-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next read.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string dir_;
};

TEST_F(ArchiveFileTest, IndexIsReusedUntilTheFileChanges) {
    Write("veskadv.dat", MakeArchive({{"a.bmp", "ONE"}}));
    vesk::ArchiveCache cache;
    std::string data;
    ASSERT_TRUE(cache.Read(dir_ + "/veskadv.dat", "a.bmp", data));
    EXPECT_EQ(data, "ONE");
    ASSERT_TRUE(cache.Read(dir_ + "/veskadv.dat", "A.BMP", data));
    EXPECT_FALSE(cache.Read(dir_ + "/veskadv.dat", "b.bmp", data));
    // Three reads but one index build: the cache keeps the index while the file is unchanged.
    EXPECT_EQ(cache.IndexBuilds(), 1u);

    // Replaced on disk (a new file renamed into place, as the builder does): seen at once.
    Write("new.dat", MakeArchive({{"b.bmp", "TWO"}, {"a.bmp", "THREE"}}));
    // rename puts a different file under the same name, and the next read builds a second index
    // and sees the new contents.
    ASSERT_EQ(rename((dir_ + "/new.dat").c_str(), (dir_ + "/veskadv.dat").c_str()), 0);
    ASSERT_TRUE(cache.Read(dir_ + "/veskadv.dat", "a.bmp", data));
    EXPECT_EQ(data, "THREE");
    EXPECT_EQ(cache.IndexBuilds(), 2u);

    // Found case-insensitively like every data file; a folder or a missing archive gives none.
    ASSERT_TRUE(cache.Read(dir_ + "/VESKADV.DAT", "b.bmp", data));
    EXPECT_EQ(data, "TWO");
    ASSERT_EQ(mkdir((dir_ + "/folder.dat").c_str(), 0755), 0);
    EXPECT_FALSE(cache.Read(dir_ + "/folder.dat", "a.bmp", data));
    EXPECT_FALSE(cache.Read(dir_ + "/missing.dat", "a.bmp", data));
}

TEST_F(ArchiveFileTest, FileCutShorterThanItsIndexGivesNone) {
    const std::string archive = MakeArchive({{"a.bmp", "AAAA"}, {"b.bmp", std::string(1000, 'b')}});
    Write("veskadv.dat", archive);
    const std::string path = dir_ + "/veskadv.dat";
    vesk::ArchiveCache cache;
    std::string data;
    ASSERT_TRUE(cache.Read(path, "b.bmp", data));
    // After the index is built the file loses its last 10 bytes, so b.bmp's data now runs past the
    // end. The read fails and leaves data empty, while a.bmp, which lies wholly before the cut, is
    // still read.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(archive.size() - 10)), 0);
    EXPECT_FALSE(cache.Read(path, "b.bmp", data));
    EXPECT_TRUE(data.empty());
    ASSERT_TRUE(cache.Read(path, "a.bmp", data));
    EXPECT_EQ(data, "AAAA");
}

// The file reader reads entry lines that follow closely in one read ahead and lines far apart
// alone; whatever the mix of sizes, every entry is found with its bytes, entry lines that cross
// the end of a read-ahead among them.
TEST_F(ArchiveFileTest, EveryEntryIsFoundWhateverTheMixOfSizes) {
    struct Layout {
        const char* what;
        std::vector<size_t> sizes;
    };
    std::vector<size_t> small, alternating, creeping;
    // 400 entries of 0 to 2999 bytes, with sizes stepping by 37 and wrapping.
    for (size_t i = 0; i < 400; ++i) small.push_back((i * 37) % 3000);
    // Twelve entries alternate between a few bytes and 300 KiB, so their entry lines lie close
    // together and far apart by turns.
    for (size_t i = 0; i < 12; ++i) alternating.push_back(i % 2 ? 300 * 1024 : i);
    // sizes that move each entry line a few bytes further across the read-ahead's end
    for (size_t i = 0; i < 300; ++i) creeping.push_back(1021 + i % 7);
    std::vector<size_t> mixed = small;
    mixed.insert(mixed.end(), alternating.begin(), alternating.end());
    mixed.insert(mixed.end(), creeping.begin(), creeping.end());
    const Layout layouts[] = {{"small", small}, {"alternating", alternating}, {"mixed", mixed}};
    for (const Layout& layout : layouts) {
        std::vector<Item> items;
        for (size_t i = 0; i < layout.sizes.size(); ++i)
            items.push_back(
                {"Pic" + std::to_string(i) + ".BMP", std::string(layout.sizes[i], static_cast<char>('a' + i % 26))});
        Write("veskadv.dat", MakeArchive(items));
        vesk::ArchiveCache cache;
        std::string data;
        for (const Item& item : items) {
            // Each name is asked for behind a "pics\\" folder and passed through FoldArchiveName
            // first, and it must still reach its stored entry.
            ASSERT_TRUE(cache.Read(dir_ + "/veskadv.dat", "pics\\" + vesk::FoldArchiveName(item.name), data))
                << layout.what << ": " << item.name;
            EXPECT_EQ(data, item.data) << layout.what << ": " << item.name;
        }
        EXPECT_FALSE(cache.Read(dir_ + "/veskadv.dat", "missing.bmp", data)) << layout.what;
        // Each layout gets a new cache, so one index build per file is expected.
        EXPECT_EQ(cache.IndexBuilds(), 1u) << layout.what;
    }
}

// The second entry's lines start a read-ahead; the third's lines are placed to start just before
// its end, so that they are cut by it at every byte where that matters.
TEST_F(ArchiveFileTest, EntryLinesCutByTheEndOfAReadAheadAreReadWhole) {
    const std::string nameLine = ArchiveEntryLines("third.bmp", 3).substr(0, 10);  // "third.bmp" + LF
    const size_t beforeEnd[] = {
        1, 2, 5, nameLine.size() - 1, nameLine.size(), nameLine.size() + 1, nameLine.size() + 2, 600};
    for (size_t before : beforeEnd) {
        const std::string secondLines = ArchiveEntryLines("second.bmp", static_cast<uint32_t>(vesk::kArchiveReadAhead));
        // The second entry's lines and data fill the read-ahead except for `before` bytes. Its
        // lines are sized using kArchiveReadAhead as the number, and the assertion below confirms
        // the third entry lands where intended.
        const size_t secondData = vesk::kArchiveReadAhead - before - secondLines.size();
        const std::vector<Item> items = {{"first.bmp", "1111"},
                                         {"second.bmp", std::string(secondData, '2')},
                                         {"third.bmp", "333"},
                                         {"fourth.bmp", "4"}};
        const std::string archive = MakeArchive(items);
        // The second entry starts after the first entry's lines and its 4 data bytes.
        const size_t secondAt = ArchiveEntryLines("first.bmp", 4).size() + 4;
        ASSERT_EQ(archive.find(ArchiveEntryLines("third.bmp", 3)), secondAt + vesk::kArchiveReadAhead - before);
        Write("veskadv.dat", archive);
        vesk::ArchiveCache cache;
        std::string data;
        for (const Item& item : items) {
            ASSERT_TRUE(cache.Read(dir_ + "/veskadv.dat", item.name, data)) << before << ": " << item.name;
            EXPECT_EQ(data, item.data) << before << ": " << item.name;
        }
    }
}

}  // namespace
