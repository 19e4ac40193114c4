// The question box: asks the player for a text (the script's "get").
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

class TForm4 : public TDialog {
public:
    TForm4();  // FormCreate runs here

    void FormCreate();
    void FormShow();
    void Button_OKClick();
    void Button_CANCELClick();

    TLabel* Label_MESSAGE;
    TEdit* Edit_PARAM;
    TButton* Button_OK;
    TButton* Button_CANCEL;
};

extern TForm4* Form4;
