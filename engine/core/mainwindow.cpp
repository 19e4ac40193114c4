/*
 * Builds and tears down the single TForm1 and resets its game state. The constructor makes it
 * Form1, starts a 50 ms timer whose ticks run Timer1Timer through RunHandler, wires key presses,
 * and creates the image and media components; the destructor frees them. ResetGameState puts every
 * script-visible field back to its start value and bumps the generation.
 */
#include "engine/core/mainwindow.h"

#include <cstring>

#include "platform/base/clock.h"
#include "platform/net/http.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() {
    Form1 = this;
    Timer1 = new TTimer(this);
    Timer1->SetInterval(50);
    Timer1->OnTimer = [this] { RunHandler([this] { Timer1Timer(); }); };
    Timer1->SetEnabled(true);
    OnKeyDown = [this](uint16_t& key, unsigned shift) { FormKeyDown(key, shift); };
    Panel_DISPLAY = new TPanel(this);
    Panel_DISPLAY->Hide();
    CreateImageComponents();
    CreateMediaPlayers();
}

TForm1::~TForm1() {
    // A window closed without FormDestroy (tests) still frees its work pictures.
    FreeWorkBitmaps();
    FreeMediaPlayers();
    delete Timer1;
    Timer1 = nullptr;
    delete NMHTTP1;
    NMHTTP1 = nullptr;
    // A newer window that has since taken Form1 keeps it.
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::ResetGameState() {
    SavePermission = SaveOffered;
    MouseVarX = -1;
    MouseVarY = -1;
    soundfadetime = 2000;
    MusicFadeDirection = 0;
    QueuedMusic[0] = 0;
    StartTime = 0;
    UntilMark = 0;
    WaitRemaining = 0;
    BGMLOOP = 0;
    WAVLOOP = 0;
    TypingSkip = TypingIdle;
    MessageContinues = 0;
    scene[0] = picture[0] = bgm[0] = wav[0] = chara[0] = 0;
    FRAME = skip_mode = select_number = select_now = CharaCount = message_exist = SelectLinesDrawn = 0;
    wait_mode = WaitIconOff;
    CharaCenterX[0] = CharaCenterX[1] = CharaCenterX[2] = 0;
    textcolor = 0xFFFFFF;          // white
    bgtextcolor = 0x000000;        // black
    selectcolor = 0xFFFF00;        // cyan: red 0, green 255, blue 255
    selectbackcolor = 0xFF0000;    // blue
    selecttextcolor = 0x00FFFF;    // yellow: red 255, green 255
    graphicbrushcolor = 0xFF0000;  // blue
    graphicpencolor = 0x00FF00;    // green
    std::memset(VariableTable, 0, sizeof VariableTable);
    // Seeded from calendar seconds, so two resets within the same second give RND the same
    // sequence.
    RandomState = static_cast<uint64_t>(vesk::clock::CalendarSeconds());
    // Done after every field is reset, so a loop that ends on the new generation sees the fresh
    // state.
    BumpGeneration();
}
