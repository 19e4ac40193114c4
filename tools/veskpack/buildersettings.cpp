/*
 * Stores the builder's settings file and list file for TForm1. ReadSettings fills the two name
 * fields and restores the window's size and position. WriteSettings writes back only the names
 * that fitted their fields, and throws EngineError when the settings file cannot be updated.
 * WriteList and ReadList turn the grid's path column into CR LF lines and back, and each line read
 * goes through AddFile.
 */
#include "tools/veskpack/buildersettings.h"

#include <algorithm>

#include "platform/base/atomicfile.h"
#include "platform/base/files.h"
#include "platform/base/inifile.h"
#include "platform/base/sjis.h"
#include "platform/ui/desktop.h"
#include "platform/ui/forms.h"
#include "platform/ui/grid.h"
#include "shared/resolvepath.h"
#include "tools/veskpack/builderwindow.h"

namespace veskpack {

namespace {

// Keeps a stored width or height between 0 and kMaxClientSide: -5 becomes 0, and 20000 becomes
// 16384.
int ClampSide(int v) { return std::clamp(v, 0, kMaxClientSide); }

}  // namespace

std::string SettingsPath() { return vesk::ProgramFolder() + "veskdata.ini"; }

std::string ListFileBytes(const std::vector<std::string>& paths) {
    std::string bytes;
    for (const std::string& p : paths) bytes += p + "\r\n";
    return bytes;
}

// Example: "a\r\n\r\nb" gives "a", "", "b". The empty line is kept and passed on. A trailing CR LF
// adds no empty last line, since pos then equals the size and the loop ends.
std::vector<std::string> ListFileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        // The explicit length 2 is needed: built from the literal alone, the set would stop at the
        // NUL and hold only CR.
        line = line.substr(0, line.find_first_of(std::string("\r\0", 2)));
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

void TForm1::ReadSettings() {
    TIniFile ini(SettingsPath());
    DataFileNameTooLong = !CopyField(DataFileName, ini.ReadString("FILE", "DATAFILE", "veskadv.dat"));
    ListFileNameTooLong = !CopyField(ListFileName, ini.ReadString("FILE", "DATAFILELIST", "veskadv.lst"));
    // A cut name would be another file: a name that does not fit names none.
    if (DataFileNameTooLong) DataFileName[0] = '\0';
    if (ListFileNameTooLong) ListFileName[0] = '\0';
    const int width = ClampSide(ini.ReadInteger("FORM", "WIDTH", kDefaultClientWidth));
    const int height = ClampSide(ini.ReadInteger("FORM", "HEIGHT", kDefaultClientHeight));
    SetBuilderClientSize(width, height);
    const vesk::ui::DesktopSize screen = vesk::ui::GetDesktopSize();
    // Comes after SetBuilderClientSize, so the default centres the restored size: a 1920-wide
    // screen and a 640-wide client give left HalfDown(1280) = 640. A screen smaller than the
    // window gives a negative position.
    const int top = ini.ReadInteger("FORM", "TOP", HalfDown(screen.height - BuilderClientHeight()));
    const int left = ini.ReadInteger("FORM", "LEFT", HalfDown(screen.width - BuilderClientWidth()));
    SetPosition(left, top);
}

void TForm1::WriteSettings() {
    TIniFile ini(SettingsPath());
    if (!DataFileNameTooLong) ini.WriteString("FILE", "DATAFILE", DataFileName);
    if (!ListFileNameTooLong) ini.WriteString("FILE", "DATAFILELIST", ListFileName);
    ini.WriteInteger("FORM", "WIDTH", BuilderClientWidth());
    ini.WriteInteger("FORM", "HEIGHT", BuilderClientHeight());
    ini.WriteInteger("FORM", "TOP", Top());
    ini.WriteInteger("FORM", "LEFT", Left());
    if (!ini.UpdateFile()) throw EngineError("Unable to write to " + vesk::Utf8ToSjis(ini.FileName()));
}

void TForm1::WriteList(const std::string& path) {
    std::vector<std::string> paths;
    for (int r = 1; r < StringGrid1->RowCount(); ++r) paths.push_back(StringGrid1->Cell(2, r));
    // Written whole and renamed into place: a failed write leaves the old list as it was.
    vesk::WriteFileAtomic(path, ListFileBytes(paths));
}

void TForm1::ReadList(const std::string& path) {
    std::string bytes;
    // A missing or unreadable list file leaves the grid as it is, with no message.
    if (!vesk::ReadWholeFile(path, bytes)) return;
    for (const std::string& line : ListFileLines(bytes)) AddFile(line);
}

}  // namespace veskpack
