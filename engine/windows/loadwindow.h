// The load window: one button per saved game and scenario of the program folder, and any file
// from an open dialog; OK leaves the load request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/scrollbox.h"

class TForm_LOAD : public TDialog {
public:
    TForm_LOAD();  // FormCreate runs here

    void FormCreate();
    void FormActivate();
    void ButtonClick(TButton* sender);
    void Button_MANUALClick();
    void BitBtn_OKClick();
    void RemoveStaleSaveTemporaries(const std::string& folder, const std::vector<std::string>& temporaries);

    TScrollBox* ScrollBox1;
    TLabel* Label_SAVEDATA;
    TLabel* Label_SCENARIO;
    TLabel* Label_ALL;
    TButton* Button_MANUAL;
    TPanel* Bevel1;
    TBitBtn* BitBtn_OK;
    TBitBtn* BitBtn_CANCEL;
    TMemo* Memo1;
    std::unique_ptr<TOpenDialog> OpenDialog1;

    // Sorted names and their buttons, button i for name i.
    std::vector<std::string> SavedGameNames;
    std::vector<std::string> ScenarioNames;
    std::vector<TButton*> SavedGameButtons;
    std::vector<TButton*> ScenarioButtons;

private:
    int AddNameButtons(const std::vector<std::string>& names, std::vector<TButton*>& buttons, int y);
    void ChooseName(const std::string& name, const char* lineFormatEnd);
};

extern TForm_LOAD* Form_LOAD;
