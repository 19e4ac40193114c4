/*
 * Builds the save window. Five slot buttons name DATA1.znd to DATA5.znd, and a save dialog names
 * any other file. FormCreate clears the request and marks each slot whose file exists. A choice
 * writes the request field and shows in the memo, with a note when it would overwrite, and OK
 * turns a stored name into a save request.
 */
#include "engine/windows/savewindow.h"

#include "engine/core/mainwindow.h"
#include "engine/windows/loadlist.h"
#include "engine/windows/windowtext.h"
#include "platform/base/files.h"
#include "shared/resolvepath.h"

using vesk::windows::Sjis;

TForm_SAVE* Form_SAVE = nullptr;

namespace {

// Slot 3 gives "DATA3.znd".
std::string SlotFileName(int slot) { return "DATA" + std::to_string(slot) + ".znd"; }

// Whether a file stands at the name exactly as chosen (the writer may still add ".znd").
bool FileExistsAsNamed(const std::string& name) { return vesk::RegularFileExists(vesk::ResolvePath(name)); }

}  // namespace

TForm_SAVE::TForm_SAVE() {
    SetCaption("SAVE");
    SetBorderStyle(bsSingle);
    SetClientSize(210, 286);
    vesk::windows::UseWindowFont(*this);
    // Slots are numbered 1 to kSlots while the arrays start at 0, hence slot = i + 1.
    for (int i = 0; i < kSlots; ++i) {
        const int slot = i + 1;
        Button_SAVE[i] = vesk::windows::NewButton(this, 8, 8 + 32 * i, 75, 25, "DATA" + std::to_string(slot), i);
        // The slot number is captured by value, so each button reports its own slot.
        Button_SAVE[i]->OnClick = [this, slot] { SlotClick(slot); };
        Label_SAVE[i] = new TLabel(this);
        Label_SAVE[i]->SetBounds(88, 16 + 32 * i, 120, 12);
        Label_SAVE[i]->SetCaption(Sjis("セーブされていません。"));
    }
    Button_ETC = vesk::windows::NewButton(this, 8, 168, 75, 25, "ETC", 5);
    Button_ETC->OnClick = [this] { Button_ETCClick(); };
    Label1 = new TLabel(this);
    Label1->SetBounds(96, 176, 95, 12);
    Label1->SetCaption(Sjis("（他の名前で保存）"));
    Memo1 = new TMemo(this);
    Memo1->SetBounds(8, 200, 193, 49);
    Memo1->SetTabOrder(6);
    BitBtn_OK = vesk::windows::NewKindButton(this, 112, 256, 91, 25, "OK", 7, bkOK);
    BitBtn_OK->OnClick = [this] { BitBtn_OKClick(); };
    BitBtn1 = vesk::windows::NewKindButton(this, 8, 256, 91, 25, Sjis("キャンセル"), 8, bkCancel);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    DefaultButton = BitBtn_OK;
    CancelButton = BitBtn1;
    SaveDialog1 = std::make_unique<TSaveDialog>(this);
    SaveDialog1->Filter = Sjis("ゲームデータ|*.znd");
    FocusFirstControl();
    FormCreate();
}

void TForm_SAVE::FormCreate() {
    Form1->RequestFileName[0] = 0;
    Form1->DialogRequest = DialogNothing;
    for (int i = 0; i < kSlots; ++i) {
        // The flag is reset before each check. The label keeps the constructor's not-saved text
        // unless the file exists.
        SlotExists[i] = 0;
        if (!FileExistsAsNamed(SlotFileName(i + 1))) continue;
        Label_SAVE[i]->SetCaption(Sjis("保存されています。"));
        SlotExists[i] = 1;
    }
}

void TForm_SAVE::ShowChoice(const std::string& name, bool overwrites) {
    // The first memo line is kept in EtcMemoLine as well as shown.
    StoreText(EtcMemoLine, (name + Sjis(" にゲームを保存します。")).c_str());
    std::vector<std::string> lines{EtcMemoLine};
    // The overwrite note becomes a second memo line.
    if (overwrites) lines.push_back(Sjis("（上書きします）"));
    Memo1->SetLines(lines);
}

void TForm_SAVE::SlotClick(int slot) {
    // A slot outside 1..kSlots is ignored, leaving the choice as it was.
    if (slot < 1 || slot > kSlots) return;
    StoreText(Form1->RequestFileName, SlotFileName(slot).c_str());
    // Overwriting is judged by the flag read at FormCreate, not by a fresh look at the disk.
    ShowChoice("DATA" + std::to_string(slot), SlotExists[slot - 1] != 0);
}

// A path too long for the request field is refused (the choice stays as it was): cut, it would
// name another file.
void TForm_SAVE::Button_ETCClick() {
    SaveDialog1->InitialDir = vesk::ProgramFolder();
    if (!SaveDialog1->Execute()) return;
    const std::string& chosen = SaveDialog1->FileName;
    if (chosen.size() >= sizeof Form1->RequestFileName) return;
    StoreText(Form1->RequestFileName, chosen.c_str());
    // For a dialog name, overwriting is a fresh check of the exact chosen path.
    ShowChoice(vesk::loadlist::ShownName(chosen), FileExistsAsNamed(chosen));
}

void TForm_SAVE::BitBtn_OKClick() {
    // OK with nothing chosen just closes, leaving DialogNothing.
    if (Form1->RequestFileName[0] != 0) Form1->DialogRequest = DialogSaveOrFile;
    Close();
}

void TForm_SAVE::BitBtn1Click() {
    // Cancel resets the request even when a name is stored, so no save follows.
    Form1->DialogRequest = DialogNothing;
    Close();
}
