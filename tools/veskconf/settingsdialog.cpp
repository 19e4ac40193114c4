/*
 * Builds the settings dialog, fills its controls from the game's settings file and writes them
 * back when OK is pressed. The constructor lays out every control at fixed pixel bounds.
 * FormCreate must run afterwards, as main arranges through RunMainWindow, to set the full caption,
 * centre the window and read the file. ReadSettings also keeps the keys the dialog never shows in
 * members, so WriteSettings can put them back unchanged. The debug check and the full-screen
 * button clear each other through their click handlers, and moving the mouse over a group shows
 * that group's help memo.
 */
#include "tools/veskconf/settingsdialog.h"

#include <cstdio>
#include <cstring>

#include "platform/base/fixedtext.h"
#include "platform/base/inifile.h"
#include "platform/base/sjis.h"
#include "platform/ui/placement.h"
#include "shared/settingskeys.h"

namespace veskconf {
namespace {

// Texts of the dialog, written here in UTF-8 and kept as Shift-JIS bytes.
std::string Sjis(const char* utf8) { return vesk::Utf8ToSjis(utf8); }

// Converts each line on its own and keeps the input order, so a memo gets one Shift-JIS line per
// UTF-8 line.
std::vector<std::string> SjisLines(std::initializer_list<const char*> utf8Lines) {
    std::vector<std::string> lines;
    for (const char* line : utf8Lines) lines.push_back(Sjis(line));
    return lines;
}

// Kept as UTF-8 and converted in the constructor before it becomes the font name.
const char kFontFace[] = "ＭＳ Ｐゴシック";
const int kFontPixels = 12;
const char kProgramName[] = "VESK設定プログラム";
// DialogCaption joins this after the converted program name, giving the name followed by "
// Ver.1.04".
const char kProgramVersion[] = "1.04";

namespace keys = vesk::settings;
using vesk::ReadSettingNumber;
using vesk::ReadSettingText;
using vesk::WriteSettingNumber;
using vesk::WriteSettingText;

// Reads a text key into a fixed field; false when the value does not fit it.
template <size_t N>
bool ReadFixedText(const TIniFile& ini, const vesk::SettingKey& k, char (&field)[N]) {
    // The whole value is read first, so its full length is known even when the field is too small
    // for it.
    std::string value = ReadSettingText(ini, k);
    vesk::StoreText(field, value.c_str(), value.size());
    // The check leaves one byte for the terminator: in a 512-byte field a value of 511 bytes
    // counts as fitting and one of 512 does not.
    return value.size() < N;
}

}  // namespace

// main sets this as the application title and the constructor uses it as the first caption;
// FormCreate later replaces that caption with DialogCaption.
std::string ApplicationTitle() { return Sjis("ＶＥＳＫ設定"); }

std::string DialogCaption() {
    std::string name = Sjis(kProgramName);
    char caption[256];
    // snprintf stops at 256 bytes, so a longer caption is cut short rather than overrunning the
    // buffer.
    std::snprintf(caption, sizeof caption, "%s Ver.%s", name.c_str(), kProgramVersion);
    return caption;
}

TForm1::TForm1() : TForm(nullptr) {
    // A dialog border: fixed size, a close button, no maximise or minimise button.
    SetBorderStyle(bsDialog);
    // The size makes room for the lowest control (the buttons end at 288 + 25 = 313) and the
    // widest (8 + 217 = 225).
    SetClientSize(232, 318);
    TFont font;
    font.Name = Sjis(kFontFace);
    font.Height = kFontPixels;
    SetFont(font);
    SetCaption(ApplicationTitle());
    // The keys go to the controls; the window itself is no stop of the tab cycle.
    SetTabStop(false);
    CreateComponents();
    // Focus goes to whichever control ApplyTabOrder returns as first; when it returns null, no
    // control is given focus.
    if (TControl* first = vesk::ui::ApplyTabOrder(*this)) first->SetFocus();
}

void TForm1::CreateComponents() {
    Panel1 = new TPanel(this);
    Panel1->SetBounds(8, 8, 217, 41);
    Panel1->SetBevelOuter(bvLowered);
    // The form's tab numbers interleave the groups with the memos: OK 0, Cancel 1, GroupBox1 2,
    // Panel1 5, Panel2 7, Check_DEBUG 9, and the memos at 3, 4, 6, 8 and 10.
    Panel1->SetTabOrder(5);
    Panel1->OnMouseMove = [this](unsigned s, int x, int y) { Panel1MouseMove(s, x, y); };

    Label1 = new TLabel(Panel1);
    Label1->SetBounds(8, 13, 81, 12);
    Label1->SetCaption(Sjis("ＣＤのドライブ名"));

    Edit_CDDRIVE = new TEdit(Panel1);
    Edit_CDDRIVE->SetBounds(104, 12, 49, 20);
    Edit_CDDRIVE->SetTabOrder(0);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetBounds(8, 56, 217, 57);
    GroupBox1->SetCaption(Sjis("スクリーンモード"));
    GroupBox1->SetTabOrder(2);
    GroupBox1->OnMouseMove = [this](unsigned s, int x, int y) { GroupBox1MouseMove(s, x, y); };

    RadioButton_full = new TRadioButton(GroupBox1);
    RadioButton_full->SetBounds(16, 16, 129, 17);
    RadioButton_full->SetCaption(Sjis("フルスクリーン表示"));
    RadioButton_full->SetTabOrder(0);
    // Only the full-screen button needs a handler, because it is the one choice that conflicts
    // with debug mode.
    RadioButton_full->OnClick = [this] { RadioButton_fullClick(); };

    RadioButton_win = new TRadioButton(GroupBox1);
    RadioButton_win->SetBounds(16, 32, 113, 17);
    RadioButton_win->SetCaption(Sjis("ウインドウ表示"));
    RadioButton_win->SetTabOrder(1);

    Panel2 = new TPanel(this);
    Panel2->SetBounds(8, 120, 217, 49);
    Panel2->SetBevelOuter(bvLowered);
    Panel2->SetTabOrder(7);
    Panel2->OnMouseMove = [this](unsigned s, int x, int y) { Panel2MouseMove(s, x, y); };

    Label2 = new TLabel(Panel2);
    Label2->SetBounds(8, 5, 90, 12);
    Label2->SetCaption(Sjis("スクリプトファイル"));

    Edit_SCRIPT = new TEdit(Panel2);
    Edit_SCRIPT->SetBounds(8, 21, 201, 20);
    Edit_SCRIPT->SetTabOrder(0);

    CheckBox_SCRIPTSET = new TCheckBox(Panel2);
    CheckBox_SCRIPTSET->SetBounds(120, 2, 73, 17);
    CheckBox_SCRIPTSET->SetCaption(Sjis("名前保存"));
    CheckBox_SCRIPTSET->SetTabOrder(1);

    Check_DEBUG = new TCheckBox(this);
    Check_DEBUG->SetBounds(16, 176, 97, 17);
    Check_DEBUG->SetCaption(Sjis("デバッグモード"));
    Check_DEBUG->SetTabOrder(9);
    Check_DEBUG->OnClick = [this] { Check_DEBUGClick(); };
    Check_DEBUG->OnMouseMove = [this](unsigned s, int x, int y) { Check_DEBUGMouseMove(s, x, y); };

    // The five help memos share one place; Memo4 is made after Memo2 and Memo3 and so lies on top.
    TMemo** memos[] = {&Memo1, &Memo2, &Memo3, &Memo4, &Memo5};
    // Tab numbers for Memo1 to Memo5 in that order, filling the gaps between the numbers the other
    // controls take.
    const int memoTabOrders[] = {3, 4, 6, 8, 10};
    for (int i = 0; i < 5; ++i) {
        *memos[i] = new TMemo(this);
        (*memos[i])->SetBounds(8, 200, 217, 81);
        (*memos[i])->SetTabOrder(memoTabOrders[i]);
    }
    Memo1->SetLines(SjisLines({"CDのドライブ名", "", "CDドライブが２台以上ある場合は、使用",
                               "するＣＤのドライブ名を指定してください。", "間違ったドライブを指定すると、エラーを",
                               "起こします。"}));
    Memo2->SetLines(SjisLines({"スクリーンモード", "", "スクリーンのモードを指定します。",
                               "なお、ゲーム中にも変更することができま", "す。"}));
    Memo3->SetLines(SjisLines({"スクリプトファイル", "", "ゲームスタート時に読み込まれるシナリオ",
                               "ファイルを指定します。名前保存をチェッ", "クしておくと、次回起動時に、前回使用さ",
                               "れていたシナリオを読み込みます。"}));
    Memo4->SetLines(SjisLines({"説明", "", "各項目の説明がここに表示されます。"}));
    Memo5->SetLines(
        SjisLines({"デバッグモード", "", "デバッグモードで起動します。", "なお、デバッグモードは、フルスクリーンで",
                   "は起動できません。また、暗号化スクリプ", "トにはデバッグモードは使えません。"}));
    // Memo2, Memo3 and Memo4 start out visible, and Memo4, lying on top, is the one seen until the
    // mouse first moves over a group.
    Memo1->SetVisible(false);
    Memo5->SetVisible(false);

    Button_CANCEL = new TButton(this);
    Button_CANCEL->SetBounds(72, 288, 75, 25);
    Button_CANCEL->SetCaption(Sjis("キャンセル"));
    Button_CANCEL->SetTabOrder(1);
    Button_CANCEL->OnClick = [this] { Button_CANCELClick(); };

    Button_OK = new TButton(this);
    Button_OK->SetBounds(152, 288, 75, 25);
    Button_OK->SetCaption(Sjis("ＯＫ"));
    Button_OK->SetTabOrder(0);
    Button_OK->OnClick = [this] { Button_OKClick(); };
}

// The caption is set and the window placed before ReadSettings fills the controls from the file.
void TForm1::FormCreate() {
    SetCaption(DialogCaption());
    PlaceOnScreen();
    ReadSettings();
}

void TForm1::PlaceOnScreen() { vesk::ui::CentreWindowOnScreen(*this, vesk::ui::Halving::ArithmeticShift); }

void TForm1::ReadSettings() {
    TIniFile ini(vesk::GameSettingsPath());
    // The engine centres its window when POS is absent; kept here as 0, the way the dialog writes it.
    KeptTop = ReadSettingNumber(ini, keys::PosTop, 0);
    KeptLeft = ReadSettingNumber(ini, keys::PosLeft, 0);
    Edit_CDDRIVE->SetText(ReadSettingText(ini, keys::BgmCdDrive));
    Check_DEBUG->SetChecked(false);
    // Any nonzero DEBUG value checks the box, and WriteSettings later stores it back as 1.
    if (ReadSettingNumber(ini, keys::SystemDebug) != 0) Check_DEBUG->SetChecked(true);
    KeptDebugX = ReadSettingNumber(ini, keys::SystemDebugX);
    KeptDebugY = ReadSettingNumber(ini, keys::SystemDebugY);
    // Debug mode forces window mode whatever the screen key says. For example, DEBUG=1 with FULL=1
    // reads as window mode.
    if (Check_DEBUG->Checked()) {
        RadioButton_win->SetChecked(true);
    } else if (ReadSettingNumber(ini, keys::ScreenFull) == 0) {
        RadioButton_win->SetChecked(true);
    } else {
        RadioButton_full->SetChecked(true);
    }
    Edit_SCRIPT->SetText(ReadSettingText(ini, keys::MainScenario));
    // As with DEBUG, any nonzero value counts as checked and is written back as 1.
    CheckBox_SCRIPTSET->SetChecked(ReadSettingNumber(ini, keys::MainScenarioSet) != 0);
    // When a value is too long, its flag makes WriteSettings leave that key in the file untouched.
    EndBgmTooLong = !ReadFixedText(ini, keys::EndBgm, KeptEndBgm);
    EndPicTooLong = !ReadFixedText(ini, keys::EndPic, KeptEndPic);
}

// Every key is set on the in-memory file first and reaches the disk only at UpdateFile, so the
// order of these writes does not matter on disk.
void TForm1::WriteSettings() {
    TIniFile ini(vesk::GameSettingsPath());
    WriteSettingNumber(ini, keys::PosTop, KeptTop);
    WriteSettingNumber(ini, keys::PosLeft, KeptLeft);
    WriteSettingNumber(ini, keys::SystemDebug, Check_DEBUG->Checked() ? 1 : 0);
    WriteSettingNumber(ini, keys::SystemDebugX, KeptDebugX);
    WriteSettingNumber(ini, keys::SystemDebugY, KeptDebugY);
    if (!EndBgmTooLong) WriteSettingText(ini, keys::EndBgm, KeptEndBgm);
    if (!EndPicTooLong) WriteSettingText(ini, keys::EndPic, KeptEndPic);
    WriteSettingNumber(ini, keys::ScreenFull, RadioButton_full->Checked() ? 1 : 0);
    WriteSettingText(ini, keys::BgmCdDrive, Edit_CDDRIVE->Text());
    WriteSettingText(ini, keys::MainScenario, Edit_SCRIPT->Text());
    WriteSettingNumber(ini, keys::MainScenarioSet, CheckBox_SCRIPTSET->Checked() ? 1 : 0);
    // All keys reach the disk in one replace of the file, or none do and the old file stays.
    if (!ini.UpdateFile()) throw EngineError("Unable to write to " + vesk::Utf8ToSjis(ini.FileName()));
}

void TForm1::Button_OKClick() {
    WriteSettings();
    // Close is reached only when WriteSettings did not throw, so the dialog stays open after a
    // failed write.
    Close();
}

void TForm1::Button_CANCELClick() { Close(); }

void TForm1::Check_DEBUGClick() {
    // Checking debug moves the choice to window mode, the counterpart of RadioButton_fullClick.
    if (Check_DEBUG->Checked()) RadioButton_win->SetChecked(true);
}

void TForm1::RadioButton_fullClick() {
    // Choosing full screen clears debug mode, so the two are never both checked after a click.
    if (RadioButton_full->Checked()) Check_DEBUG->SetChecked(false);
}

void TForm1::ShowHelpMemo(TMemo* memo) {
    // Memo4 is hidden the first time any group is hovered, and no handler shows it again.
    for (TMemo* m : {Memo1, Memo2, Memo3, Memo4, Memo5}) m->SetVisible(m == memo);
}

void TForm1::Panel1MouseMove(unsigned, int, int) { ShowHelpMemo(Memo1); }
void TForm1::GroupBox1MouseMove(unsigned, int, int) { ShowHelpMemo(Memo2); }
void TForm1::Panel2MouseMove(unsigned, int, int) { ShowHelpMemo(Memo3); }
void TForm1::Check_DEBUGMouseMove(unsigned, int, int) { ShowHelpMemo(Memo5); }

}  // namespace veskconf
