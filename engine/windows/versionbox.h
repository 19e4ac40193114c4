// The version box: the system's name and version, credits and the home-page link.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image.h"

// The home-page address that Label5 shows and opens.
extern const char* const kHomePageAddress;

class TAboutBox : public TDialog {
public:
    TAboutBox();  // FormCreate runs here

    void FormCreate();
    void Label5Click();

    TPanel* Panel1;
    TImage* ProgramIcon;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Label_version;
    TLabel* Label_program;
    TLabel* Label_programName;
    TLabel* Label_illustrate;
    TLabel* Label_illustrateName;
    TLabel* Label4;
    TLabel* Label5;
    TButton* OKButton;
};

extern TAboutBox* AboutBox;
