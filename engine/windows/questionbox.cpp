/*
 * Builds the question box. It shows the main window's AskPrompt, edits its AskAnswer, and centres
 * itself each time it is shown.
 */
#include "engine/windows/questionbox.h"

#include "engine/core/mainwindow.h"
#include "engine/windows/boxcommon.h"

using vesk::boxes::Sjis;

TForm4* Form4 = nullptr;

TForm4::TForm4() {
    SetCaption(Sjis("質問"));
    SetOuterSize(295, 120);
    vesk::boxes::UseCommonFont(*this);

    Label_MESSAGE = new TLabel(this);
    Label_MESSAGE->SetFont(vesk::boxes::CommonFont(21));
    Label_MESSAGE->SetPosition(8, 8);
    Edit_PARAM = new TEdit(this);
    Edit_PARAM->SetBounds(8, 40, 273, 20);
    Edit_PARAM->SetTabOrder(2);
    Button_OK = new TButton(this);
    Button_OK->SetBounds(224, 72, 57, 17);
    Button_OK->SetCaption("OK");
    Button_OK->SetTabOrder(0);
    Button_OK->OnClick = [this] { Button_OKClick(); };
    Button_CANCEL = new TButton(this);
    Button_CANCEL->SetBounds(160, 72, 59, 17);
    Button_CANCEL->SetCaption("CANCEL");
    Button_CANCEL->SetTabOrder(1);
    Button_CANCEL->OnClick = [this] { Button_CANCELClick(); };
    if (TControl* first = vesk::ui::ApplyTabOrder(*this)) first->SetFocus();
    OnShow = [this] { FormShow(); };
    FormCreate();
}

void TForm4::FormCreate() {
    // The edit is prefilled with the current answer, so the player starts from it.
    Label_MESSAGE->SetCaption(Form1->AskPrompt);
    Edit_PARAM->SetText(Form1->AskAnswer);
}

void TForm4::FormShow() { CentreOnScreen(); }

// An answer longer than the field holds is cut at a character boundary.
void TForm4::Button_OKClick() {
    // Only OK writes the edit back into AskAnswer; Cancel closes and leaves the earlier answer
    // untouched.
    StoreText(Form1->AskAnswer, Edit_PARAM->Text().c_str());
    Close();
}

void TForm4::Button_CANCELClick() { Close(); }
