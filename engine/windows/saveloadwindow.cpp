/*
 * Builds the SAVE/LOAD/URL window. It hides its save button when saving is not offered, runs the
 * save or load window modally inside its own run, or takes a scenario address. The nested windows
 * write the main window's request fields themselves. This window only closes after them, so their
 * request passes on unchanged.
 */
#include "engine/windows/saveloadwindow.h"

#include "engine/core/mainwindow.h"
#include "engine/windows/loadwindow.h"
#include "engine/windows/modalrun.h"
#include "engine/windows/savewindow.h"
#include "engine/windows/windowpictures.h"
#include "engine/windows/windowtext.h"
#include "platform/ui/inputquery.h"

using vesk::windows::Sjis;

// Prefill for the URL box; the player may edit or replace it.
const char* const kDefaultScenarioUrl = "http://vesk-adv.example.org/scenario/sample.zns";

TForm5* Form5 = nullptr;

namespace {
TButton* SideButton(TForm5* window, int top, const std::string& caption, int tabOrder) {
    return vesk::windows::NewButton(window, 168, top, 75, 25, caption, tabOrder);
}
}  // namespace

TForm5::TForm5() {
    SetCaption("SAVE/LOAD");
    SetOuterSize(261, 189);
    vesk::windows::UseWindowFont(*this);
    Image1 = new TImage(this);
    Image1->SetBounds(8, 8, 150, 150);
    vesk::windows::DrawSaveLoadPicture(*Image1);
    Button_SAVE = SideButton(this, 8, "SAVE", 0);
    Button_LOAD = SideButton(this, 40, "LOAD", 1);
    Button_CLOSE = SideButton(this, 136, Sjis("閉じる"), 2);
    Button_URL = SideButton(this, 72, "URL", 3);
    Button_SAVE->OnClick = [this] { Button_SAVEClick(); };
    Button_LOAD->OnClick = [this] { Button_LOADClick(); };
    Button_CLOSE->OnClick = [this] { Button_CLOSEClick(); };
    Button_URL->OnClick = [this] { Button_URLClick(); };
    OnKeyDown = [this](uint16_t& key, unsigned shift) { FormKeyDown(key, shift); };
    FormCreate();
    FocusFirstControl();
}

// A one-time permission is used up by opening the window, whether or not the player saves.
void TForm5::FormCreate() {
    // Save stays visible for every permission except SaveNotOffered.
    Button_SAVE->SetVisible(Form1->SavePermission != SaveNotOffered);
    if (Form1->SavePermission == SaveOfferedOnce) Form1->SavePermission = SaveNotOffered;
}

void TForm5::Button_SAVEClick() {
    vesk::windows::RunCentredModal<TForm_SAVE>(Form_SAVE);
    // Closing after the nested run has ended makes one choice end both windows.
    Close();
}

void TForm5::Button_LOADClick() {
    vesk::windows::RunCentredModal<TForm_LOAD>(Form_LOAD);
    Close();
}

// An address too long for the request field is refused and the box stays open: cut, it would
// name another file.
void TForm5::Button_URLClick() {
    std::string url = kDefaultScenarioUrl;
    if (!InputQuery("URL Input BOX", Sjis("URLを入力してください。"), url)) return;
    if (url.size() >= sizeof Form1->RequestFileName) return;
    StoreText(Form1->RequestFileName, url.c_str());
    // An address goes through the same load request as a file name.
    Form1->DialogRequest = DialogLoadOrHelp;
    Close();
}

void TForm5::Button_CLOSEClick() { Close(); }

void TForm5::FormKeyDown(uint16_t& key, unsigned /*shift*/) {
    // Escape closes without a request of its own; modifier keys are ignored.
    if (key == VK_ESCAPE) Close();
}
