#include "engine/windows/menubox.h"

#include <memory>

#include "engine/core/mainwindow.h"
#include "engine/windows/boxcommon.h"
#include "platform/base/stage.h"
#include "platform/ui/desktop.h"

using vesk::boxes::Sjis;

TForm7* Form7 = nullptr;

namespace {
// Hints are off for the menu, so the hint texts are kept but never shown.
TButton* MenuButton(TForm7* menu, int top, const char* caption, const char* hint, int tabOrder) {
    auto* button = new TButton(menu);
    button->SetBounds(8, top, 105, 25);
    button->SetCaption(Sjis(caption));
    button->SetHint(Sjis(hint));
    button->SetTabOrder(tabOrder);
    return button;
}
}  // namespace

TForm7::TForm7() {
    SetCaption(Sjis("めにゅ～"));
    SetOuterSize(129, 211);
    vesk::boxes::UseCommonFont(*this);

    Button_FILE = MenuButton(this, 8, "ロード・セーブ", "ゲームのセーブ・ロード画面を表示します。", 2);
    Button_HELP = MenuButton(this, 40, "バージョン情報", "バージョン情報を表示します。", 0);
    Button_EXIT = MenuButton(this, 72, "ゲーム終了", "ゲームを終了します。", 1);
    Button_SCREEN = MenuButton(this, 104, "スクリーン", "表示モードを変更します。", 4);
    Label1 = new TLabel(this);
    Label1->SetPosition(8, 136);
    Button_CLOSE = MenuButton(this, 152, "戻る", "めにゅーを閉じます。", 3);
    Button_FILE->OnClick = [this] { Button_FILEClick(); };
    Button_HELP->OnClick = [this] { Button_HELPClick(); };
    Button_EXIT->OnClick = [this] { Button_EXITClick(); };
    Button_SCREEN->OnClick = [this] { Button_SCREENClick(); };
    Button_CLOSE->OnClick = [this] { Button_CLOSEClick(); };
    if (TControl* first = vesk::ui::ApplyTabOrder(*this)) first->SetFocus();
    FormCreate();
}

// The menu opens with its top-left corner at the pointer, even where that leaves it partly
// off the screen.
void TForm7::FormCreate() {
    const vesk::ui::TPoint pointer = vesk::ui::MouseCursorPos();
    SetPosition(pointer.X, pointer.Y);
    Label1->SetCaption("");
}

void TForm7::Button_FILEClick() {
    Form1->DialogRequest = DialogSaveOrFile;
    Close();
}

void TForm7::Button_HELPClick() {
    Form1->DialogRequest = DialogLoadOrHelp;
    Close();
}

void TForm7::Button_EXITClick() {
    Form1->DialogRequest = DialogExitBox;
    Close();
}

// Only notes the new mode; the opener switches once the menu has closed. The label names a
// switch only when the new setting differs from what the display shows now.
void TForm7::Button_SCREENClick() {
    Form1->SCREEN_FULL = 1 - Form1->SCREEN_FULL;
    Label1->SetCaption("");
    const int screenWidth = vesk::ui::EngineScreenSize().width;
    if (Form1->SCREEN_FULL == 1 && screenWidth != vesk::kStageWidth) Label1->SetCaption(Sjis("フルスクリーンに変更"));
    else if (Form1->SCREEN_FULL == 0 && screenWidth == vesk::kStageWidth) Label1->SetCaption(Sjis("ウインドウ表示に変更"));
}

void TForm7::Button_CLOSEClick() { Close(); }

void TForm1::RunMenuBox() {
    auto menu = std::make_unique<TForm7>();
    Form7 = menu.get();
    menu->ShowModal();
    Form7 = nullptr;
}
