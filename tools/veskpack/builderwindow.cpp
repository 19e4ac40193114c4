/*
 * Builds and runs the archive builder's window: a menu, a three-column grid (kind, bare name,
 * path) with titles in row 0, a status bar and a preview panel. Files reach the grid through
 * AddFile, whether they are dropped, chosen in the open dialog or read from the list file. AddFile
 * resolves the path, checks that the file opens and fills the row for its bare name. Double-click
 * previews a picture or plays a sound. The end command saves the list file and writes the archive
 * from the rows in grid order, then closes.
 */
#include "tools/veskpack/builderwindow.h"

#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/base/asciicase.h"
#include "platform/base/files.h"
#include "platform/base/sjis.h"
#include "platform/ui/filedialogs.h"
#include "platform/picture/graphics.h"
#include "platform/ui/grid.h"
#include "platform/ui/image.h"
#include "platform/picture/jpeg.h"
#include "platform/media/mediaplayer.h"
#include "platform/ui/menus.h"
#include "shared/resolvepath.h"
#include "tools/veskpack/archivewriter.h"

namespace veskpack {

namespace {

constexpr int kGridWidth = 441;
constexpr int kColumnWidths[3] = {64, 92, 279};
constexpr int kKindCol = 0, kNameCol = 1, kPathCol = 2;

// Keyed by the literal's address, not its text. The returned reference stays valid as entries are
// added, because map nodes do not move.
const std::string& Sjis(const char* utf8) {
    // Each text is converted once; the literals live for the whole run.
    static std::map<const char*, std::string> cache;
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(utf8, vesk::Utf8ToSjis(utf8)).first;
    return it->second;
}

// Replaces only the first "%s". A format without one is returned unchanged.
std::string ReplaceFormat(const std::string& format, const std::string& value) {
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// A path from the desktop (UTF-8) as the program's text: Shift-JIS where it has a Shift-JIS form,
// else the disk's own bytes, which the file lookup still finds.
std::string SjisPathFromDisk(const std::string& utf8) {
    std::string sjis;
    return vesk::TryUtf8ToSjis(utf8, sjis) ? sjis : utf8;
}

}  // namespace

std::string BareNameOf(const std::string& sjisPath) { return std::string(vesk::BareFileName(sjisPath)); }

// Example: "C:\a\pic.BMP" gives ".BMP" with its case kept, "x.tar.gz" gives ".gz", and "readme"
// gives an empty kind. Callers lower-case the kind before comparing it.
std::string KindOf(const std::string& sjisPath) {
    const std::string bare = BareNameOf(sjisPath);
    const size_t dot = bare.rfind('.');
    return dot == std::string::npos ? std::string() : bare.substr(dot);
}

std::string Caption() { return Sjis("連結1.01"); }

// Beyond the archive and list files, the dialog offers what goes into an archive (pictures and
// wait icons, in either letter case as Windows games name them) and every file: a Qt filter hides
// what it does not name, so without them a picture could not be added through the dialog.
std::string OpenDialogFilter() {
    return Sjis(
        "データファイル／リストファイル|*.dat;*.lst|データファイル|*.dat|リストファイル|*.lst|"
        "画像ファイル|*.bmp;*.jpg;*.BMP;*.JPG|すべてのファイル|*");
}

TForm1::TForm1() : TForm(nullptr) {
    CreateComponents();
    OnResize = [this] { LayoutClientArea(); };
    OnDropFiles = [this](const std::vector<std::string>& paths) { FilesDropped(paths); };
}

TForm1::~TForm1() = default;

void TForm1::CreateComponents() {
    TFont font;
    font.Name = Sjis("ＭＳ Ｐゴシック");
    font.Height = 12;
    SetFont(font);
    CreateMenu();

    // Two rows: row 0 for the titles and one empty data row, which RowForName fills first because
    // its name cell is empty.
    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetColor(clWhite);
    StringGrid1->SetColCount(3);
    StringGrid1->SetRowCount(2);
    for (int c = 0; c < 3; ++c) StringGrid1->SetColWidth(c, kColumnWidths[c]);
    StringGrid1->OnSelectCell = [this](int col, int row, bool& canSelect) {
        StringGrid1SelectCell(col, row, canSelect);
    };
    StringGrid1->OnDblClick = [this] { StringGrid1DblClick(); };

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetPanelCount(1);
    StatusBar1->SetPanelWidth(0, 50);
    StatusBar1->SetPanelText(0, "FILENAME");

    Panel1 = new TPanel(this);
    Panel1->SetBevelOuter(bvRaised);
    Image1 = new TImage(Panel1);
    MediaPlayer1 = std::make_unique<TMediaPlayer>();
    OpenDialog1 = std::make_unique<TOpenDialog>(this);
    OpenDialog1->Filter = OpenDialogFilter();
    // Sizing comes last because it lays out the menu, grid, status bar and panel, so all of them
    // must exist.
    SetBuilderClientSize(kDefaultClientWidth, kDefaultClientHeight);
}

void TForm1::CreateMenu() {
    MainMenu1 = std::make_unique<TMainMenu>(this);
    F1 = MainMenu1->Add(Sjis("ファイル(&F)"));
    f2 = F1->Add(Sjis("開く(&O)"));
    Close1 = F1->Add(Sjis("データを作成して終了(&C)"));
    N1 = F1->Add(Sjis("データを作成せずに終了(&Q)"));
    Edit1 = MainMenu1->Add(Sjis("編集(&E)"));
    Delete1 = Edit1->Add(Sjis("ファイルをリストからはずす(&D)"));
    f2->OnClick = [this] { f2Click(); };
    Close1->OnClick = [this] { Close1Click(); };
    N1->OnClick = [this] { N1Click(); };
    Delete1->OnClick = [this] { Delete1Click(); };
}

int TForm1::BuilderClientWidth() const { return Width(); }
int TForm1::BuilderClientHeight() const { return Height() - MainMenu1->Height(); }

void TForm1::SetBuilderClientSize(int width, int height) {
    SetSize(width, height + MainMenu1->Height());
    // A window not yet shown gets its resize event only when it is shown.
    LayoutClientArea();
}

// For a 640-wide client the grid is 441 wide and the panel at x 441 is 199 wide. Below 441 the
// grid narrows and the panel's width becomes 0. A client lower than the status bar gives the list
// height 0.
void TForm1::LayoutClientArea() {
    const int top = MainMenu1->Height();
    const int w = BuilderClientWidth(), h = BuilderClientHeight();
    MainMenu1->PlaceAtTop(w);
    const int status = TStatusBar::kHeight;
    const int listHeight = std::max(0, h - status);
    StatusBar1->SetBounds(0, top + listHeight, w, std::min(status, h));
    StringGrid1->SetBounds(0, top, std::min(kGridWidth, w), listHeight);
    Panel1->SetBounds(kGridWidth, top, std::max(0, w - kGridWidth), listHeight);
    // The picture sits inside the panel's one-pixel bevel.
    Image1->SetBounds(1, 1, std::max(0, Panel1->Width() - 2), std::max(0, Panel1->Height() - 2));
}

// ReadSettings must fill ListFileName before the list is read from it. Drops are accepted only
// after the list is loaded.
void TForm1::FormCreate() {
    SelectedCol = 0;
    SelectedRow = 0;
    StringGrid1->SetCell(kKindCol, 0, Sjis("種類"));
    StringGrid1->SetCell(kNameCol, 0, Sjis("ファイル名"));
    StringGrid1->SetCell(kPathCol, 0, Sjis("パス"));
    SetCaption(veskpack::Caption());
    ReadSettings();
    ReadList(ResolvePath(std::string(ListFileName)));
    DragAcceptFiles(true);
}

// WriteSettings can throw EngineError when the settings file cannot be updated.
void TForm1::FormDestroy() {
    if (MediaPlayer1) MediaPlayer1->Close();
    WriteSettings();
}

void TForm1::ShowCannotOpen(const std::string& sjisPath) {
    ShowMessage(ReplaceFormat(Sjis("ファイル「%s」をオープンできません。"), sjisPath));
}

// Returns the first row whose name cell is empty or equals bareName, and otherwise appends a row.
// So adding "a\x.bmp" after "b\x.bmp" overwrites that row's path, and the list keeps one row per
// bare name.
int TForm1::RowForName(const std::string& bareName) {
    int r = 1;
    for (; r < StringGrid1->RowCount(); ++r) {
        const std::string cell = StringGrid1->Cell(kNameCol, r);
        if (cell.empty() || cell == bareName) return r;
    }
    StringGrid1->SetRowCount(StringGrid1->RowCount() + 1);
    return StringGrid1->RowCount() - 1;
}

void TForm1::AddFile(const std::string& name) {
    const std::string path = ResolvePath(std::string_view(name));
    // The path cell holds 255 bytes; a cut path would name another file, so it is refused.
    if (path.size() > kMaxListPath) {
        ShowCannotOpen(path);
        return;
    }
    // The file is opened only to test it; nothing is read.
    if (!vesk::RegularFileReader(path).IsOpen()) {
        ShowCannotOpen(path);
        return;
    }
    const int r = RowForName(BareNameOf(path));
    StringGrid1->SetCell(kKindCol, r, KindOf(path));
    StringGrid1->SetCell(kNameCol, r, BareNameOf(path));
    StringGrid1->SetCell(kPathCol, r, path);
}

void TForm1::WMDropFiles(const std::vector<std::string>& sjisPaths) {
    for (const std::string& path : sjisPaths) {
        // The shell hands at most 254 bytes; a longer path is refused whole instead of cut.
        if (path.size() > kMaxDroppedPath) {
            ShowCannotOpen(path);
            continue;
        }
        AddFile(path);
    }
}

// Conversion comes before WMDropFiles' length check, so the 254-byte limit applies to the
// Shift-JIS form.
void TForm1::FilesDropped(const std::vector<std::string>& diskPaths) {
    std::vector<std::string> paths;
    for (const std::string& path : diskPaths) paths.push_back(SjisPathFromDisk(path));
    WMDropFiles(paths);
}

// Routes the choice by extension in any letter case: ".LST" reads a list and adds its files to the
// rows already listed, ".dat" goes to OpenArchive, and anything else is added as one file.
void TForm1::f2Click() {
    if (!OpenDialog1->Execute()) return;
    const std::string chosen = OpenDialog1->FileName;
    const std::string kind = vesk::AsciiLowered(KindOf(chosen));
    if (kind == ".lst") {
        SetCaption(chosen);
        ReadList(chosen);
    } else if (kind == ".dat") {
        SetCaption(chosen);
        OpenArchive(chosen);
    } else {
        AddFile(chosen);
    }
}

void TForm1::OpenArchive(const std::string&) {}

// The list file is written first, from the same rows the archive gets.
void TForm1::Close1Click() {
    WriteList(ResolvePath(std::string(ListFileName)));
    std::vector<vesk::pack::ListRow> rows;
    for (int r = 1; r < StringGrid1->RowCount(); ++r)
        rows.push_back(
            {StringGrid1->Cell(kKindCol, r), StringGrid1->Cell(kNameCol, r), StringGrid1->Cell(kPathCol, r)});
    vesk::pack::WriteArchive(rows, ResolvePath(std::string(DataFileName)));
    Close();
}

void TForm1::N1Click() { Close(); }

// Moves every row below the selection up by one and drops the last row. Row 0 and a selection past
// the grid are ignored. Removing the only data row leaves just the titles, so the next added file
// appends a row again.
void TForm1::Delete1Click() {
    const int count = StringGrid1->RowCount();
    if (SelectedRow <= 0 || SelectedRow >= count) return;
    for (int r = SelectedRow; r + 1 < count; ++r)
        for (int c = 0; c < 3; ++c) StringGrid1->SetCell(c, r, StringGrid1->Cell(c, r + 1));
    StringGrid1->SetRowCount(count - 1);
}

// The status bar shows "[col,row]" and that row's path.
void TForm1::StringGrid1SelectCell(int col, int row, bool& canSelect) {
    SelectedCol = col;
    SelectedRow = row;
    StatusBar1->SetPanelText(
        0, "[" + std::to_string(col) + "," + std::to_string(row) + "] " + StringGrid1->Cell(kPathCol, row));
    canSelect = true;
}

// The panel is cleared to the button-face colour and a playing sound is stopped first, so a kind
// with no preview leaves the panel empty.
void TForm1::StringGrid1DblClick() {
    if (SelectedRow <= 0) return;
    if (MediaPlayer1->Mode() == mpPlaying) MediaPlayer1->Stop();
    TBitmap* shown = Image1->Picture();
    shown->SetSize(Image1->Width(), Image1->Height());
    TCanvas* canvas = shown->Canvas();
    canvas->Brush.Color = ButtonFaceColor();
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(Rect(0, 0, Image1->Width(), Image1->Height()));
    Image1->Invalidate();

    // Lower-casing lets ".BMP" and ".bmp" both preview. The bitmap is then resized to the picture
    // rather than the panel.
    const std::string kind = vesk::AsciiLowered(StringGrid1->Cell(kKindCol, SelectedRow));
    const std::string path = StringGrid1->Cell(kPathCol, SelectedRow);
    if (kind == ".bmp" || kind == ".jpg") {
        std::string bytes;
        if (!vesk::ReadWholeFile(path, bytes)) throw EngineError("Cannot open file \"" + path + "\".");
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        TBitmap picture;
        if (kind == ".bmp") {
            picture.LoadFromBytes(data, bytes.size());
        } else {
            TJPEGImage jpeg;
            jpeg.LoadFromBytes(data, bytes.size());
            picture.Assign(&jpeg.Bitmap());
        }
        shown->SetSize(picture.Width(), picture.Height());
        canvas->Draw(0, 0, picture);
        Image1->Invalidate();
    } else if (kind == ".wav" || kind == ".mid") {
        MediaPlayer1->FileName = path;
        MediaPlayer1->Open();
        MediaPlayer1->Play();
    }
}

}  // namespace veskpack
