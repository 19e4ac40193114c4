// The archive builder's window: the file list in a grid, filled by dropping files, through the
// open dialog and from the list file of the previous run; preview, removal, and the end command
// that writes the list file and the archive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/forms.h"

class TStringGrid;
class TStatusBar;
class TImage;
class TMediaPlayer;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPanel;

namespace veskpack {

// Longest path the list holds in its path cell, and of a dropped file.
constexpr size_t kMaxListPath = 255;
constexpr size_t kMaxDroppedPath = 254;

// The kind cell: the extension from the last "." with the dot, empty when there is none.
// The bare name: the text after the last separator ('\', ':' or '/'; a '\' that is the second
// byte of a Shift-JIS character does not count).
std::string BareNameOf(const std::string& sjisPath);
std::string KindOf(const std::string& sjisPath);

// Bounded copy into a fixed text field; false when the text had to be cut.
template <size_t N>
bool CopyField(char (&field)[N], const std::string& text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    field[n] = '\0';
    return n == text.size();
}

class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;

    // Window and file list (builderwindow.cpp)
    void FormCreate();
    void FormDestroy();
    void WMDropFiles(const std::vector<std::string>& sjisPaths);
    // Files dropped from the desktop, their paths as the disk spells them.
    void FilesDropped(const std::vector<std::string>& diskPaths);
    void AddFile(const std::string& name);
    void f2Click();
    void OpenArchive(const std::string& path);
    void Close1Click();
    void N1Click();
    void Delete1Click();
    void StringGrid1SelectCell(int col, int row, bool& canSelect);
    void StringGrid1DblClick();

    // Settings and list file (buildersettings.cpp)
    void ReadSettings();
    void WriteSettings();
    void WriteList(const std::string& path);
    void ReadList(const std::string& path);

    // The client area below the menu bar.
    int BuilderClientWidth() const;
    int BuilderClientHeight() const;
    // The builder window's size before its settings say otherwise (equal to the engine's stage
    // by chance, not by rule).
    static constexpr int kDefaultClientWidth = 640;
    static constexpr int kDefaultClientHeight = 480;
    void SetBuilderClientSize(int width, int height);

    TStringGrid* StringGrid1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    std::unique_ptr<TMediaPlayer> MediaPlayer1;
    std::unique_ptr<TMainMenu> MainMenu1;
    TMenuItem* F1 = nullptr;
    TMenuItem* f2 = nullptr;
    TMenuItem* Close1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* Edit1 = nullptr;
    TMenuItem* Delete1 = nullptr;
    std::unique_ptr<TOpenDialog> OpenDialog1;

    int SelectedCol = 0;
    int SelectedRow = 0;
    char DataFileName[256] = {};
    char ListFileName[256] = {};
    // A setting too long for its field is not used, and not written back over the user's text.
    bool DataFileNameTooLong = false;
    bool ListFileNameTooLong = false;

private:
    void CreateComponents();
    void CreateMenu();
    void LayoutClientArea();
    void ShowCannotOpen(const std::string& sjisPath);
    int RowForName(const std::string& bareName);
};

// The window's texts, Shift-JIS.
std::string Caption();
std::string OpenDialogFilter();

}  // namespace veskpack
