#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/sjis.h"
#include "shared/archive.h"
#include "support/engine_form.h"

namespace {

std::string StreamBytes(const std::unique_ptr<TMemoryStream>& s) { return s ? s->Bytes() : "<none>"; }

// Each entry is the header lines from ArchiveEntryLines carrying the data length, followed at once
// by the data, in the order given.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string out;
    for (const auto& [name, data] : items)
        out += vesk::ArchiveEntryLines(name, static_cast<uint32_t>(data.size())) + data;
    return out;
}

class ResourcesTest : public ::testing::Test, public vesk::test::EngineForm {};

TEST_F(ResourcesTest, LooseFilesAreFoundAsAWindowsGameNamesThem) {
    folder.Write("Frame/FRAME.BMP", "frame");
    folder.Write("BG/Room.JPG", "room");
    // The file is written under the UTF-8 form of the Shift-JIS bytes; a case below asks for it by
    // the raw Shift-JIS bytes.
    folder.Write(vesk::SjisToUtf8("\x94\x77\x8c\x69") + "/" + vesk::SjisToUtf8("\x8e\x84.bmp"), "utf8 name");
    folder.Write("empty.bmp", "");
    folder.Write("D:x.bmp", "colon");
    folder.MakeFolder("folder.bmp");
    // A named pipe: the lookup must reject it without opening it.
    ASSERT_EQ(mkfifo((folder / "fifo.bmp").c_str(), 0644), 0);

    struct Case {
        std::string name, want;
    };
    // The last seven cases all yield null: an empty file, a folder, the pipe, a missing file, an
    // empty name and a 604-byte name.
    const Case cases[] = {
        {"frame\\frame.bmp", "frame"},
        {"FRAME\\Frame.Bmp", "frame"},
        {"bg\\room.jpg", "room"},
        {"BG/Room.JPG", "room"},
        {"\x94\x77\x8c\x69\\\x8e\x84.BMP", "utf8 name"},  // Shift-JIS in the script, UTF-8 on disk
        {folder / "bg\\ROOM.jpg", "room"},                // a full path
        {"D:x.bmp", "colon"},                             // a colon without a backslash: relative to the program folder
        {"empty.bmp", "<none>"},
        {"folder.bmp", "<none>"},
        {"fifo.bmp", "<none>"},  // never opened, so never blocks
        {"missing.bmp", "<none>"},
        {"", "<none>"},
        {std::string(600, 'a') + ".bmp", "<none>"},  // does not fit the path buffer
    };
    for (const auto& c : cases) {
        auto stream = form->OpenResourceStream(c.name.c_str());
        EXPECT_EQ(StreamBytes(stream), c.want) << c.name;
        // A stream that is returned starts at position 0.
        if (stream) EXPECT_EQ(stream->Position(), 0u);
    }
    EXPECT_EQ(StreamBytes(form->OpenResourceStream(nullptr)), "<none>");
}

TEST_F(ResourcesTest, ArchiveComesBeforeLooseFilesAndAChangedArchiveIsSeen) {
    folder.Write("frame/frame.bmp", "loose frame");
    folder.Write("bg01.jpg", "loose bg");
    folder.Write("veskadv.dat", Archive({{"frame.bmp", "packed frame"}, {"\x94\x77\x8c\x69.bmp", "packed haikei"}}));
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("frame\\frame.bmp")), "packed frame");
    // Found in the archive although the request carries a folder and an upper-case extension, so
    // entries are matched by their file name part.
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("BG\\\x94\x77\x8c\x69.BMP")), "packed haikei");
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("bg01.jpg")), "loose bg");

    folder.Write("next.dat", Archive({{"bg01.jpg", "packed bg"}}));
    // Replacing the archive by rename changes the next lookups: bg01.jpg now comes packed and
    // frame.bmp falls back to its loose file.
    ASSERT_EQ(rename((folder / "next.dat").c_str(), (folder / "veskadv.dat").c_str()), 0);
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("bg01.jpg")), "packed bg");
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("frame\\frame.bmp")), "loose frame");

    // The archive is named by the setting, found case-insensitively; no archive: loose files only.
    StoreText(form->FILE_DATA, "VESKADV.DAT");
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("bg01.jpg")), "packed bg");
    // A FILE_DATA that names no existing file, or is empty, leaves only loose files.
    StoreText(form->FILE_DATA, "other.dat");
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("bg01.jpg")), "loose bg");
    StoreText(form->FILE_DATA, "");
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("bg01.jpg")), "loose bg");
}

TEST_F(ResourcesTest, DamagedArchiveFallsThroughToLooseFiles) {
    folder.Write("a.bmp", "loose a");
    folder.Write("b.bmp", "loose b");
    std::string archive = Archive({{"a.bmp", "packed a"}, {"b.bmp", std::string(100, 'b')}});
    // Cutting 50 bytes off ends the archive inside the 100 bytes of b.bmp: a.bmp is still served
    // packed, b.bmp falls through to its loose file.
    folder.Write("veskadv.dat", archive.substr(0, archive.size() - 50));
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("a.bmp")), "packed a");
    EXPECT_EQ(StreamBytes(form->OpenResourceStream("b.bmp")), "loose b");
}

}  // namespace
