// The debug monitor: a modeless window beside the game that shows the engine's state and
// variables five times a second, and writes the loaded scenario as an encoded scenario file.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "platform/ui/grid.h"

namespace vesk::debugmonitor {

// What Label_SCRIPT shows of the script from pos: at most 1023 bytes, cut before the first LF
// followed by "[", or when there is none, before the first LF followed by "//".
std::string ScriptExcerpt(std::string_view script, size_t pos);

// The part of a path behind its last backslash or colon.
std::string BareFileName(std::string_view path);

// Label_UNTIL's text (Shift-JIS) for a running wait (remaining > 0) or none.
std::string WaitStateText(int remaining, int untilMark);

// The encoded scenario file of a zero-terminated script: "X", then one letter line per script
// line (its bytes and one LF), each line ended by CR LF.
std::string EncodedScenarioFile(std::string_view script);

}  // namespace vesk::debugmonitor

class TForm_DEBUG : public TForm {
public:
    explicit TForm_DEBUG(TControl* owner);
    ~TForm_DEBUG() override;

    void Timer1Timer();
    void Button_ENCODEClick();

    TPanel* Panel1;
    TPanel* Panel2;
    TTimer* Timer1;

    TLabel* Label5;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label8;
    TLabel* Label4;
    TLabel* Label7;
    TLabel* Label6;
    TPanel* Bevel1;

    TPanel* Panel7;
    TLabel* Label_SCRIPTFILE;
    TPanel* Panel4;
    TLabel* Label_SENARIO;
    TPanel* Panel3;
    TLabel* Label_SCRIPT;
    TPanel* Panel5;
    TLabel* Label_PICTURE;
    TPanel* Panel8;
    TLabel* Label_CHARA;
    TPanel* Panel6;
    TLabel* Label_BGM;
    TLabel* Label_BGMLOOP;
    TLabel* Label_WAV;
    TLabel* Label_WAVLOOP;

    TLabel* Label_EXIST;
    TPanel* Bevel2;
    TLabel* Label_SAVE;
    TPanel* Bevel3;
    TLabel* Label_UNTIL;
    TPanel* Bevel4;
    TLabel* Label_TIME;

    TEdit* Edit_ENCODE;
    TButton* Button_ENCODE;

    TStringGrid* StringGrid1;

private:
    void ShowVariables();
};

extern TForm_DEBUG* Form_DEBUG;
