// The save window: five slot files or any name from a save dialog; OK leaves the save request.
#pragma once

#include <memory>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"

class TForm_SAVE : public TDialog {
public:
    static constexpr int kSlots = 5;

    TForm_SAVE();  // FormCreate runs here

    void FormCreate();
    void SlotClick(int slot);  // Button_SAVE1Click .. Button_SAVE5Click, slot 1..5
    void Button_ETCClick();
    void BitBtn_OKClick();
    void BitBtn1Click();

    TButton* Button_SAVE[kSlots];  // Button_SAVE1 .. Button_SAVE5
    TButton* Button_ETC;
    TLabel* Label_SAVE[kSlots];  // Label_SAVE1 .. Label_SAVE5
    TLabel* Label1;
    TMemo* Memo1;
    TBitBtn* BitBtn_OK;
    TBitBtn* BitBtn1;
    std::unique_ptr<TSaveDialog> SaveDialog1;

    char EtcMemoLine[512] = {};
    int SlotExists[kSlots] = {};

private:
    void ShowChoice(const std::string& name, bool overwrites);
};

extern TForm_SAVE* Form_SAVE;
