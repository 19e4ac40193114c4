#include "tools/veskpack/archivewriter.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/base/atomicfile.h"
#include "platform/base/files.h"
#include "platform/base/sjis.h"
#include "platform/ui/forms.h"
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

// Abandoned: a quit was asked for (a terminate signal) before the row was through.
enum class RowResult { Written, Skipped, NoMemory, WriteFailed, Abandoned };

// A large source goes through in pieces, so that a quit asked for meanwhile is seen within one
// piece instead of after the whole file.
constexpr size_t kPieceBytes = size_t{8} << 20;

enum class Copied { Done, Failed, Quit };

// Calls step(offset, size) for each piece of length bytes, in order.
template <class Step>
Copied InPieces(size_t length, Step step) {
    for (size_t at = 0; at < length; at += kPieceBytes) {
        if (Application->Terminated()) return Copied::Quit;
        if (!step(at, std::min(kPieceBytes, length - at))) return Copied::Failed;
    }
    return Copied::Done;
}

RowResult WriteRow(AtomicFileWriter& archive, const ListRow& row, const BufferAllocator& allocate) {
    const std::string name = ArchiveNameOf(row.name);
    RegularFileReader source(row.path);
    // The archive listed in its own list is never read while it is being replaced; a source too
    // large for the size field, or a name that cannot be one line, cannot be stored.
    const bool rawAppend = EndsInDat(row.path);
    if (row.path.empty() || !source.IsOpen() || archive.Replaces(source) || source.Size() > kMaxSourceBytes ||
        (!rawAppend && !FitsNameLine(name))) {
        ShowCannotRead(name);
        return RowResult::Skipped;
    }
    const size_t length = static_cast<size_t>(source.Size());
    if (length == 0) return RowResult::Skipped;
    std::string buffer;
    if (!allocate(buffer, length)) return RowResult::NoMemory;
    Copied copied =
        InPieces(length, [&](size_t at, size_t size) { return source.ReadExactly(buffer.data() + at, size); });
    if (copied == Copied::Done && !rawAppend)
        copied = archive.Write(ArchiveEntryLines(name, static_cast<uint32_t>(length))) ? Copied::Done : Copied::Failed;
    if (copied == Copied::Done)
        copied = InPieces(
            length, [&](size_t at, size_t size) { return archive.Write(std::string_view(buffer).substr(at, size)); });
    if (copied == Copied::Quit) return RowResult::Abandoned;
    return copied == Copied::Done ? RowResult::Written : RowResult::WriteFailed;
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
    AtomicFileWriter archive(outputPath);
    if (!archive.IsOpen()) {
        ShowMessage(CannotWriteText());
        return;
    }
    for (const ListRow& row : rows) {
        // A quit asked for during the write does not wait for the rest of the list: the new
        // archive is dropped and the old one stays as it was.
        const RowResult result = Application->Terminated() ? RowResult::Abandoned : WriteRow(archive, row, allocate);
        if (result == RowResult::NoMemory) {
            ShowNoMemory();
            // The entries before this row are whole; they make the archive, as far as it got.
            if (!archive.Commit()) ShowMessage(CannotWriteText());
            return;
        }
        if (result == RowResult::WriteFailed || result == RowResult::Abandoned) {
            archive.Discard();
            ShowMessage(CannotWriteText());
            return;
        }
    }
    if (!archive.Commit()) ShowMessage(CannotWriteText());
}

}  // namespace vesk::pack
