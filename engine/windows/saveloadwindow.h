// The SAVE/LOAD/URL window: runs the save or load window nested inside it, or asks for a
// scenario address; what they leave passes to the opener unchanged.
#pragma once

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image.h"

// The address that prefills the URL box.
extern const char* const kDefaultScenarioUrl;

class TForm5 : public TDialog {
public:
    TForm5();  // FormCreate runs here

    void FormCreate();
    void Button_SAVEClick();
    void Button_LOADClick();
    void Button_URLClick();
    void Button_CLOSEClick();
    void FormKeyDown(uint16_t& key, unsigned shift);

    TImage* Image1;
    TButton* Button_SAVE;
    TButton* Button_LOAD;
    TButton* Button_CLOSE;
    TButton* Button_URL;
};

extern TForm5* Form5;
