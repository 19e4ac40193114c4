/*
 * Builds the quit confirmation box and runs it for the main window. The end button sets
 * DialogQuit, and ConfirmQuit reads that request once the box is gone to start the ending.
 */
#include "engine/windows/quitbox.h"

#include <memory>

#include "engine/core/mainwindow.h"
#include "engine/windows/boxcommon.h"
#include "engine/windows/boxpictures.h"

using vesk::boxes::Sjis;

TForm6* Form6 = nullptr;

TForm6::TForm6() {
    SetCaption(Sjis("ゲームをやめますか？"));
    SetOuterSize(189, 95);
    vesk::boxes::UseCommonFont(*this);

    Image1 = new TImage(this);
    Image1->SetBounds(4, 10, 60, 52);
    vesk::boxes::DrawQuitPicture(*Image1);
    Button_END = new TButton(this);
    Button_END->SetBounds(72, 8, 105, 25);
    Button_END->SetCaption(Sjis("ゲームをやめる"));
    Button_END->SetTabOrder(0);
    Button_END->OnClick = [this] { Button_ENDClick(); };
    Button_CANCEL = new TButton(this);
    Button_CANCEL->SetBounds(72, 40, 105, 25);
    Button_CANCEL->SetCaption(Sjis("考え直す"));
    Button_CANCEL->SetTabOrder(1);
    Button_CANCEL->OnClick = [this] { Button_CANCELClick(); };
    if (TControl* first = vesk::ui::ApplyTabOrder(*this)) first->SetFocus();
    FormCreate();
}

void TForm6::FormCreate() { CentreOnScreen(); }

void TForm6::Button_ENDClick() {
    Form1->DialogRequest = DialogQuit;
    Close();
}

void TForm6::Button_CANCELClick() { Close(); }

void TForm1::ConfirmQuit() {
    auto box = std::make_unique<TForm6>();
    Form6 = box.get();
    box->ShowModal();
    // The global is cleared and the box released before RunEnding, so the ending runs with no box
    // alive.
    Form6 = nullptr;
    box.reset();
    // Cancelling does not reset DialogRequest, so RunEnding follows whenever the request is
    // DialogQuit after the box, whoever set it.
    if (DialogRequest == DialogQuit) RunEnding();
}
