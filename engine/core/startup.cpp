/*
 * Starts up and shuts down the main window. FormCreate marks the run state busy, clears the script
 * and game state, and reads the settings. It then places the window, fills both screens white and
 * loads the wait icons. A command-line argument can then name the scenario or load a saved game;
 * otherwise the scenario loads. Success makes the game ready, and failure runs the ending.
 * FormDestroy stops the timer first, then frees resources, writes the settings and restores the
 * master volume.
 */
#include <string>

#include "engine/core/mainwindow.h"
#include "engine/core/version.h"
#include "platform/base/asciicase.h"
#include "platform/base/stage.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/media/mediaplayer.h"

namespace {

// The extension of an argument's file name ("" when it has none), as its first four bytes.
std::string ArgumentExtension(const std::string& argument) {
    // Only the last path part is searched, so "C:\old.v1\game" has no extension and yields "".
    const std::string_view name = vesk::BareFileName(argument, "/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string();
    // At most four bytes from the dot are kept: "Start.ZNS" gives ".ZNS", and "a.znsx" gives
    // ".zns".
    return std::string(name.substr(dot, 4));
}

}  // namespace

void TForm1::PlaceWindow() {
    RemoveMaximizeButton();
    if (SCREEN_FULL != 0) {
        SetPosition(0, 0);
    } else {
        SetPosition(POS_LEFT, POS_TOP);
    }
}

void TForm1::FillScreensWhite() {
    FillBackBuffer(0xFFFFFF);
    TCanvas* screen = Image2->Canvas();
    screen->Brush.Color = 0xFFFFFF;
    screen->FillRect(TRect{0, 0, vesk::kStageWidth, vesk::kStageHeight});
}

bool TForm1::TakeCommandLineArgument() {
    for (const std::string& argument : Application->Arguments) {
        std::string extension = ArgumentExtension(argument);
        // A scenario argument only replaces the script name and returns false, so FormCreate still
        // loads it. The first argument with either extension decides.
        if (vesk::SameIgnoringAsciiCase(extension, ".zns")) {
            StoreText(script, argument.c_str());
            return false;
        }
        if (vesk::SameIgnoringAsciiCase(extension, ".znd")) {
            // The run state is the one the saved game restored; busy when it could not be read.
            LoadGame(argument.c_str(), 0);
            // True tells FormCreate the game is already running, so the scenario load is skipped.
            return true;
        }
    }
    return false;
}

void TForm1::FormCreate() {
    // Zero when no mixer opened or no volume was read; FormDestroy then leaves the master volume
    // alone.
    NormalVolume = 0;
    if (OpenMixer()) GetMasterVolume(NormalVolume);
    // Busy until the scenario loads, so timer ticks run no script meanwhile.
    adv_mode = Busy;
    JumpRequest[0] = 0;
    WindowRequest = WindowNone;
    ScriptBuffer.clear();
    ScriptPos = kNoPosition;
    ResetGameState();
    CreateWorkBitmaps();

    ReadSettings();
    PlaceWindow();
    if (SCREEN_FULL != 0 && DebugMonitorState == MonitorNone) EnterFullScreen();
    StoreText(WaitIconNextFile, "wait_next.bmp");
    StoreText(WaitIconEndFile, "wait_ent.bmp");
    StoreText(WaitIconMouseFile, "wait_mouse.bmp");
    StoreText(WaitIconSelectFile, "wait_q.bmp");

    StoreText(SystemName, vesk::kSystemNameText);
    StoreText(VersionText, vesk::kEngineVersionText);
    SetCaption(SystemName);

    FillScreensWhite();
    LoadWaitIcons();

    if (TakeCommandLineArgument()) return;
    // Zero is a loaded scenario.
    if (LoadScenario(script) == 0) {
        adv_mode = Ready;
    } else if (!EndingRequested) {  // a failure status of the scenario's server has ended already
        RunEnding();
    }
}

void TForm1::FormDestroy() {
    Timer1->SetEnabled(false);
    FreeWorkBitmaps();
    FreeScript();
    WriteSettings();
    FreeDebugMonitor();
    if (NormalVolume > 0) SetMasterVolume(NormalVolume);
    CloseMixer();
    // The player is closed only once it reports stopped.
    if (MediaPlayer1 && MediaPlayer1->Mode() == mpPlaying) {
        MediaPlayer1->Stop();
        if (MediaPlayer1->Mode() == mpStopped) MediaPlayer1->Close();
    }
}
