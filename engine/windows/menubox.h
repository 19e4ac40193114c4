// The pop-up menu of the right mouse button.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

class TForm7 : public TDialog {
public:
    TForm7();  // FormCreate runs here

    void FormCreate();
    void Button_FILEClick();
    void Button_HELPClick();
    void Button_EXITClick();
    void Button_SCREENClick();
    void Button_CLOSEClick();

    TButton* Button_FILE;
    TButton* Button_HELP;
    TButton* Button_EXIT;
    TButton* Button_SCREEN;
    TLabel* Label1;
    TButton* Button_CLOSE;
};

extern TForm7* Form7;
