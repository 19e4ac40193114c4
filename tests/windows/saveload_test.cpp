// The SAVE/LOAD/URL, save and load windows and the runners that carry out what they leave,
// through real windows, real files and the real main window.
#include <QKeyEvent>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/saveload.h"
#include "engine/windows/loadlist.h"
#include "windows/saveload_fixture.h"

namespace vesk::test {
namespace {

using vesk::saveload::LoadKind;

const char kScript[] =
    "#START\n"
    "[set]step=1\n"
    "[text]\n"
    "hello\n"
    "[set]step=2\n"
    "[text]\n"
    "again\n"
    "[set]step=3\n";

using vesk::testsupport::Widget;

// The control that has the focus in a window, or none.
TControl* FocusedControl(const TControl& window) { return vesk::testsupport::ControlOf(Widget(window)->focusWidget()); }

void PressKeyAt(QWidget* target, int qtKey) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

struct ControlRow {
    TControl* control;
    int left, top, width, height;
    const char* caption;
    int tabOrder;
};

void ExpectRows(const std::vector<ControlRow>& rows) {
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(row.control->Left(), row.left);
        EXPECT_EQ(row.control->Top(), row.top);
        if (dynamic_cast<TLabel*>(row.control)) {
            // A label takes the size its text needs, whatever the form gives it.
            const QWidget* label = Widget(*row.control);
            EXPECT_EQ(label->size(), label->sizeHint());
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(QString::fromStdString(row.caption)));
            EXPECT_GE(label->height(), label->fontMetrics().height());
        } else {
            EXPECT_EQ(row.control->Width(), row.width);
            EXPECT_EQ(row.control->Height(), row.height);
        }
        if (auto* b = dynamic_cast<TButton*>(row.control)) EXPECT_EQ(b->Caption(), S(row.caption));
        if (auto* l = dynamic_cast<TLabel*>(row.control)) EXPECT_EQ(l->Caption(), S(row.caption));
        if (row.tabOrder >= 0) EXPECT_EQ(row.control->TabOrder(), row.tabOrder);
    }
}

// A single fixed border: the window keeps its size and cannot be maximised; OK and Cancel show
// the glyphs of their kinds.
void ExpectFixedWindowWithKindButtons(const TControl& window, const TBitBtn& ok, const TBitBtn& cancel) {
    const QWidget* w = Widget(window);
    EXPECT_EQ(w->minimumSize(), w->size());
    EXPECT_EQ(w->maximumSize(), w->size());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(ok.Kind(), bkOK);
    EXPECT_EQ(cancel.Kind(), bkCancel);
    EXPECT_TRUE(ok.HasGlyph());
    EXPECT_TRUE(cancel.HasGlyph());
}

// ---- the load request's dispatch -----------------------------------------------------------------

TEST(LoadRequestKind, ByExtensionThenAddress) {
    struct Case {
        const char* name;
        LoadKind kind;
    };
    const Case cases[] = {
        {"game.zns", LoadKind::Scenario},
        {"GAME.ZNS", LoadKind::Scenario},
        {"game.Znsx", LoadKind::Scenario},
        {"DATA1.znd", LoadKind::SavedGame},
        {"/home/p/saves/DATA1.ZnD", LoadKind::SavedGame},
        {"C:\\game\\a.znd", LoadKind::SavedGame},
        {"http://host/dir/start.zns", LoadKind::Scenario},
        {"http://host/scenario", LoadKind::Url},
        {"HTTP://host/x.txt", LoadKind::Url},
        {"https://host/x.txt", LoadKind::Unsupported},
        {"/home/p/game.zns.d/readme", LoadKind::Unsupported},
        {"a.zn", LoadKind::Unsupported},
        {"", LoadKind::Unsupported},
        {"picture.bmp", LoadKind::Unsupported},
    };
    for (const Case& c : cases) EXPECT_EQ(vesk::saveload::LoadKindOf(c.name), c.kind) << c.name;
}

TEST_F(SaveLoadTest, LoadRequestsAndTheirMessages) {
    folder.Write("good.zns", "#START\n[set]loaded=1\n");
    folder.Write("Other.ZNS", "#START\n");
    struct Case {
        const char* name;
        int before;
        int after;
        const char* message;  // "" for none
        bool loaded;
    };
    const Case cases[] = {
        {"good.zns", TextWait, Ready, "", true},
        {"other.zns", PageWait, Ready, "", true},  // found without regard to case
        {"", TextWait, Ready, "このデータには対応していません。", false},
        {"picture.bmp", TextWait, Ready, "このデータには対応していません。", false},
        {"missing.znd", TextWait, TextWait, "", false},
        {"huge.zns", SelectWait, Ready, "シナリオの読み込みに失敗しました。", false},
    };
    // A name too long for the scenario field is reported as not loaded.
    std::string huge(300, 'a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        form->ScriptBuffer.clear();
        const std::string name = std::string(c.name) == "huge.zns" ? huge + ".zns" : c.name;
        StoreText(form->RequestFileName, name.c_str());
        EXPECT_EQ(form->CarryOutLoadRequest(c.before), c.after);
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], S(c.message));
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_EQ(!form->ScriptBuffer.empty(), c.loaded);
    }
}

// ---- the SAVE/LOAD/URL window ------------------------------------------------------------------

TEST_F(SaveLoadTest, SaveLoadWindowLayout) {
    TForm5 window;
    EXPECT_EQ(window.Caption(), "SAVE/LOAD");
    EXPECT_EQ(window.OuterWidth(), 261);
    EXPECT_EQ(window.OuterHeight(), 189);
    ExpectRows({
        {window.Image1, 8, 8, 150, 150, "", -1},
        {window.Button_SAVE, 168, 8, 75, 25, "SAVE", 0},
        {window.Button_LOAD, 168, 40, 75, 25, "LOAD", 1},
        {window.Button_CLOSE, 168, 136, 75, 25, "閉じる", 2},
        {window.Button_URL, 168, 72, 75, 25, "URL", 3},
    });
}

TEST_F(SaveLoadTest, SavePermissionThroughTheWindow) {
    struct Case {
        int permission;
        bool saveShown;
        int permissionAfter;
    };
    const Case cases[] = {{SaveNotOffered, false, SaveNotOffered},
                          {SaveOffered, true, SaveOffered},
                          {SaveOfferedOnce, true, SaveNotOffered}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permission);
        form->SavePermission = c.permission;
        bool saveShown = false;
        std::string focused;
        Press(
            [&](TForm5& w) {
                saveShown = w.Button_SAVE->Visible();
                if (auto* b = dynamic_cast<TButton*>(FocusedControl(w))) focused = b->Caption();
                w.Button_CLOSE->Click();
            },
            nullptr, nullptr);
        form->RunSaveLoadWindow();
        EXPECT_EQ(saveShown, c.saveShown);
        EXPECT_EQ(form->SavePermission, c.permissionAfter);
        EXPECT_EQ(form->DialogRequest, DialogNothing);
        EXPECT_EQ(focused, c.saveShown ? "SAVE" : "LOAD");
    }
}

TEST_F(SaveLoadTest, UrlBoxLeavesALoadRequestOrStaysOpen) {
    std::string askedCaption, askedDefault;
    bool confirm = false;
    std::string typed;
    vesk::ui::SetInputQueryHook([&](const std::string& caption, const std::string&, std::string& value) {
        askedCaption = caption;
        askedDefault = value;
        if (confirm) value = typed;
        return confirm;
    });
    bool openAfterCancel = false;
    Press(
        [&](TForm5& w) {
            w.Button_URL->Click();
            openAfterCancel = w.Showing();
        },
        nullptr, nullptr);
    form->RunSaveLoadWindow();
    EXPECT_EQ(askedCaption, "URL Input BOX");
    EXPECT_EQ(askedDefault, kDefaultScenarioUrl);
    EXPECT_TRUE(openAfterCancel) << "a cancelled URL box leaves the window open";
    EXPECT_EQ(form->DialogRequest, DialogNothing);

    // Emptied: a load request for "", which the runner reports as unsupported.
    confirm = true;
    typed = "";
    Press([&](TForm5& w) { w.Button_URL->Click(); }, nullptr, nullptr);
    form->adv_mode = TextWait;
    form->RunSaveLoadWindow();
    EXPECT_EQ(form->DialogRequest, DialogLoadOrHelp);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], S("このデータには対応していません。"));
    EXPECT_EQ(form->adv_mode, Ready);

    // Too long for the request field: refused, the window stays open, nothing is cut.
    typed = "http://host/" + std::string(600, 'x') + ".zns";
    bool openAfterLong = false;
    Press(
        [&](TForm5& w) {
            w.Button_URL->Click();
            openAfterLong = w.Showing();
        },
        nullptr, nullptr);
    form->RunSaveLoadWindow();
    EXPECT_TRUE(openAfterLong);
    EXPECT_EQ(form->DialogRequest, DialogNothing);
}

TEST_F(SaveLoadTest, EscClosesOnlyWhenNoButtonHasTheFocus) {
    bool openAfterEsc = false;
    Press(
        [&](TForm5& w) {
            PressKeyAt(Widget(w)->focusWidget(), Qt::Key_Escape);
            openAfterEsc = w.Showing();
        },
        nullptr, nullptr);
    form->RunSaveLoadWindow();
    EXPECT_TRUE(openAfterEsc);
    TForm5 window;
    bool closed = false;
    uint16_t esc = VK_ESCAPE;
    window.OnKeyDown(esc, 0);
    closed = !window.Showing();
    EXPECT_TRUE(closed);
}

// ---- the save window -----------------------------------------------------------------------------

TEST_F(SaveLoadTest, SaveWindowLayoutAndSlots) {
    folder.Write("DATA3.znd", "x");
    TForm_SAVE window;
    EXPECT_EQ(window.Caption(), "SAVE");
    EXPECT_EQ(window.Width(), 210);
    EXPECT_EQ(window.Height(), 286);
    std::vector<ControlRow> rows;
    for (int i = 0; i < 5; ++i) {
        static const char* captions[] = {"DATA1", "DATA2", "DATA3", "DATA4", "DATA5"};
        rows.push_back({window.Button_SAVE[i], 8, 8 + 32 * i, 75, 25, captions[i], i});
        rows.push_back({window.Label_SAVE[i], 88, 16 + 32 * i, 120, 12,
                        i == 2 ? "保存されています。" : "セーブされていません。", -1});
    }
    rows.push_back({window.Button_ETC, 8, 168, 75, 25, "ETC", 5});
    rows.push_back({window.Label1, 96, 176, 95, 12, "（他の名前で保存）", -1});
    rows.push_back({window.Memo1, 8, 200, 193, 49, "", 6});
    rows.push_back({window.BitBtn_OK, 112, 256, 91, 25, "OK", 7});
    rows.push_back({window.BitBtn1, 8, 256, 91, 25, "キャンセル", 8});
    ExpectRows(rows);
    EXPECT_EQ(window.SlotExists[2], 1);
    EXPECT_EQ(window.SlotExists[0], 0);
    ExpectFixedWindowWithKindButtons(window, *window.BitBtn_OK, *window.BitBtn1);

    window.SlotClick(2);
    window.SlotClick(3);
    EXPECT_EQ(std::string(form->RequestFileName), "DATA3.znd");
    EXPECT_EQ(window.Memo1->Lines(),
              (std::vector<std::string>{S("DATA3 にゲームを保存します。"), S("（上書きします）")}));
    window.SlotClick(4);
    EXPECT_EQ(window.Memo1->Lines(), (std::vector<std::string>{S("DATA4 にゲームを保存します。")}));
    EXPECT_EQ(form->DialogRequest, DialogNothing);
    window.BitBtn_OK->Click();
    EXPECT_EQ(form->DialogRequest, DialogSaveOrFile);
    EXPECT_EQ(std::string(form->RequestFileName), "DATA4.znd");
}

TEST_F(SaveLoadTest, SaveWindowOkCancelAndEtc) {
    // OK with nothing chosen; Cancel after a choice; Esc presses Cancel.
    Press(
        nullptr, [](TForm_SAVE& w) { w.BitBtn_OK->Click(); }, nullptr);
    form->RunSaveWindow();
    EXPECT_EQ(form->DialogRequest, DialogNothing);
    Press(
        nullptr,
        [](TForm_SAVE& w) {
            w.SlotClick(1);
            PressKeyAt(Widget(w)->focusWidget(), Qt::Key_Escape);
        },
        nullptr);
    form->RunSaveWindow();
    EXPECT_EQ(form->DialogRequest, DialogNothing);
    EXPECT_FALSE(std::filesystem::exists(folder / "DATA1.znd"));

    // ETC: the overwrite line looks at a file of exactly the name chosen.
    folder.Write("mine.znd", "x");
    folder.Write("foo", "x");
    std::string answer;
    bool answerGiven = true;
    vesk::ui::SetSaveDialogHook([&](const std::string&, std::string& chosen) {
        chosen = answer;
        return answerGiven;
    });
    TForm_SAVE window;
    window.SlotClick(1);
    const struct {
        const char* name;
        const char* shown;
        bool overwrites;
    } etcCases[] = {
        {"foo", "foo", true},            // the file "foo" itself, though the save goes to "foo.znd"
        {"mine", "mine", false},         // only "mine.znd" exists
        {"mine.znd", "mine", true},
        {"fresh.znd", "fresh", false},
    };
    for (const auto& c : etcCases) {
        answer = folder / c.name;
        window.Button_ETCClick();
        EXPECT_EQ(std::string(form->RequestFileName), answer);
        std::vector<std::string> lines{S((std::string(c.shown) + " にゲームを保存します。").c_str())};
        if (c.overwrites) lines.push_back(S("（上書きします）"));
        EXPECT_EQ(window.Memo1->Lines(), lines) << c.name;
    }
    answer = folder / "fresh.znd";
    window.Button_ETCClick();
    EXPECT_EQ(window.Memo1->Lines(), (std::vector<std::string>{S("fresh にゲームを保存します。")}));
    // A cancelled dialog and a path too long for the field keep the earlier choice.
    answerGiven = false;
    window.Button_ETCClick();
    answerGiven = true;
    answer = "/" + std::string(600, 'p') + ".znd";
    window.Button_ETCClick();
    EXPECT_EQ(std::string(form->RequestFileName), folder / "fresh.znd");
}

// ---- the load window -----------------------------------------------------------------------------

TEST(LoadList, SortedWholeThenCut) {
    std::vector<std::string> entries = {"b.znd",       "DATA10.znd", "DATA2.znd",  "A.znd",        "x.zns",
                                        ".hidden.znd", "UPPER.ZND",  "readme.txt", "half.znd.bak", "c.zndx"};
    EXPECT_EQ(vesk::loadlist::MatchingNames(entries, "znd"),
              (std::vector<std::string>{"A.znd", "DATA10.znd", "DATA2.znd", "UPPER.ZND", "b.znd"}));
    EXPECT_EQ(vesk::loadlist::MatchingNames(entries, "zns"), (std::vector<std::string>{"x.zns"}));

    // 150 names given in falling order: the list is the first 100 by name, not the first 100 seen.
    std::vector<std::string> many;
    for (int i = 149; i >= 0; --i) many.push_back("s" + std::to_string(1000 + i) + ".znd");
    const std::vector<std::string> kept = vesk::loadlist::MatchingNames(many, "znd");
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), "s1000.znd");
    EXPECT_EQ(kept.back(), "s1099.znd");

    // Shift-JIS names after single-byte ones; a name longer than a row is left out.
    std::string sjis = S("あ.znd");
    std::string tooLong = std::string(252, 'n') + ".znd";
    EXPECT_EQ(vesk::loadlist::MatchingNames({sjis, "z.znd", tooLong}, "znd"),
              (std::vector<std::string>{"z.znd", sjis}));
    EXPECT_EQ(vesk::loadlist::WithoutExtension("x.y.zns"), "x.y");
}

TEST_F(SaveLoadTest, LoadListTakesOnlyRegularFiles) {
    folder.Write("real.znd", "x");
    folder.Write(vesk::SjisToUtf8(S("日本.znd")), "x");
    std::filesystem::create_directory(folder / "folder.znd");
    ASSERT_EQ(mkfifo((folder / "pipe.znd").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "real.znd", folder / "link.znd");
    EXPECT_EQ(vesk::loadlist::FindFiles(folder.Path(), "znd"),
              (std::vector<std::string>{"link.znd", "real.znd", S("日本.znd")}));
}

TEST_F(SaveLoadTest, LoadWindowLayout) {
    {
        TForm_LOAD window;
        EXPECT_EQ(window.Caption(), "LOAD");
        EXPECT_EQ(window.Width(), 218);
        EXPECT_EQ(window.Height(), 335);
        // The rows follow the labels' own height: 28, 36, 64 and 84 below with 12-pixel labels.
        const int h = window.Label_SAVEDATA->Height();
        ExpectRows({
            {window.ScrollBox1, 8, 8, 201, 241, "", 0},
            {window.Label_SAVEDATA, 8, 8, 67, 12, "セーブデータ", -1},
            {window.Label_SCENARIO, 8, 24 + h, 42, 12, "シナリオ", -1},
            {window.Label_ALL, 8, 40 + 2 * h, 87, 12, "ファイル名を指定", -1},
            {window.Button_MANUAL, 8, 48 + 3 * h, 161, 25, "その他", 0},
            {window.BitBtn_OK, 112, 304, 97, 25, "OK", 1},
            {window.BitBtn_CANCEL, 8, 304, 97, 25, "キャンセル", 2},
            {window.Memo1, 8, 256, 201, 41, "", 3},
        });
        EXPECT_TRUE(window.SavedGameButtons.empty());
        ExpectFixedWindowWithKindButtons(window, *window.BitBtn_OK, *window.BitBtn_CANCEL);
    }
    folder.Write("b&w.znd", "x");
    folder.Write("DATA1.znd", "x");
    folder.Write("story.zns", "x");
    TForm_LOAD window;
    ASSERT_EQ(window.SavedGameButtons.size(), 2u);
    ASSERT_EQ(window.ScenarioButtons.size(), 1u);
    const int h = window.Label_SAVEDATA->Height();  // 28, 60, 100, 120, 160, 180, 221 with 12 pixels
    ExpectRows({
        {window.SavedGameButtons[0], 8, 16 + h, 161, 25, "DATA1", -1},
        {window.SavedGameButtons[1], 8, 48 + h, 161, 25, "b&&w", -1},
        {window.Label_SCENARIO, 8, 88 + h, 42, 12, "シナリオ", -1},
        {window.ScenarioButtons[0], 8, 96 + 2 * h, 161, 25, "story", -1},
        {window.Label_ALL, 8, 136 + 2 * h, 87, 12, "ファイル名を指定", -1},
        {window.Button_MANUAL, 8, 144 + 3 * h, 161, 25, "その他", -1},
        {window.Bevel1, 0, 185 + 3 * h, 81, 1, "", -1},
    });
    // The '&' shows as it is; Qt's shortcut marking would have swallowed it.
    EXPECT_EQ(vesk::testsupport::WidgetAs<QPushButton>(*window.SavedGameButtons[1])->text(), QString("b&&w"));
    // Tab goes through "その他" and the buttons behind it, then OK, Cancel; never the memo.
    window.SavedGameButtons[1]->Click();
    EXPECT_EQ(std::string(form->RequestFileName), "b&w.znd");
    EXPECT_EQ(window.Memo1->Lines(), (std::vector<std::string>{S("b&w をロードします。")}));
    window.ScenarioButtons[0]->Click();
    EXPECT_EQ(window.Memo1->Lines(), (std::vector<std::string>{S("story のシナリオを読み込みます。")}));
    EXPECT_EQ(form->DialogRequest, DialogNothing);
    window.BitBtn_OK->Click();
    EXPECT_EQ(form->DialogRequest, DialogLoadOrHelp);
    EXPECT_EQ(std::string(form->RequestFileName), "story.zns");
}

// A save killed mid-write leaves its temporary; opening the load window removes the stale
// temporaries of every saved game it lists, as a save of that file would. A temporary that a
// running write holds locked stays, and so does one of a file the window does not list.
TEST_F(SaveLoadTest, LoadWindowRemovesStaleTemporariesOfTheListedSavedGames) {
    folder.Write("DATA1.znd", "x");
    folder.Write("DATA2.znd", "x");
    folder.Write(".DATA1.znd.tmpAb12Cd", "half");
    folder.Write(".DATA2.znd.tmpZz99Yy", "half");
    folder.Write(".DATA2.znd.tmpLocked", "in use");
    folder.Write(".DATA4.znd.tmpQq11Ww", "half");
    const int held = open((folder / ".DATA2.znd.tmpLocked").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    {
        TForm_LOAD window;
        ASSERT_EQ(window.SavedGameButtons.size(), 2u);
    }
    close(held);
    EXPECT_FALSE(std::filesystem::exists(folder / ".DATA1.znd.tmpAb12Cd"));
    EXPECT_FALSE(std::filesystem::exists(folder / ".DATA2.znd.tmpZz99Yy"));
    EXPECT_TRUE(std::filesystem::exists(folder / ".DATA2.znd.tmpLocked"));
    EXPECT_TRUE(std::filesystem::exists(folder / ".DATA4.znd.tmpQq11Ww"));
    EXPECT_EQ(folder.Read("DATA1.znd"), "x");
    EXPECT_EQ(folder.Read("DATA2.znd"), "x");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 4u);  // nothing new is left behind
}

// What the kernel reports of a folder while it is watched: each opening of the folder itself for
// a listing, and the names created, written or removed in it.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CREATE | IN_MODIFY | IN_DELETE | IN_MOVED_TO), 0);
    }
    ~FolderWatch() { close(fd_); }

    struct Seen {
        int listings = 0;
        std::vector<std::string> created, written, removed;
    };
    // Everything reported so far: the events of a finished call are queued when it returns.
    Seen Events() {
        Seen seen;
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                const std::string name = e->len ? e->name : "";
                if ((e->mask & IN_OPEN) && (e->mask & IN_ISDIR) && name.empty()) ++seen.listings;
                if (e->mask & (IN_CREATE | IN_MOVED_TO)) seen.created.push_back(name);
                if (e->mask & IN_MODIFY) seen.written.push_back(name);
                if (e->mask & IN_DELETE) seen.removed.push_back(name);
                at += sizeof(inotify_event) + e->len;
            }
        }
        return seen;
    }

private:
    int fd_;
};

// Opening the load window reads its folder once and writes nothing into it: of many saved games
// only the stale temporary of one goes, whatever the folder holds; a folder the window may not
// write opens it just the same, without a word.
TEST_F(SaveLoadTest, LoadWindowOpensByReadingItsFolderOnce) {
    for (int i = 0; i < 30; ++i) folder.Write("DATA" + std::to_string(i) + ".znd", "x");
    folder.Write("story.zns", "x");
    folder.Write(".DATA7.znd.tmpAb12Cd", "half");
    folder.Write(".DATA99.znd.tmpAb12Cd", "half");  // of no listed saved game
    {
        FolderWatch watch(folder.Path());
        {
            TForm_LOAD window;
            EXPECT_EQ(window.SavedGameButtons.size(), 30u);
            EXPECT_EQ(window.ScenarioButtons.size(), 1u);
        }
        const FolderWatch::Seen seen = watch.Events();
        EXPECT_EQ(seen.listings, 1);
        EXPECT_EQ(seen.created, std::vector<std::string>{});
        EXPECT_EQ(seen.written, std::vector<std::string>{});
        EXPECT_EQ(seen.removed, std::vector<std::string>{".DATA7.znd.tmpAb12Cd"});
    }
    EXPECT_TRUE(std::filesystem::exists(folder / ".DATA99.znd.tmpAb12Cd"));

    folder.Write(".DATA8.znd.tmpQq11Ww", "half");
    ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
    FolderWatch watch(folder.Path());
    {
        TForm_LOAD window;
        EXPECT_EQ(window.SavedGameButtons.size(), 30u);
        window.SavedGameButtons[0]->Click();
        EXPECT_EQ(std::string(form->RequestFileName), "DATA0.znd");
    }
    const FolderWatch::Seen seen = watch.Events();
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(seen.listings, 1);
    EXPECT_EQ(seen.created, std::vector<std::string>{});
    EXPECT_EQ(seen.written, std::vector<std::string>{});
    // Only a user who may write the folder anyway (root) removes the stale temporary.
    if (geteuid() != 0) EXPECT_EQ(seen.removed, std::vector<std::string>{});
}

TEST_F(SaveLoadTest, LoadWindowOtherFile) {
    std::string answer = folder / "far/away.zns";
    bool given = false;
    std::string filter;
    vesk::ui::SetOpenDialogHook([&](const std::string& f, std::string& chosen) {
        filter = f;
        chosen = answer;
        return given;
    });
    TForm_LOAD window;
    window.Button_MANUALClick();
    EXPECT_EQ(std::string(form->RequestFileName), "");
    given = true;
    window.Button_MANUALClick();
    EXPECT_EQ(filter, S("ロード可能なデータ|*.znd;*.zns|ゲームデータ|*.znd|シナリオ|*.zns"));
    EXPECT_EQ(std::string(form->RequestFileName), answer);
    EXPECT_EQ(window.Memo1->Lines(), (std::vector<std::string>{S("away をロードします。")}));
}

// ---- the runners ------------------------------------------------------------------------------------

class SaveLoadRun : public SaveLoadTest {
protected:
    void StartGame() {
        UseDefaultMessageWindow();
        folder.Write("game.zns", kScript);
        ASSERT_EQ(form->LoadScenario("game.zns"), 0);
        form->ResetGameState();
        form->adv_mode = Ready;
        RunUntilWait();
    }
    void RunUntilWait() {
        for (int i = 0; i < 50 && form->adv_mode == Ready; ++i) form->Timer1Timer();
    }
    std::string Step() { return Var("step"); }
};

TEST_F(SaveLoadRun, SavedBySKeyAndLoadedByTheLoadWindow) {
    StartGame();
    ASSERT_EQ(form->adv_mode, TextWait);
    ASSERT_EQ(Step(), "1");

    // S, SAVE, slot 2, OK: the game is saved as it waits for the click, and waits again after.
    Press([](TForm5& w) { w.Button_SAVE->Click(); },
          [](TForm_SAVE& w) {
              w.Button_SAVE[1]->Click();
              w.BitBtn_OK->Click();
          },
          nullptr);
    uint16_t key = 'S';
    form->FormKeyDown(key, 0);
    EXPECT_EQ(shownCaptions, (std::vector<std::string>{"SAVE/LOAD", "SAVE"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "DATA2.znd"));
    EXPECT_EQ(form->adv_mode, TextWait);
    EXPECT_TRUE(form->Timer1->Enabled());

    // The game goes on, then the load window (L, the next tick) brings the saved one back.
    key = VK_RETURN;
    form->FormKeyDown(key, 0);
    RunUntilWait();
    ASSERT_EQ(Step(), "2");
    Press(nullptr, nullptr, [](TForm_LOAD& w) {
        ASSERT_EQ(w.SavedGameButtons.size(), 1u);
        w.SavedGameButtons[0]->Click();
        w.BitBtn_OK->Click();
    });
    key = 'L';
    form->FormKeyDown(key, ssShift);
    EXPECT_EQ(form->WindowRequest, WindowLoad);
    form->Timer1Timer();
    EXPECT_EQ(shownCaptions, (std::vector<std::string>{"LOAD"}));
    EXPECT_EQ(form->WindowRequest, WindowNone);
    EXPECT_EQ(form->adv_mode, TextWait);
    EXPECT_EQ(Step(), "1");
    // The saved game resumes at its text line, so the text may come once more before the game
    // moves on.
    for (int i = 0; i < 3 && Step() == "1"; ++i) {
        key = VK_RETURN;
        form->FormKeyDown(key, 0);
        RunUntilWait();
    }
    EXPECT_EQ(Step(), "2");
}

TEST_F(SaveLoadRun, SaveWindowCommandRecordsTheCurrentState) {
    StartGame();
    form->WindowRequest = WindowSave;
    Press(
        nullptr,
        [](TForm_SAVE& w) {
            w.SlotClick(5);
            w.BitBtn_OK->Click();
        },
        nullptr);
    form->Timer1Timer();
    EXPECT_EQ(form->WindowRequest, WindowNone);
    EXPECT_EQ(form->adv_mode, TextWait);
    form->adv_mode = Busy;
    ASSERT_TRUE(form->LoadGame("DATA5.znd", 0));
    EXPECT_EQ(form->adv_mode, TextWait) << "the saved game records the state the window found";
}

TEST_F(SaveLoadRun, TimerAndStateAfterAnErrorInsideARequest) {
    StartGame();
    // A scenario that cannot be opened raises the loader's error inside the request.
    struct Case {
        int windowRequest;
        int stateAfter;
    };
    const Case cases[] = {{WindowLoad, TextWait}, {WindowSaveLoad, Busy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowRequest);
        form->adv_mode = TextWait;
        vesk::ui::SetOpenDialogHook([&](const std::string&, std::string& chosen) {
            chosen = folder / "gone.zns";
            return true;
        });
        Press([](TForm5& w) { w.Button_LOAD->Click(); }, nullptr,
              [](TForm_LOAD& w) {
                  w.Button_MANUALClick();
                  w.BitBtn_OK->Click();
              });
        form->WindowRequest = c.windowRequest;
        EXPECT_THROW(form->Timer1Timer(), EngineError);
        EXPECT_TRUE(form->Timer1->Enabled()) << "the timer is given back as the runner found it";
        EXPECT_EQ(form->WindowRequest, WindowNone) << "the request is taken also on an error";
        EXPECT_EQ(form->adv_mode, c.stateAfter);
    }
    // A runner that found the timer stopped leaves it stopped.
    form->Timer1->SetEnabled(false);
    Press(nullptr, nullptr, [](TForm_LOAD& w) { w.Close(); });
    form->RunLoadWindow();
    EXPECT_FALSE(form->Timer1->Enabled());
}

TEST_F(SaveLoadRun, CancelLeavesEverythingAsItWas) {
    StartGame();
    Press([](TForm5& w) { w.Button_LOAD->Click(); }, nullptr, [](TForm_LOAD& w) { w.BitBtn_CANCEL->Click(); });
    form->RunSaveLoadWindow();
    EXPECT_EQ(shownCaptions, (std::vector<std::string>{"SAVE/LOAD", "LOAD"}));
    EXPECT_EQ(form->adv_mode, TextWait);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace vesk::test
