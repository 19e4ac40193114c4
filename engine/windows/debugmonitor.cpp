/*
 * Shows the running engine's state in a debug window, read from Form1 every 200 ms: the scene, a
 * script excerpt, the picture, music and sound file names, the wait counter, the save permission,
 * the time and the variable table. A button writes the loaded scenario, letter-pair encoded, to a
 * file. The helpers in vesk::debugmonitor turn engine values into display texts, the constructor
 * builds the controls, and Timer1Timer refreshes them. Form1 opens and frees the window and keeps
 * Form_DEBUG and DebugMonitorWindow pointing at the same monitor.
 */
#include "engine/windows/debugmonitor.h"

#include <cstdio>
#include <cstring>

#include "engine/core/mainwindow.h"
#include "engine/windows/boxcommon.h"
#include "platform/base/atomicfile.h"
#include "platform/base/files.h"
#include "shared/letterpair.h"
#include "shared/resolvepath.h"

using vesk::boxes::Sjis;

// Points to the single open monitor or is null. The destructor clears it when that monitor is
// deleted.
TForm_DEBUG* Form_DEBUG = nullptr;

namespace vesk::debugmonitor {

// Takes at most 1023 bytes from pos and cuts at the first NUL. It then cuts before the first line
// break followed by '[', or failing that before the first "\n//", and keeps all of it if neither
// occurs. For example, "a\n[b]" from 0 gives "a". A pos at or past the end gives an empty text.
std::string ScriptExcerpt(std::string_view script, size_t pos) {
    if (pos >= script.size()) return {};
    std::string_view rest = script.substr(pos, 1023);
    rest = rest.substr(0, rest.find('\0'));
    size_t cut = rest.find("\n[");
    if (cut == std::string_view::npos) cut = rest.find("\n//");
    return std::string(rest.substr(0, cut));
}

// Backslash and colon both count as separators here.
std::string BareFileName(std::string_view path) { return std::string(vesk::BareFileName(path, "\\:")); }

// A positive count prints both numbers right-aligned in eight columns, for example "    1500 /
// 3000", so the fixed-pitch label keeps its width. Otherwise the idle text is padded with ten
// full-width spaces.
std::string WaitStateText(int remaining, int untilMark) {
    if (remaining > 0) {
        char numbers[32];
        std::snprintf(numbers, sizeof numbers, "%8d /%8d", remaining, untilMark);
        return Sjis("待機：") + numbers;
    }
    std::string idle = Sjis("待機状態");
    for (int i = 0; i < 10; ++i) idle += Sjis("　");
    return idle;
}

// The text up to the first NUL is split at '\n'. Each line gets its '\n' back, is encoded with
// EncodeLetterPairs, and is followed by CRLF, all behind a leading "X". A trailing '\n' adds no
// empty line, and an empty script gives just "X".
std::string EncodedScenarioFile(std::string_view script) {
    script = script.substr(0, script.find('\0'));
    std::string out = "X";
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        std::string line(script.substr(start, end - start));
        line += '\n';
        out += EncodeLetterPairs(line);
        out += "\r\n";
        start = end + 1;
    }
    return out;
}

}  // namespace vesk::debugmonitor

namespace {

TLabel* CaptionLabel(TControl* parent, int left, int top, const std::string& caption) {
    auto* label = new TLabel(parent);
    label->SetPosition(left, top);
    label->SetCaption(caption);
    return label;
}

// Every raised value panel sits at left 72 with width 241, to the right of its caption.
TPanel* RaisedPanel(TControl* parent, int top, int height) {
    auto* panel = new TPanel(parent);
    panel->SetBounds(72, top, 241, height);
    panel->SetBevelOuter(bvRaised);
    return panel;
}

TPanel* Frame(TControl* parent, int left, int top, int width, int height) {
    auto* frame = new TPanel(parent);
    frame->SetBounds(left, top, width, height);
    frame->SetBevelOuter(bvLowered);
    // Sent behind its siblings, so labels placed over the frame stay visible.
    frame->SendToBack();
    return frame;
}

// A value label: wide enough for its field, so a changed text is never cut to the old size.
TLabel* ValueLabel(TControl* parent, int left, int top, int width, int height, const std::string& caption) {
    auto* label = new TLabel(parent);
    label->SetBounds(left, top, width, height);
    label->SetCaption(caption);
    return label;
}

// The fixed-pitch face, unlike the proportional common font, keeps the digits of the time and wait
// labels in line.
TFont FixedPitchFont() {
    TFont font;
    font.Name = Sjis("ＭＳ ゴシック");
    font.Height = 12;
    return font;
}

// Both texts are eight characters long, so the label width stays the same when the loop state
// flips.
const char* LoopText(int on) { return on ? "LOOP ON " : "LOOP OFF"; }

}  // namespace

// The 320 x 482 client area is split into Panel1 (the top 329 pixels, holding the captions and
// values) and Panel2 (the variable grid).
TForm_DEBUG::TForm_DEBUG(TControl* owner) : TForm(owner) {
    SetCaption("Form_DEBUG");
    SetClientSize(320, 482);
    vesk::boxes::UseCommonFont(*this);

    Panel1 = new TPanel(this);
    Panel1->SetBounds(0, 0, 320, 329);
    Panel2 = new TPanel(this);
    Panel2->SetBounds(0, 329, 320, 482 - 329);

    Label5 = CaptionLabel(Panel1, 16, 16, Sjis("シナリオ"));
    Label1 = CaptionLabel(Panel1, 16, 48, Sjis("シーン"));
    Label2 = CaptionLabel(Panel1, 16, 80, Sjis("スクリプト"));
    Label3 = CaptionLabel(Panel1, 16, 128, Sjis("背景"));
    Label8 = CaptionLabel(Panel1, 16, 160, Sjis("キャラ"));
    Label4 = CaptionLabel(Panel1, 16, 190, Sjis("ＢＧＭ"));
    Label7 = CaptionLabel(Panel1, 16, 214, "WAV");
    Bevel1 = Frame(Panel1, 8, 248, 305, 49);
    Label6 = CaptionLabel(Panel1, 24, 280, Sjis("現在読みこまれているシナリオを暗号化して出力します。"));

    Panel7 = RaisedPanel(Panel1, 8, 25);
    Label_SCRIPTFILE = ValueLabel(Panel7, 8, 8, 225, 12, Sjis("スクリプトファイル"));
    Panel4 = RaisedPanel(Panel1, 40, 25);
    Label_SENARIO = ValueLabel(Panel4, 8, 5, 225, 15, Sjis("シナリオ名"));
    Panel3 = RaisedPanel(Panel1, 72, 41);
    Label_SCRIPT = ValueLabel(Panel3, 8, 5, 225, 32, Sjis("スクリプト"));
    Panel5 = RaisedPanel(Panel1, 120, 25);
    Label_PICTURE = ValueLabel(Panel5, 8, 8, 225, 12, Sjis("画像ファイル"));
    Panel8 = RaisedPanel(Panel1, 152, 25);
    Label_CHARA = ValueLabel(Panel8, 8, 8, 225, 12, Sjis("キャラクター"));
    Panel6 = RaisedPanel(Panel1, 184, 57);
    Label_BGM = ValueLabel(Panel6, 8, 6, 225, 12, "BGM");
    Label_BGMLOOP = ValueLabel(Panel6, 8, 17, 225, 12, "BGMLOOP");
    Label_WAV = ValueLabel(Panel6, 8, 29, 225, 12, "WAV");
    Label_WAVLOOP = ValueLabel(Panel6, 8, 41, 225, 12, "WAVLOOP");

    Label_EXIST = ValueLabel(Panel1, 50, 160, 22, 12, "(0)");
    Bevel2 = Frame(Panel1, 8, 304, 73, 17);
    Label_SAVE = ValueLabel(Panel1, 16, 306, 64, 12, Sjis("セーブ"));
    Bevel3 = Frame(Panel1, 88, 304, 161, 17);
    Label_UNTIL = ValueLabel(Panel1, 96, 306, 152, 12, Sjis("待ち時間"));
    Label_UNTIL->SetFont(FixedPitchFont());
    Bevel4 = Frame(Panel1, 256, 304, 57, 17);
    Label_TIME = ValueLabel(Panel1, 264, 306, 48, 12, Sjis("時刻"));
    Label_TIME->SetFont(FixedPitchFont());

    Edit_ENCODE = new TEdit(Panel1);
    Edit_ENCODE->SetBounds(72, 256, 233, 20);
    Edit_ENCODE->SetText(Sjis("暗号化スクリプトファイル名"));
    Button_ENCODE = new TButton(Panel1);
    Button_ENCODE->SetBounds(24, 256, 41, 17);
    Button_ENCODE->SetCaption(Sjis("暗号化"));
    Button_ENCODE->OnClick = [this] { Button_ENCODEClick(); };

    StringGrid1 = new TStringGrid(Panel2);
    StringGrid1->SetBounds(0, 0, Panel2->Width(), Panel2->Height());
    StringGrid1->SetColCount(3);
    StringGrid1->SetRowCount(2);
    StringGrid1->SetColWidth(0, 64);
    StringGrid1->SetColWidth(1, 104);
    StringGrid1->SetColWidth(2, 156);

    Timer1 = new TTimer(this);
    Timer1->SetInterval(200);
    // Each tick runs through RunHandler at 200 ms intervals.
    Timer1->OnTimer = [this] { RunHandler([this] { Timer1Timer(); }); };
    Timer1->SetEnabled(true);
}

TForm_DEBUG::~TForm_DEBUG() {
    delete Timer1;
    // The global is cleared only if it still points here, so deleting an older monitor never
    // clears a newer one.
    if (Form_DEBUG == this) Form_DEBUG = nullptr;
}

void TForm_DEBUG::Timer1Timer() {
    using namespace vesk::debugmonitor;
    const TForm1* f = Form1;
    // With no engine window there is nothing to show. The script label keeps its last text while
    // ScriptPos is kNoPosition.
    if (!f) return;
    char time[16];
    std::snprintf(time, sizeof time, "%8d", static_cast<int>(f->TickTime));
    Label_TIME->SetCaption(time);
    Label_UNTIL->SetCaption(WaitStateText(f->WaitRemaining, f->UntilMark));
    Label_SAVE->SetCaption(Sjis(f->SavePermission != SaveNotOffered ? "セーブ可能" : "セーブ禁止"));
    Label_SENARIO->SetCaption(f->scene);
    if (f->ScriptPos != kNoPosition) Label_SCRIPT->SetCaption(ScriptExcerpt(f->ScriptText(), f->ScriptPos));
    Label_PICTURE->SetCaption(BareFileName(f->picture));
    Label_CHARA->SetCaption(f->chara);
    Label_EXIST->SetCaption("(" + std::to_string(f->CharaCount) + ") ");
    Label_BGM->SetCaption(BareFileName(f->bgm));
    Label_BGMLOOP->SetCaption(LoopText(f->BGMLOOP));
    Label_WAV->SetCaption(BareFileName(f->wav));
    Label_WAVLOOP->SetCaption(LoopText(f->WAVLOOP));
    Label_SCRIPTFILE->SetCaption(BareFileName(f->script));
    ShowVariables();
    Repaint();
}

// Used slots are counted first. The grid gets one row per used slot plus the header, never fewer
// than 2: three variables give 4 rows. The change column of data rows is never filled. This relies
// on Form1 being set, which Timer1Timer checks before calling.
void TForm_DEBUG::ShowVariables() {
    const TForm1* f = Form1;
    StringGrid1->SetCell(0, 0, Sjis("変数名"));
    StringGrid1->SetCell(1, 0, Sjis("内容"));
    StringGrid1->SetCell(2, 0, Sjis("変更"));
    int used = 0;
    for (const VariableSlot& slot : f->VariableTable)
        if (slot.name[0] != 0) ++used;
    StringGrid1->SetRowCount(used + 1 < 2 ? 2 : used + 1);
    int row = 1;
    for (const VariableSlot& slot : f->VariableTable) {
        if (slot.name[0] == 0) continue;
        StringGrid1->SetCell(0, row, slot.name);
        StringGrid1->SetCell(1, row, slot.value);
        ++row;
    }
    // The one row left when no variable exists is emptied: it still holds the last one shown.
    for (; row < StringGrid1->RowCount(); ++row)
        for (int col = 0; col < StringGrid1->ColCount(); ++col) StringGrid1->SetCell(col, row, "");
}

// No message either way: a file that cannot be written is simply not there (an old one stays).
void TForm_DEBUG::Button_ENCODEClick() {
    if (!Form1) return;
    // The name typed in the edit box is resolved and ".zns" is appended.
    const std::string path = vesk::ResolvePath(Edit_ENCODE->Text()) + ".zns";
    vesk::WriteFileAtomic(path, vesk::debugmonitor::EncodedScenarioFile(Form1->ScriptText()));
}

// ---- the engine's side ---------------------------------------------------------------------------

void TForm1::OpenDebugMonitor() {
    // Any earlier monitor is freed first, so only one exists at a time.
    FreeDebugMonitor();
    Form_DEBUG = new TForm_DEBUG(this);
    DebugMonitorWindow = Form_DEBUG;
    Form_DEBUG->Show();
    // The position is set after Show.
    Form_DEBUG->SetPosition(DEBUG_X, DEBUG_Y);
}

void TForm1::FreeDebugMonitor() {
    TForm* monitor = DebugMonitorWindow;
    DebugMonitorWindow = nullptr;
    // Form_DEBUG is deleted separately only when it differs from the stored window, so one window
    // is never deleted twice. Deleting the monitor also runs its destructor, which clears
    // Form_DEBUG when it matches.
    if (Form_DEBUG && Form_DEBUG != monitor) delete Form_DEBUG;
    delete monitor;
    Form_DEBUG = nullptr;
}
