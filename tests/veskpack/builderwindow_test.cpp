/*
 * Tests the builder window's layout and the ways files enter its grid, along with selection,
 * preview and the open dialog. Each test runs on a fresh window from the BuilderTest fixture.
 * AddFile and drops key each row by its bare name: a name already listed has its path replaced in
 * the same row, and a path that cannot be opened gives one message and no row. Rows are selected
 * with SelectCell or with real mouse events on the grid. StringGrid1DblClick previews the selected
 * row, sending pictures to Image1 and sounds to MediaPlayer1. Grid text is Shift-JIS, so
 * expectations go through Utf8.
 */
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableWidget>
#include <QUrl>
#include <sys/stat.h>

#include <cstdio>

#include "media_fixtures.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/picture/jpeg.h"
#include "platform/media/mediaplayer.h"
#include "shared/archive.h"
#include "platform/ui/menus.h"
#include "tests/veskpack/builder_fixture.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::Widget;

namespace veskpack::test {
namespace {

using Strings = std::vector<std::string>;

std::string Utf8(const std::string& sjis) { return vesk::SjisToUtf8(sjis); }

// Pixel (0,0) gets its own colour while the rest is filled, so a preview can be checked for
// orientation: (0,0) must stay RGB 1,2,3 and the far corner the fill colour.
std::string BmpBytes(int w, int h, TColor c) {
    TBitmap b(w, h);
    b.Canvas()->Brush.Color = c;
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    b.Canvas()->SetPixel(0, 0, RGBColor(1, 2, 3));
    auto bytes = b.SaveToBytes();
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(BuilderTest, WindowComponentsAndTexts) {
    Start();
    EXPECT_EQ(Widget(*form)->windowTitle().toStdString(), "連結1.01");
    EXPECT_EQ(Widget(*form)->font().pixelSize(), 12);
    // Two rows: the header and the one empty data row present at start.
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(form->StringGrid1->ColCount(), 3);
    EXPECT_EQ(Utf8(Cell(0, 0)) + "|" + Utf8(Cell(1, 0)) + "|" + Utf8(Cell(2, 0)), "種類|ファイル名|パス");
    EXPECT_EQ(Cell(1, 1), "");
    const int widths[] = {64, 92, 279};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(form->StringGrid1->ColWidth(c), widths[c]) << c;
    // The grid's width of 441 is where Panel1 begins; the panel takes the remaining 199 pixels of
    // the 640-wide client, and Image1 sits inside it with a 1-pixel margin, making it 197 wide.
    EXPECT_EQ(Widget(*form->StringGrid1)->width(), 441);
    EXPECT_EQ(form->StatusBar1->PanelCount(), 1);
    EXPECT_EQ(form->StatusBar1->PanelWidth(0), 50);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "FILENAME");
    EXPECT_EQ(Widget(*form->Panel1)->x(), 441);
    EXPECT_EQ(Widget(*form->Panel1)->width(), 640 - 441);
    EXPECT_EQ(Widget(*form->Image1)->geometry(), QRect(1, 1, 640 - 441 - 2, Widget(*form->Panel1)->height() - 2));
    EXPECT_EQ(form->BuilderClientWidth(), 640);
    EXPECT_EQ(form->BuilderClientHeight(), 480);
    EXPECT_EQ(Utf8(form->OpenDialog1->Filter),
              "データファイル／リストファイル|*.dat;*.lst|データファイル|*.dat|リストファイル|*.lst|"
              "画像ファイル|*.bmp;*.jpg;*.BMP;*.JPG|すべてのファイル|*");

    struct MenuCase {
        TMenuItem* item;
        const char* caption;
    };
    const MenuCase menus[] = {
        {form->F1, "ファイル(&F)"},
        {form->f2, "開く(&O)"},
        {form->Close1, "データを作成して終了(&C)"},
        {form->N1, "データを作成せずに終了(&Q)"},
        {form->Edit1, "編集(&E)"},
        {form->Delete1, "ファイルをリストからはずす(&D)"},
    };
    for (const auto& m : menus) EXPECT_EQ(Utf8(m.item->Caption()), m.caption);
    // ASSERT stops the test here, because the lines below index items 0 and 1.
    ASSERT_EQ(form->MainMenu1->Count(), 2u);
    EXPECT_EQ(form->MainMenu1->Item(0)->Count(), 3u);
    // The Edit menu's first item is the very Delete1 object.
    EXPECT_EQ(form->MainMenu1->Item(1)->Item(0), form->Delete1);
    EXPECT_TRUE(Widget(*form)->acceptDrops());
    EXPECT_TRUE(messages.empty());
}

TEST_F(BuilderTest, AddFileRules) {
    folder.Write("a.bmp", "1");
    folder.Write("A.BMP", "2");
    folder.Write("sub/a.bmp", "3");
    folder.Write("noext", "4");
    folder.Write("表.bmp", "5");  // Shift-JIS 0x95 0x5C: its second byte is a backslash
    folder.Write("x.tar.JPG", "6");
    folder.MakeFolder("dir");
    Start();
    struct Case {
        std::string name;
        Strings names;
        std::string kind;
        int row;
        std::string message;
    };
    // Passed as raw bytes; the path cell must keep them as given, and the trailing 0x5C must not
    // split the name.
    const std::string hyo = "\x95\x5c.bmp";
    // Cases run in order on the same window, each starting from the grid the previous one left; a
    // case with a message checks only the names and that message.
    const Case cases[] = {
        {"a.bmp", {"a.bmp"}, ".bmp", 1, ""},                // the empty row at start
        {"A.BMP", {"a.bmp", "A.BMP"}, ".BMP", 2, ""},       // case differs: a row of its own
        {"sub\\a.bmp", {"a.bmp", "A.BMP"}, ".bmp", 1, ""},  // same bare name: replaced in place
        {"noext", {"a.bmp", "A.BMP", "noext"}, "", 3, ""},
        {hyo, {"a.bmp", "A.BMP", "noext", "表.bmp"}, ".bmp", 4, ""},
        {"x.tar.JPG", {"a.bmp", "A.BMP", "noext", "表.bmp", "x.tar.JPG"}, ".JPG", 5, ""},
        {"dir", {"a.bmp", "A.BMP", "noext", "表.bmp", "x.tar.JPG"}, "", 0, folder / "dir"},
        {"missing.bmp", {"a.bmp", "A.BMP", "noext", "表.bmp", "x.tar.JPG"}, "", 0, folder / "missing.bmp"},
        {"", {"a.bmp", "A.BMP", "noext", "表.bmp", "x.tar.JPG"}, "", 0, folder.Path()},
    };
    for (const auto& c : cases) {
        messages.clear();
        form->AddFile(c.name);
        EXPECT_EQ(Names(), c.names) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty()) << c.name;
            EXPECT_EQ(Cell(0, c.row), c.kind) << c.name;
            // The path cell is folder.Path() followed directly by the name, so Path() ends with a
            // separator.
            EXPECT_EQ(Cell(2, c.row), folder.Path() + c.name) << c.name;
        } else {
            EXPECT_EQ(messages, Strings{CannotOpen(c.message)}) << c.name;
        }
    }
}

TEST_F(BuilderTest, BareNameAndKindOfPaths) {
    struct Case {
        std::string path, bare, kind;
    };
    // The bare name is what follows the last '\\', '/' or ':' that is not the second byte of a
    // Shift-JIS pair, and the kind runs from the last '.' of the bare name with the dot kept,
    // empty if there is none; "/g.d/noext" shows that a dot in a folder name does not count.
    const Case cases[] = {
        {"/g/a.bmp", "a.bmp", ".bmp"},
        {"C:\\g\\b.JPG", "b.JPG", ".JPG"},
        {"D:x.wav", "x.wav", ".wav"},
        {"/g.d/noext", "noext", ""},
        {"/g/\x95\x5c", "\x95\x5c", ""},
        {"/g/\x95\x5c\\\x83\x5c.mid", "\x83\x5c.mid", ".mid"},
        {"/g/", "", ""},
        // UTF-8 folder names: their last byte looks like a lead byte but '/' is never a second byte.
        {"/tmp/あ/bg.bmp", "bg.bmp", ".bmp"},
        {"/home/さくら/bg01.jpg", "bg01.jpg", ".jpg"},
        {"/tmp/あ:x.wav", "x.wav", ".wav"},
        // Lead bytes of the code page's extension rows reach 0xFC.
        {"\xFB\x5C\\y.bmp", "y.bmp", ".bmp"},
        {"C:\\\xFB\x5C", "\xFB\x5C", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BareNameOf(c.path), c.bare) << c.path;
        EXPECT_EQ(KindOf(c.path), c.kind) << c.path;
        // The engine finds archive entries by the same rule that named them.
        EXPECT_EQ(vesk::ArchiveBareName(c.path), c.bare) << c.path;
    }
}

TEST_F(BuilderTest, PathsTooLongForTheListAreRefusedWhole) {
    // Folder path plus this name comes to 256 characters.
    const std::string longName = std::string(255 - folder.Path().size() + 1, 'n');
    Start();
    form->AddFile(longName);
    EXPECT_EQ(messages, Strings{CannotOpen(folder.Path() + longName)});
    EXPECT_EQ(Names(), Strings{""});
    messages.clear();
    // A dropped path of 255 characters, counting the leading slash.
    const std::string dropped = "/" + std::string(254, 'd');
    form->WMDropFiles({dropped});
    EXPECT_EQ(messages, Strings{CannotOpen(dropped)});
}

// Checks that the window accepts the drag-enter, which a real drag needs before any drop reaches
// it, then sends the drop with the same mime data.
void Drop(QWidget* target, const std::vector<std::string>& utf8Paths) {
    QList<QUrl> urls;
    for (const auto& p : utf8Paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

TEST_F(BuilderTest, DroppedFilesAreAddedInOrder) {
    folder.Write("c.bmp", "c");
    folder.Write("背景.jpg", "b");
    folder.Write("a.wav", "a");
    folder.Write("other/c.bmp", "x");
    folder.MakeFolder("pics");
    Start();
    // Rows follow the order of the dropped paths.
    Drop(Widget(*form), {folder / "c.bmp", folder / "背景.jpg", folder / "a.wav"});
    EXPECT_EQ(Names(), (Strings{"c.bmp", "背景.jpg", "a.wav"}));
    EXPECT_EQ(Cell(1, 2), "\x94\x77\x8c\x69.jpg");  // Shift-JIS in the list
    EXPECT_TRUE(messages.empty());

    // other/c.bmp shares the bare name c.bmp, so row 1 keeps its place and takes the new path,
    // while the folder gives a message and adds nothing.
    Drop(Widget(*form), {folder / "other/c.bmp", folder / "pics"});
    EXPECT_EQ(Names(), (Strings{"c.bmp", "背景.jpg", "a.wav"}));
    EXPECT_EQ(Cell(2, 1), folder / "other/c.bmp");
    EXPECT_EQ(messages, Strings{CannotOpen(folder / "pics")});
}

TEST_F(BuilderTest, RemoveRows) {
    for (const char* n : {"1.bmp", "2.bmp", "3.bmp"}) folder.Write(n, "x");
    Start();
    form->Delete1->Click();  // nothing selected yet
    EXPECT_EQ(Names(), Strings{""});
    // AddFile selects nothing, so the next Delete still has no row to remove.
    for (const char* n : {"1.bmp", "2.bmp", "3.bmp"}) form->AddFile(n);
    form->Delete1->Click();
    EXPECT_EQ(Names(), (Strings{"1.bmp", "2.bmp", "3.bmp"}));

    form->StringGrid1->SelectCell(1, 2);
    form->Delete1->Click();
    EXPECT_EQ(Names(), (Strings{"1.bmp", "3.bmp"}));
    EXPECT_EQ(Cell(2, 2), folder / "3.bmp");
    // The selection stays on row index 2, which now holds 3.bmp.
    EXPECT_EQ(form->SelectedRow, 2);
    form->Delete1->Click();  // the last row goes; the selection names no row now
    EXPECT_EQ(Names(), Strings{"1.bmp"});
    // Row 2 no longer exists, so this Delete changes nothing.
    form->Delete1->Click();
    EXPECT_EQ(Names(), Strings{"1.bmp"});

    form->StringGrid1->SelectCell(2, 1);
    // Removing the only data row leaves just the header, unlike the start with its empty row, and
    // AddFile then creates row 1 anew.
    form->Delete1->Click();
    EXPECT_EQ(Rows(), 1);
    form->AddFile("2.bmp");
    EXPECT_EQ(Names(), Strings{"2.bmp"});
}

TEST_F(BuilderTest, SelectShowsColumnRowAndPath) {
    folder.Write("a.bmp", "x");
    Start();
    form->StringGrid1->SelectCell(1, 1);
    // The status text is "[col,row] " followed by the row's path cell, which is still empty here.
    EXPECT_EQ(form->StatusBar1->PanelText(0), "[1,1] ");
    form->AddFile("a.bmp");
    form->StringGrid1->SelectCell(2, 1);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "[2,1] " + folder / "a.bmp");
    EXPECT_EQ(form->SelectedCol, 2);
    EXPECT_EQ(form->SelectedRow, 1);
    form->StringGrid1->SelectCell(0, 0);  // fixed cells are never selected
    EXPECT_EQ(form->SelectedCol, 2);
}

TEST_F(BuilderTest, PreviewPictures) {
    folder.Write("p.BMP", BmpBytes(3, 2, RGBColor(200, 10, 20)));
    TBitmap red(8, 8);
    red.Canvas()->Brush.Color = RGBColor(0, 0, 255);
    red.Canvas()->FillRect(Rect(0, 0, 8, 8));
    // JPEG is lossy, so the decoded colour is later checked within margins rather than exactly.
    auto jpeg = vesk::jpeg::Encode(red, 90);
    folder.Write("q.jpg", std::string(jpeg.begin(), jpeg.end()));
    folder.Write("r.jpeg", std::string(jpeg.begin(), jpeg.end()));
    folder.Write("bad.bmp", "not a picture");
    Start();
    for (const char* n : {"p.BMP", "q.jpg", "r.jpeg", "bad.bmp"}) form->AddFile(n);

    // No row has been selected yet, so the double-click leaves the picture empty.
    form->StringGrid1DblClick();  // no row selected: nothing
    EXPECT_TRUE(form->Image1->Picture()->Empty());

    form->StringGrid1->SelectCell(1, 1);
    form->StringGrid1DblClick();
    const TBitmap* shown = form->Image1->Picture();
    ASSERT_EQ(shown->Width(), 3);
    ASSERT_EQ(shown->Height(), 2);
    EXPECT_EQ(shown->Canvas()->GetPixel(0, 0), RGBColor(1, 2, 3));
    EXPECT_EQ(shown->Canvas()->GetPixel(2, 1), RGBColor(200, 10, 20));

    form->StringGrid1->SelectCell(1, 2);
    form->StringGrid1DblClick();
    ASSERT_EQ(shown->Width(), 8);
    const TColor c = shown->Canvas()->GetPixel(4, 4);
    // The fill was RGBColor(0, 0, 255); after JPEG coding, red must stay below 8 and blue above
    // 247.
    EXPECT_LT(RedOf(c), 8);
    EXPECT_GT(BlueOf(c), 247);

    // Not previewed: the area is only cleared.
    const int w = Widget(*form->Image1)->width(), h = Widget(*form->Image1)->height();
    // Row 3 is r.jpeg: the same JPEG bytes, but its kind is not previewed, so the picture is
    // resized to the image area and filled with one colour.
    form->StringGrid1->SelectCell(1, 3);
    form->StringGrid1DblClick();
    EXPECT_EQ(shown->Width(), w);
    EXPECT_EQ(shown->Height(), h);
    const TColor face = shown->Canvas()->GetPixel(w - 1, h - 1);
    EXPECT_EQ(shown->Canvas()->GetPixel(0, 0), face);

    // A broken picture raises the error; the preview stays cleared and the list as it was.
    form->StringGrid1->SelectCell(1, 4);
    // bad.bmp has a picture kind but bytes that do not decode.
    EXPECT_THROW(form->StringGrid1DblClick(), EngineError);
    EXPECT_EQ(shown->Width(), w);
    EXPECT_EQ(shown->Canvas()->GetPixel(1, 1), face);
    // Five rows are the header and the four added files.
    EXPECT_EQ(Rows(), 5);
}

TEST_F(BuilderTest, PreviewSoundPlaysUntilTheNextPreview) {
    folder.Write("s.WAV", vesk::test::MakeToneWav(3000));
    folder.Write("gone.mid", "MThd");
    folder.Write("p.bmp", BmpBytes(2, 2, clWhite));
    Start();
    for (const char* n : {"s.WAV", "gone.mid", "p.bmp"}) form->AddFile(n);
    // The file goes after its row was added, so the row stays but the player finds nothing at
    // preview time.
    std::remove((folder / "gone.mid").c_str());
    form->StringGrid1->SelectCell(1, 1);
    form->StringGrid1DblClick();
    EXPECT_EQ(form->MediaPlayer1->Mode(), mpPlaying);
    form->StringGrid1->SelectCell(1, 3);
    form->StringGrid1DblClick();
    // Previewing a picture stops the sound the previous preview started.
    EXPECT_EQ(form->MediaPlayer1->Mode(), mpStopped);

    // A sound gone since it was added raises the player's error.
    form->StringGrid1->SelectCell(1, 2);
    EXPECT_THROW(form->StringGrid1DblClick(), EngineError);
}

TEST_F(BuilderTest, OpenDialogChoices) {
    folder.Write("a.bmp", "a");
    folder.Write("b.bmp", "b");
    folder.Write("x.wav", "x");
    folder.Write("more.LST", folder / "b.bmp" + "\r\n");
    folder.Write("old.dat", "anything");
    Start();
    form->AddFile("a.bmp");

    // An empty answer stands for cancel; the filter is still handed to the dialog hook.
    dialogAnswer = "";  // cancelled
    form->f2->Click();
    EXPECT_EQ(Utf8(dialogFilter),
              "データファイル／リストファイル|*.dat;*.lst|データファイル|*.dat|リストファイル|*.lst|"
              "画像ファイル|*.bmp;*.jpg;*.BMP;*.JPG|すべてのファイル|*");
    EXPECT_EQ(Names(), Strings{"a.bmp"});

    dialogAnswer = folder / "more.LST";
    // An upper-case .LST is still read as a list: its entry b.bmp is added and the title shows the
    // list's path.
    form->f2->Click();
    EXPECT_EQ(Names(), (Strings{"a.bmp", "b.bmp"}));
    EXPECT_EQ(Widget(*form)->windowTitle().toStdString(), folder / "more.LST");

    dialogAnswer = folder / "old.dat";
    // Opening a .dat adds no rows and only changes the title.
    form->f2->Click();
    EXPECT_EQ(Names(), (Strings{"a.bmp", "b.bmp"}));
    EXPECT_EQ(Widget(*form)->windowTitle().toStdString(), folder / "old.dat");

    dialogAnswer = folder / "x.wav";
    // Any other file is added as a single entry and leaves the title as the last list or data file
    // set it.
    form->f2->Click();
    EXPECT_EQ(Names(), (Strings{"a.bmp", "b.bmp", "x.wav"}));
    EXPECT_EQ(Widget(*form)->windowTitle().toStdString(), folder / "old.dat");
    EXPECT_TRUE(messages.empty());
    // Opening a file never changes the names taken from the settings.
    EXPECT_STREQ(form->ListFileName, "veskadv.lst");
    EXPECT_STREQ(form->DataFileName, "veskadv.dat");
}

TEST(OpenDialogFilter, QtFormOfTheFilter) {
    // Each name and pattern pair becomes "name (patterns)", with ';' between patterns turned into
    // spaces and pairs joined by ";;"; a name with no pattern after it is dropped.
    EXPECT_EQ(vesk::ui::QtFilterFromBarList("A|*.dat;*.lst|B|*.dat"), "A (*.dat *.lst);;B (*.dat)");
    EXPECT_EQ(vesk::ui::QtFilterFromBarList("A|*.x|dangling"), "A (*.x)");
    EXPECT_EQ(vesk::ui::QtFilterFromBarList(""), "");
}

// ---- the grid and the menu, driven as the user drives them ----------------------------------------

void SendMouse(QWidget* w, QEvent::Type type, QPoint at) {
    // The left button is reported held on press and double-click and released on release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void Click(QWidget* w, QPoint at) {
    SendMouse(w, QEvent::MouseButtonPress, at);
    SendMouse(w, QEvent::MouseButtonRelease, at);
}

// Press, release, double-click, release: the sequence Qt delivers for a real double-click.
void DoubleClick(QWidget* w, QPoint at) {
    Click(w, at);
    SendMouse(w, QEvent::MouseButtonDblClick, at);
    SendMouse(w, QEvent::MouseButtonRelease, at);
}

TEST_F(BuilderTest, ClicksOnTheGridSelectAndPreview) {
    TBitmap b(4, 4);
    auto bytes = b.SaveToBytes();
    folder.Write("a.bmp", std::string(bytes.begin(), bytes.end()));
    folder.Write("b.bmp", std::string(bytes.begin(), bytes.end()));
    Start();
    form->AddFile("a.bmp");
    form->AddFile("b.bmp");
    Widget(*form)->show();
    auto* grid = vesk::testsupport::WidgetAs<QTableWidget>(*form->StringGrid1);
    QWidget* cells = grid->viewport();
    // Model index (2,1) is row 2, column 1: the name cell of b.bmp, hence the status "[1,2]" with
    // column first.
    const QPoint cell21 = grid->visualRect(grid->model()->index(2, 1)).center();
    Click(cells, cell21);
    EXPECT_EQ(form->SelectedRow, 2);
    EXPECT_EQ(form->SelectedCol, 1);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "[1,2] " + folder / "b.bmp");
    DoubleClick(cells, cell21);
    EXPECT_EQ(form->Image1->Picture()->Width(), 4);
    EXPECT_TRUE(errors.empty());
    // A header cell is not selected and editing never starts.
    Click(cells, grid->visualRect(grid->model()->index(0, 2)).center());
    EXPECT_EQ(form->SelectedRow, 2);
    // No QLineEdit child means no cell editor was opened by the clicks.
    EXPECT_TRUE(grid->findChildren<QLineEdit*>().isEmpty());
}

TEST_F(BuilderTest, MenuActionsRunTheirHandlers) {
    folder.Write("a.bmp", "x");
    Start();
    form->AddFile("a.bmp");
    form->StringGrid1->SelectCell(1, 1);
    // Triggering the QAction, as a click on the menu would, reaches Delete1's handler.
    vesk::testsupport::ActionOf(*form->Delete1)->trigger();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(vesk::testsupport::BarOf(*form->MainMenu1)->actions().size(), 2);
    EXPECT_EQ(vesk::testsupport::MenuOf(*form->F1)->title().toStdString(), "ファイル(&F)");
}

}  // namespace
}  // namespace veskpack::test
