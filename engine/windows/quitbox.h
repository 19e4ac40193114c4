// The quit box: asks whether to quit the game.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image.h"

class TForm6 : public TDialog {
public:
    TForm6();  // FormCreate runs here

    void FormCreate();
    void Button_ENDClick();
    void Button_CANCELClick();

    TImage* Image1;
    TButton* Button_END;
    TButton* Button_CANCEL;
};

extern TForm6* Form6;
