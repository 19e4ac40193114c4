// veskconf's one window: the dialog that edits the game's razezivi.ini (CD drive, screen mode,
// first scenario, whether the last scenario is kept, debug mode).
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

namespace veskconf {

// The application title and the window's caption (Shift-JIS).
std::string ApplicationTitle();
std::string DialogCaption();

class TForm1 : public TForm {
public:
    TForm1();

    // Components, in the order of the form resource.
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit_CDDRIVE = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TRadioButton* RadioButton_full = nullptr;
    TRadioButton* RadioButton_win = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit_SCRIPT = nullptr;
    TCheckBox* CheckBox_SCRIPTSET = nullptr;
    TCheckBox* Check_DEBUG = nullptr;
    TMemo* Memo1 = nullptr;
    TMemo* Memo2 = nullptr;
    TMemo* Memo3 = nullptr;
    TMemo* Memo4 = nullptr;
    TMemo* Memo5 = nullptr;
    TButton* Button_CANCEL = nullptr;
    TButton* Button_OK = nullptr;

    // Keys the dialog does not show, carried from reading to writing.
    int KeptTop = 0;
    int KeptLeft = 0;
    int KeptDebugX = 0;
    int KeptDebugY = 0;
    char KeptEndBgm[512] = {};
    char KeptEndPic[512] = {};
    // END/BGM or END/PIC as read did not fit its field: the key is left in the file as it stands
    // instead of being cut short.
    bool EndBgmTooLong = false;
    bool EndPicTooLong = false;

    void FormCreate();
    void Button_OKClick();
    void Button_CANCELClick();
    void Check_DEBUGClick();
    void RadioButton_fullClick();
    void Panel1MouseMove(unsigned shift, int x, int y);
    void GroupBox1MouseMove(unsigned shift, int x, int y);
    void Panel2MouseMove(unsigned shift, int x, int y);
    void Check_DEBUGMouseMove(unsigned shift, int x, int y);

private:
    void CreateComponents();
    void PlaceOnScreen();
    void ReadSettings();
    void WriteSettings();
    // Shows this help memo and hides the other four.
    void ShowHelpMemo(TMemo* memo);
};

}  // namespace veskconf
