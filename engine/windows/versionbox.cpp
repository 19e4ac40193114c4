/*
 * Builds the version box as a fixed-layout dialog: a bevelled panel holding the program icon and
 * heading/value label rows, with an OK button below. The constructor makes every control, then
 * calls FormCreate to fill in the name and version from Form1 and centre the box.
 */
#include "engine/windows/versionbox.h"

#include <memory>

#include "engine/core/mainwindow.h"
#include "engine/windows/boxcommon.h"
#include "engine/windows/boxpictures.h"

using vesk::boxes::Sjis;

const char* const kHomePageAddress = "https://vesk.example/";

TAboutBox* AboutBox = nullptr;

namespace {
// The rows at tops 24, 48, 64 and 80 pair a heading at left 120 with its value at left 200.
TLabel* PanelLabel(TControl* panel, int left, int top, const std::string& caption) {
    auto* label = new TLabel(panel);
    label->SetPosition(left, top);
    label->SetCaption(caption);
    return label;
}
}  // namespace

TAboutBox::TAboutBox() {
    SetCaption(Sjis("バージョン情報"));
    SetBorderStyle(bsDialog);
    SetClientSize(382, 166);
    vesk::boxes::UseCommonFont(*this);

    Panel1 = new TPanel(this);
    Panel1->SetBounds(8, 8, 369, 105);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetBevelInner(bvRaised);
    ProgramIcon = new TImage(Panel1);
    ProgramIcon->SetBounds(8, 8, 98, 85);
    vesk::boxes::DrawProgramIcon(*ProgramIcon);
    ProductName = PanelLabel(Panel1, 120, 10, "");
    Version = PanelLabel(Panel1, 120, 24, "Version");
    Label_version = PanelLabel(Panel1, 200, 24, "");
    Label_program = PanelLabel(Panel1, 120, 48, "Program");
    Label_programName = PanelLabel(Panel1, 200, 48, "VESK team");
    Label_illustrate = PanelLabel(Panel1, 120, 64, "Illustrate");
    Label_illustrateName = PanelLabel(Panel1, 200, 64, "VESK team");
    Label4 = PanelLabel(Panel1, 120, 80, "HOMEPAGE");
    Label5 = new TLabel(Panel1);
    Label5->SetBounds(200, 80, 145, 12);
    Label5->SetCaption(kHomePageAddress);
    Label5->SetCursor(crHandPoint);
    Label5->OnClick = [this] { Label5Click(); };

    OKButton = new TButton(this);
    OKButton->SetBounds(303, 140, 75, 25);
    OKButton->SetCaption("OK");
    OKButton->OnClick = [this] { Close(); };
    OKButton->SetFocus();
    DefaultButton = OKButton;
    FormCreate();
}

// Form1 must already exist, because both captions come from it; ProductName stays empty until this
// runs.
void TAboutBox::FormCreate() {
    ProductName->SetCaption(Form1->SystemName);
    Label_version->SetCaption(Form1->VersionText);
    CentreOnScreen();
}

// A link the desktop cannot open is ignored; the box stays open.
void TAboutBox::Label5Click() { vesk::ui::OpenWebLink(Label5->Caption()); }

// AboutBox points at the box only while ShowModal runs, and the unique_ptr frees the box when this
// returns.
void TForm1::ShowAboutBox() {
    auto box = std::make_unique<TAboutBox>();
    AboutBox = box.get();
    box->ShowModal();
    AboutBox = nullptr;
}
