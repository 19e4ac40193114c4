// Resource access: pictures and wait icons come from the data archive first, then from loose
// files in the program folder.
#include "engine/core/mainwindow.h"
#include "platform/base/files.h"
#include "shared/resolvepath.h"

bool TForm1::ReadArchiveFile(const char* path, std::string& bytes) {
    bytes.clear();
    char archive[512];
    if (!path || !*path || !FILE_DATA[0] || !ResolvePath(FILE_DATA, archive)) return false;
    return ArchiveIndexes.Read(archive, path, bytes);
}

bool TForm1::ReadLooseFile(const char* name, std::string& bytes) {
    bytes.clear();
    char path[512];
    if (!name || !*name || !ResolvePath(name, path)) return false;
    return vesk::ReadWholeFile(path, bytes) && !bytes.empty();
}

std::unique_ptr<TMemoryStream> TForm1::OpenResourceStream(const char* name) {
    char path[512];
    // A path that does not fit would name another file once cut: none.
    if (!name || !*name || !ResolvePath(name, path)) return nullptr;
    std::string bytes;
    if (!ReadArchiveFile(path, bytes) && !ReadLooseFile(path, bytes)) return nullptr;
    return std::make_unique<TMemoryStream>(std::move(bytes));
}
