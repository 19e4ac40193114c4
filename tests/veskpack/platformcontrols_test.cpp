// The grid, menu and media player of the builder, driven as the user drives them.
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <QLineEdit>
#include <QTableWidget>

#include "veskpack/wavfile.h"
#include "platform/base/sjis.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/mediaplayer.h"
#include "platform/menus.h"
#include "platform/tempfolder.h"
#include "tests/veskpack/builder_fixture.h"
#include "platform/testsupport/widgets.h"

using vesk::testsupport::Widget;

namespace veskpack::test {
namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint at) {
    // Only a release reports no button held; press and double-click report the left one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void Click(QWidget* w, QPoint at) {
    SendMouse(w, QEvent::MouseButtonPress, at);
    SendMouse(w, QEvent::MouseButtonRelease, at);
}

// A double-click is sent as a full click, then the double-click and a second release.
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
    // Row 2, column 1 is the name cell of b.bmp.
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
    EXPECT_TRUE(grid->findChildren<QLineEdit*>().isEmpty());
}

TEST_F(BuilderTest, MenuActionsRunTheirHandlers) {
    folder.Write("a.bmp", "x");
    Start();
    form->AddFile("a.bmp");
    form->StringGrid1->SelectCell(1, 1);
    vesk::testsupport::ActionOf(*form->Delete1)->trigger();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(vesk::testsupport::BarOf(*form->MainMenu1)->actions().size(), 2);
    EXPECT_EQ(vesk::testsupport::MenuOf(*form->F1)->title().toStdString(), "ファイル(&F)");
}

// Player tests need only a temporary folder; no window is created.
class MediaPlayerTest : public ::testing::Test {
protected:
    vesk::test::TempFolder folder;
};

TEST_F(MediaPlayerTest, OpenPlayStopClose) {
    folder.Write("Tone.wav", MakeWav(2000));
    TMediaPlayer player;
    EXPECT_EQ(player.Mode(), mpNotReady);
    // The file is written as Tone.wav but opened as tone.WAV.
    player.FileName = folder / "tone.WAV";  // found without regard to case
    player.Open();
    EXPECT_EQ(player.Mode(), mpStopped);
    // Once a file is open, the audio driver reports a name.
    EXPECT_FALSE(vesk::media::AudioDriverName().empty());
    player.Play();
    EXPECT_EQ(player.Mode(), mpPlaying);
    player.Stop();
    EXPECT_EQ(player.Mode(), mpStopped);
    player.Play();
    EXPECT_EQ(player.Mode(), mpPlaying);
    player.Close();
    EXPECT_EQ(player.Mode(), mpNotReady);
    // After Close the player is not ready, so Play raises instead of doing nothing.
    EXPECT_THROW(player.Play(), EngineError);
}

// Both players share one music stream: the second Play takes it over, so the first reads as
// stopped.
TEST_F(MediaPlayerTest, OnePlayerAtATimeOnTheMusicStream) {
    folder.Write("a.wav", MakeWav(2000));
    TMediaPlayer first, second;
    first.FileName = second.FileName = folder / "a.wav";
    first.Open();
    second.Open();
    first.Play();
    second.Play();
    EXPECT_EQ(first.Mode(), mpStopped);
    EXPECT_EQ(second.Mode(), mpPlaying);
    first.Stop();  // not its sound: the other one plays on
    EXPECT_EQ(second.Mode(), mpPlaying);
}

TEST_F(MediaPlayerTest, FilesThatDoNotOpenRaise) {
    folder.Write("junk.wav", "not a sound at all, just text");
    folder.MakeFolder("dir.wav");
    // A missing file, bytes that are no sound and a folder each make Open raise and leave the
    // player not ready.
    for (const char* name : {"missing.wav", "junk.wav", "dir.wav"}) {
        TMediaPlayer player;
        player.FileName = folder / name;
        EXPECT_THROW(player.Open(), EngineError) << name;
        EXPECT_EQ(player.Mode(), mpNotReady) << name;
    }
}

}  // namespace
}  // namespace veskpack::test
