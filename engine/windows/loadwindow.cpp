/*
 * Builds and runs the load window. The constructor lays out fixed controls inside a scroll box,
 * then FormCreate reads the program folder, makes one button per saved game and scenario, and
 * stacks labels and buttons downward. A name button or a file from the open dialog stores the
 * choice in the main window's request field and echoes it in the memo. OK turns a stored name into
 * a load request. The request is cleared at creation, so closing without a choice leaves none.
 */
#include "engine/windows/loadwindow.h"

#include <utility>

#include "engine/core/mainwindow.h"
#include "engine/windows/loadlist.h"
#include "engine/windows/windowtext.h"
#include "platform/base/atomicfile.h"
#include "shared/resolvepath.h"

using vesk::windows::Sjis;

TForm_LOAD* Form_LOAD = nullptr;

namespace {

// Labels get only bounds and a converted caption here; FormCreate later moves them into the
// stacked layout.
TLabel* BoxLabel(TControl* parent, int left, int top, int width, int height, const char* caption) {
    auto* label = new TLabel(parent);
    label->SetBounds(left, top, width, height);
    label->SetCaption(Sjis(caption));
    return label;
}

// With a pitch of 32, two 25-pixel buttons leave a 7-pixel gap between them.
constexpr int kButtonLeft = 8;
constexpr int kButtonWidth = 161;
constexpr int kButtonHeight = 25;
constexpr int kButtonPitch = 32;

}  // namespace

TForm_LOAD::TForm_LOAD() {
    SetCaption("LOAD");
    SetBorderStyle(bsSingle);
    SetClientSize(218, 335);
    vesk::windows::UseWindowFont(*this);
    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->SetBounds(8, 8, 201, 241);
    ScrollBox1->SetTabOrder(0);
    TControl* box = ScrollBox1->Contents();
    Label_SAVEDATA = BoxLabel(box, 8, 8, 67, 12, "セーブデータ");
    Label_SCENARIO = BoxLabel(box, 8, 24, 42, 12, "シナリオ");
    Label_ALL = BoxLabel(box, 8, 40, 87, 12, "ファイル名を指定");
    // The position given here is replaced by FormCreate's layout, which also sets the width to
    // kButtonWidth.
    Button_MANUAL = vesk::windows::NewButton(box, kButtonLeft, 128, 169, kButtonHeight, Sjis("その他"), 0);
    Button_MANUAL->OnClick = [this] { Button_MANUALClick(); };
    Bevel1 = new TPanel(box);
    Bevel1->SetBounds(0, 168, 81, 1);
    BitBtn_OK = vesk::windows::NewKindButton(this, 112, 304, 97, 25, "OK", 1, bkOK);
    BitBtn_OK->OnClick = [this] { BitBtn_OKClick(); };
    BitBtn_CANCEL = vesk::windows::NewKindButton(this, 8, 304, 97, 25, Sjis("キャンセル"), 2, bkCancel);
    BitBtn_CANCEL->OnClick = [this] { Close(); };
    Memo1 = new TMemo(this);
    Memo1->SetBounds(8, 256, 201, 41);
    Memo1->SetReadOnly(true);
    Memo1->SetTabStop(false);
    Memo1->SetTabOrder(3);
    DefaultButton = BitBtn_OK;
    CancelButton = BitBtn_CANCEL;
    OpenDialog1 = std::make_unique<TOpenDialog>(this);
    OpenDialog1->DefaultExt = "znd";
    OpenDialog1->Filter = Sjis("ロード可能なデータ|*.znd;*.zns|ゲームデータ|*.znd|シナリオ|*.zns");
    OpenDialog1->Title = Sjis("ゲームをロードします");
    ScrollBox1->SetVerticalPosition(0);
    // FormCreate runs only after every fixed control exists, because it repositions them and
    // clears the request state.
    FormCreate();
    FocusFirstControl();
    // Each show scrolls back to the top through FormActivate.
    OnShow = [this] { FormActivate(); };
}

int TForm_LOAD::AddNameButtons(const std::vector<std::string>& names, std::vector<TButton*>& buttons, int y) {
    for (const std::string& name : names) {
        const std::string caption = vesk::windows::LiteralCaption(vesk::loadlist::WithoutExtension(name));
        // Tab order counts the buttons already made in both lists, so the first saved-game button
        // gets 1 and scenario buttons follow the saved games.
        const int tabOrder = static_cast<int>(SavedGameButtons.size() + ScenarioButtons.size()) + 1;
        TButton* button = vesk::windows::NewButton(ScrollBox1->Contents(), kButtonLeft, y, kButtonWidth, kButtonHeight,
                                                   caption, tabOrder);
        // The button captures itself so ButtonClick can find its index in the lists.
        button->OnClick = [this, button] { ButtonClick(button); };
        buttons.push_back(button);
        y += kButtonPitch;
    }
    // Returns the y below the last button; with no names, y comes back unchanged.
    return y;
}

void TForm_LOAD::FormCreate() {
    // Clearing the request first means a window closed without a choice leaves DialogNothing.
    Form1->RequestFileName[0] = 0;
    Form1->DialogRequest = DialogNothing;
    const std::string folder = vesk::ProgramFolder();
    vesk::loadlist::FolderListing listing = vesk::loadlist::ListFolder(folder);
    SavedGameNames = std::move(listing.savedGames);
    ScenarioNames = std::move(listing.scenarios);
    RemoveStaleSaveTemporaries(folder, listing.saveTemporaries);

    // Example: with two saved games the label sits at 8, the buttons at 28 and 60, and the
    // scenario label at 100.
    int y = 8;
    Label_SAVEDATA->SetBounds(8, y, 67, 12);
    y += Label_SAVEDATA->Height() + 8;
    y = AddNameButtons(SavedGameNames, SavedGameButtons, y);
    y += 8;
    Label_SCENARIO->SetBounds(8, y, 42, 12);
    y += Label_SCENARIO->Height() + 8;
    y = AddNameButtons(ScenarioNames, ScenarioButtons, y);
    y += 8;
    Label_ALL->SetBounds(8, y, 87, 12);
    y += Label_ALL->Height() + 8;
    Button_MANUAL->SetBounds(kButtonLeft, y, kButtonWidth, kButtonHeight);
    y += Button_MANUAL->Height() + 16;
    // The one-pixel line is the lowest control, so the range reaches 16 pixels below "その他".
    Bevel1->SetBounds(0, y, 81, 1);
    // The range is updated only after the layout, so the scroll box reaches the bevel below the
    // last control.
    ScrollBox1->UpdateRange();
}

// A save killed mid-write leaves its temporary file beside the saved game. A save of a game
// removes the stale ones of its own file as it begins; the window does the same for the saved
// games it lists, by the same rule, and opening it creates or locks nothing else.
void TForm_LOAD::RemoveStaleSaveTemporaries(const std::string& folder, const std::vector<std::string>& temporaries) {
    // Each path is folder + name with nothing between, so folder must end with its separator.
    for (const std::string& name : temporaries) vesk::RemoveStaleTemporary(folder + name);
}

void TForm_LOAD::FormActivate() { ScrollBox1->SetVerticalPosition(0); }

// name is a bare name of the program folder or a full path; one too long for the request field
// is refused, since a cut one would name another file.
void TForm_LOAD::ChooseName(const std::string& name, const char* lineFormatEnd) {
    // The >= test leaves room for the terminating zero. A refused name leaves the earlier choice
    // and memo as they were.
    if (name.size() >= sizeof Form1->RequestFileName) return;
    StoreText(Form1->RequestFileName, name.c_str());
    // The memo shows the name without folder or extension, followed by the action's wording.
    Memo1->SetLines({vesk::loadlist::ShownName(name) + Sjis(lineFormatEnd)});
}

void TForm_LOAD::ButtonClick(TButton* sender) {
    // Button i stands for name i, as AddNameButtons pushed them in list order, so a linear search
    // gives the name.
    for (size_t i = 0; i < SavedGameButtons.size(); ++i)
        if (SavedGameButtons[i] == sender) return ChooseName(SavedGameNames[i], " をロードします。");
    for (size_t i = 0; i < ScenarioButtons.size(); ++i)
        if (ScenarioButtons[i] == sender) return ChooseName(ScenarioNames[i], " のシナリオを読み込みます。");
}

void TForm_LOAD::Button_MANUALClick() {
    OpenDialog1->InitialDir = vesk::ProgramFolder();
    if (!OpenDialog1->Execute()) return;
    // A dialog file of either kind gets the load wording. Cancelling the dialog keeps the earlier
    // choice.
    ChooseName(OpenDialog1->FileName, " をロードします。");
}

void TForm_LOAD::BitBtn_OKClick() {
    // OK with no stored name just closes, leaving the DialogNothing that FormCreate set.
    if (Form1->RequestFileName[0] != 0) Form1->DialogRequest = DialogLoadOrHelp;
    Close();
}
