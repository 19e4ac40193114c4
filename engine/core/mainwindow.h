// The engine's main window: one record that holds the whole engine state, its components,
// and every engine operation as a method. There is one instance, reachable through Form1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/fixedtext.h"
#include "engine/core/expressions.h"
#include "engine/core/runstate.h"
#include "platform/base/streams.h"
#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "shared/archive.h"
#include "shared/letterpair.h"

using vesk::AppendText;
using vesk::CopyText;
using vesk::CopyTextN;
using vesk::StoreText;

class TBitmap;
class TCanvas;
class TImage;
class TMediaPlayer;
class TNMHTTP;
namespace vesk::savegame {
struct LoadedGame;
}

// Blink state of the wait icon. Saved games store only whether it is on (1 under "wait_mode:").
enum WaitIconBlink : int { WaitIconOff = 0, WaitIconDueToShow = 1, WaitIconDueToHide = 2 };

// Typing of a message page: the input handlers turn Running into Asked, and the lines not yet
// begun are then drawn at once.
enum TypingSkipState : int { TypingIdle = 0, TypingRunning = -1, TypingSkipAsked = 1 };

// The window the next tick opens.
enum WindowRequestCode : int { WindowNone = 0, WindowSave = 1, WindowLoad = 2, WindowSaveLoad = 3 };

// Whether saving is offered.
enum SavePermissionCode : int { SaveNotOffered = 0, SaveOffered = 1, SaveOfferedOnce = 2 };

// State of the debug monitor window.
enum DebugMonitorStateCode : int { MonitorNone = 0, MonitorRequested = 1, MonitorOpen = 2, MonitorToClose = 3 };

// What a closed dialog asks the engine to do.
enum DialogRequestCode : int {
    DialogNothing = 0,
    DialogSaveOrFile = 1,
    DialogLoadOrHelp = 2,
    DialogExitBox = 3,
    DialogQuit = 9
};

// The number by which saved games name the current wait icon.
enum WaitIconKind : int {
    WaitIconNoneKind = 0,
    WaitIconMouseKind = 1,
    WaitIconEndKind = 2,
    WaitIconNextKind = 3,
    WaitIconSelectKind = 4
};

constexpr size_t kNoPosition = static_cast<size_t>(-1);

class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;

    // Each area below holds its fields and then its methods, and names the file that carries them.

    // ---- state and reset (mainwindow.cpp) --------------------------------------------------------
    int adv_mode = Ready;
    int skip_mode = 0;
    uint32_t ScriptGeneration = 0;  // grows with every scenario load, saved-game load and reset
    void ResetGameState();
    // Marks that the script or the game was replaced: loops waiting on the old one end.
    void BumpGeneration() { ++ScriptGeneration; }

    // ---- start-up and shut-down (startup.cpp) ----------------------------------------------------
    void FormCreate();
    void FormDestroy();
    void PlaceWindow();
    void FillScreensWhite();
    // Looks at the program's arguments; true when a saved game was named (no scenario is loaded).
    bool TakeCommandLineArgument();

    // ---- settings (settings.cpp) -----------------------------------------------------------------
    // The settings read here that belong to one area (message window, wait icons, music, screen,
    // debug monitor, closing, archive) stand in that area.
    char MAIN_SCENARIO[256] = {};
    int SCENARIOSET = 0;
    char END_BGM[512] = {};
    char END_PIC[512] = {};
    // FormCreate's reading of razezivi.ini, in the listed order, with the steps between the reads
    // (ending copies, 640x480 desktop, client area before the TOP/LEFT defaults, select_y, script).
    void ReadSettings();
    // FormDestroy's writing; false when the file could not be written (it is then unchanged).
    bool WriteSettings();
    // MAIN/SCENARIO as written at exit (the scenario rule).
    std::string ScenarioSettingAtExit() const;

    // ---- main loop (mainloop.cpp) ----------------------------------------------------------------
    TTimer* Timer1 = nullptr;
    uint32_t TickTime = 0;
    char JumpRequest[256] = {};
    int WindowRequest = WindowNone;
    void Timer1Timer();
    void StepDebugMonitorRequest();  // opens or closes the debug monitor; with the monitor window
    void StepMusicFadeOfTick();      // one music-fade step; with the music
    void ResetToMenuScreen();        // the screen preparation of a "#MENU" jump
    void CarryOutJumpRequest();
    void OpenRequestedWindow();  // the save, load or SAVE/LOAD/URL window of WindowRequest

    // ---- input (input.cpp) -----------------------------------------------------------------------
    void FormKeyDown(uint16_t& Key, unsigned Shift);
    void Image2MouseDown(int button, unsigned Shift, int X, int Y);
    void Image2MouseMove(unsigned Shift, int X, int Y);
    void AdvanceInSkipMode();
    void TurnMessagePage();
    void ChooseSelection(int item);  // SELECT := item, and the list closes
    void StoreMouseClick(int X, int Y);
    void RunShortcut(int action);  // a vesk::shortcuts::Action
    void RestartScenario();        // Ctrl+L
    void RunRightButtonMenu(int screenModeBefore);

    // ---- save and load requests (saveload.cpp) ---------------------------------------------------
    // What a closed window asks for, and the file it names.
    int DialogRequest = DialogNothing;
    char RequestFileName[512] = {};
    // Each opens its window with Timer1 stopped and carries out what the window left in
    // DialogRequest and RequestFileName.
    void RunSaveLoadWindow();  // S, the menu, WindowRequest 3
    void RunSaveWindow();      // WindowRequest 1
    void RunLoadWindow();      // WindowRequest 2
    // Loads RequestFileName by its kind; returns the run state that follows (stateBefore when a
    // saved game could not be opened).
    int CarryOutLoadRequest(int stateBefore);

    // ---- script lines and arguments (script.cpp) -------------------------------------------------
    // Positions are offsets into ScriptBuffer; kNoPosition = none.
    vesk::ByteBlock ScriptBuffer;  // zero-terminated; empty = no scenario loaded
    size_t ScriptPos = kNoPosition;  // offset of the next line to run; kNoPosition = none
    static bool IsLeadByte(uint8_t b) { return vesk::IsScriptLeadByte(b); }
    const char* ScriptText() const;  // the zero-terminated script; "" when none is loaded
    void NextScriptLine();
    void SkipToNextLabel();
    size_t MatchCommandTag(const char* keyword, size_t pos) const;  // offset behind ']' or kNoPosition
    bool MatchLabelName(const char* label, size_t pos) const;
    size_t FindLabel(const char* label) const;
    void CopyCompactArgument(size_t src, char* dst, size_t dstSize) const;
    void CopyLineArgument(size_t src, char* dst, size_t dstSize) const;
    void CollectScriptText(size_t src, char* dst, size_t dstSize);
    template <size_t N>
    void CopyCompactArgument(size_t src, char (&dst)[N]) const {
        CopyCompactArgument(src, dst, N);
    }
    template <size_t N>
    void CopyLineArgument(size_t src, char (&dst)[N]) const {
        CopyLineArgument(src, dst, N);
    }
    template <size_t N>
    void CollectScriptText(size_t src, char (&dst)[N]) {
        CollectScriptText(src, dst, N);
    }
    // The first count comma-separated expressions of text into values.
    void ParseValues(const char* text, int* values, int count);
    // The text behind the second comma (inside text), or nullptr.
    static const char* ParseTextPosition(const char* text, int& x, int& y);
    int ParseColor(const char* text);

    // ---- variables and expressions (variables.cpp) -----------------------------------------------
    VariableSlot VariableTable[kVariableCount] = {};
    uint64_t RandomState = 0;                       // the generator that RND draws from, seeded by ResetGameState
    int FindVariableSlot(const char* name);         // slot 0..511, or -1 (table full, empty name)
    char* VariableValue(const char* name);          // the 256-byte value, created when absent; nullptr if full
    int GetVariableNumber(const char* name) const;  // never creates
    void SetVariableNumber(const char* name, int number);
    static int ParseSignedNumber(const char* text);
    void UpdateSystemVariables();
    int EvaluateFlatExpression(const char* text) const;
    int EvaluateExpression(const char* text);
    void AssignVariable(const char* argument);
    size_t TestCondition(size_t pos);         // pos: behind "[if]"; the condition's end, or kNoPosition
    vesk::VariableContext ScriptVariables();  // the table, RandomState and the built-ins' refresh

    // ---- interpreter step and waits (interpreter.cpp, waits.cpp) ---------------------------------
    // One interpreter step's working data, handed to the command rows. The step keeps offsets
    // only: a row that processes messages may see the script replaced under it.
    struct CommandStep {
        char arg[2048];           // the argument in the row's form (empty for none and condition)
        size_t argPos = 0;        // offset just behind the keyword's ']'
        int64_t number = 0;       // a decimal or signed reading of the argument
        int color = 0;            // a colour argument
        int values[5] = {};       // a value list
        uint32_t generation = 0;  // ScriptGeneration as the step began
        uint32_t stepNumber = 0;  // ScriptStepCount as the step began
        size_t linePos = 0;       // where this step has ScriptPos: its line, or the next one
        bool movedOn = false;     // the row has already moved to the next line
        int endState = Ready;     // the run state the ending leaves
    };
    // Steps nested inside waits of outer steps; a tick starts no step beyond the bound.
    static constexpr int kMaxStepDepth = 32;
    int ScriptStepDepth = 0;
    // Counts the steps begun, so a step can tell that others ran inside it while it waited.
    uint32_t ScriptStepCount = 0;
    // The waits' marks on the clock.
    uint32_t StartTime = 0;
    int UntilMark = 0;
    int WaitRemaining = 0;
    int SavePermission = SaveOffered;
    // The colours the colour rows set (red + green * 256 + blue * 65536).
    int textcolor = 0;
    int bgtextcolor = 0;
    int graphicbrushcolor = 0;
    int graphicpencolor = 0;
    int selectcolor = 0;
    int selectbackcolor = 0;
    int selecttextcolor = 0;

    void ExecuteScriptStep();
    // "next line" inside a row: moves ScriptPos on and notes that the row has done so.
    void StepNextLine(CommandStep& step);
    // False once something run inside the row (a nested step, a jump, a load, a reset) moved the
    // script away from this step: the step then leaves ScriptPos and adv_mode alone.
    bool StepOwnsScript(const CommandStep& step) const;
    void WaitTime(uint32_t N);
    void WaitUntil(uint32_t N);
    void WaitUntilNext(int32_t N);
    // Control rows.
    void CmdSkip(CommandStep& step);
    void CmdSaveable(CommandStep& step);
    void CmdSaveDisable(CommandStep& step);
    void CmdEndPic(CommandStep& step);
    void CmdEndBgm(CommandStep& step);
    void CmdBgmFadeTime(CommandStep& step);
    void CmdGbColor(CommandStep& step);
    void CmdGpColor(CommandStep& step);
    void CmdTextColor(CommandStep& step);
    void CmdBgTextColor(CommandStep& step);
    void CmdSelectColor(CommandStep& step);
    void CmdSelectBackColor(CommandStep& step);
    void CmdSelectTextColor(CommandStep& step);
    void CmdGo(CommandStep& step);
    void CmdSet(CommandStep& step);
    void CmdIf(CommandStep& step);
    void CmdWait(CommandStep& step);
    void CmdStart(CommandStep& step);
    void CmdUntil(CommandStep& step);
    void CmdUntilN(CommandStep& step);
    void CmdTextWait(CommandStep& step);
    void CmdBgmLoop(CommandStep& step);
    void CmdWavLoop(CommandStep& step);
    void CmdSaveWin(CommandStep& step);
    void CmdLoadWin(CommandStep& step);
    void CmdSave(CommandStep& step);

    // ---- resources and archive (resources.cpp) ---------------------------------------------------
    char FILE_DATA[512] = {};           // the data archive's file name
    vesk::ArchiveCache ArchiveIndexes;  // the data archive's index, kept while the file is unchanged
    // The entry named like the bare file name of path in the data archive (FILE_DATA).
    bool ReadArchiveFile(const char* path, std::string& bytes);
    // The whole loose file; an empty file counts as missing.
    bool ReadLooseFile(const char* name, std::string& bytes);
    // A picture's bytes from the archive, else the loose file; none when neither has it.
    std::unique_ptr<TMemoryStream> OpenResourceStream(const char* name);
    // The same file read only as far as bound says: bound is given a reader of the file and its
    // size and answers how many bytes from its start are needed, or throws to refuse the file, so
    // a huge file is judged by its header before it is read. False when neither place has it.
    using ResourceBound = std::function<uint64_t(const TBitmap::FileReader& read, uint64_t size)>;
    bool ReadResourcePrefix(const char* path, const ResourceBound& bound, std::string& bytes);
    // A BMP picture decoded from the same place, its rows read straight from the file where it
    // stores them as the bitmap does. False when neither place has it; a damaged file raises
    // EngineError.
    bool ReadResourceBitmap(const char* path, TBitmap& out);

    // ---- scenario loading (scenario.cpp) ---------------------------------------------------------
    char script[256] = {};  // the scenario's name as loaded
    TNMHTTP* NMHTTP1 = nullptr;
    bool DownloadInProgress = false;  // a scenario download waits; loads started meanwhile are refused
    // Base letters of the letter text being decoded: ours, unless the saved game being read was
    // written with others (UseSavedGameLetterBases).
    vesk::LetterBases LetterPairBases;
    int LoadScenario(const char* name);
    void FreeScript();
    void NMHTTP1Failure();
    void EncodeLetterText(char* output, const char* input);
    void DecodeLetterText(char* output, const char* input);
    const char* DecodeLetterPair(char* output, const char* pair);
    // Called with a saved game's first encoded line before it is decoded.
    void UseSavedGameLetterBases(const char* firstLineLetters);

    // ---- pictures (engine/present/images.cpp, pictures.cpp) ------------------------------------
    TImage* Image1 = nullptr;  // BackBuffer: hidden, scenes are composed here
    TImage* Image2 = nullptr;  // ScreenImage: what the player sees
    TImage* Image_FONT = nullptr;
    TImage* Image_CLOSE = nullptr;
    TImage* Image_WAIT_END = nullptr;
    TImage* Image_WAIT_NEXT = nullptr;
    TImage* Image_WAIT_SELECT = nullptr;
    TImage* Image_WAIT_MOUSE = nullptr;
    char scene[256] = {};
    char picture[512] = {};
    // images.cpp: Image1, Image2, Image_FONT, Image_CLOSE and the wait-icon images.
    void CreateImageComponents();
    void CreateWorkBitmaps();  // the eleven work bitmaps of FormCreate, in their order
    void FreeWorkBitmaps();
    // pictures.cpp. Reads a picture file named by a resolved path into out (24-bit pixels); the
    // kind comes from the extension. Returns the kind read, or PictureNone when the file is
    // missing or of another kind (out is then untouched). A damaged file raises EngineError.
    enum PictureKind : int { PictureNone = 0, PictureBmp = 1, PictureJpeg = 2 };
    static PictureKind PictureKindOfPath(const char* path);
    PictureKind ReadPictureFile(const char* path, TBitmap& out);
    // Bytes of a picture or icon by path: the data archive first, then the loose file; of a BMP or
    // JPEG file only what its decoding reads, and a file its header refuses raises EngineError.
    bool ReadResourceBytes(const char* path, std::string& bytes);
    // A decoded picture and the bytes it came from, kept between reads so that reading a picture
    // takes no fresh memory (while it is of a common size).
    TBitmap PictureScratch;
    std::string PictureBytes;
    // PictureScratch emptied for the next picture; its memory goes back to the system once it
    // was used for a huge one.
    TBitmap& FreshPictureScratch();
    void TrimPictureScratch();
    static int CentredPosition(int area, int size) { return (area - size) >> 1; }
    void LoadPicture(const char* name);
    void FillBackBuffer(int colour);
    void FlipBackBuffer();
    void DrawPicture(int x, int y, const char* name);
    int LoadPictureIntoBitmap(TBitmap* bitmap, const char* name);
    void RepaintNow();  // repaints the window at once

    // ---- characters (engine/present/characters.cpp) ----------------------------------------------
    char chara[512] = {};
    int CharaCount = 0;
    int CharaCenterX[3] = {};
    TBitmap* CharaBackground[3] = {};
    void DrawKeyedPicture(int x, int y, int t, const char* name);
    void ShowCharacters(const char* argument);
    void DrawCharacter(int cx, int bottomOffset, TBitmap* background, const char* name);
    void RemoveCharacter(int cx, int bottomOffset, TBitmap* background);
    void DrawKeyedInto(int left, int top, int t, const TBitmap& picture);

    // ---- frame (engine/present/frame.cpp) --------------------------------------------------------
    int FRAME = 0;
    TBitmap* FrameBackground = nullptr;
    void DrawFrame();
    void RemoveFrame();
    void DrawFrameShadow(int x, const char* name);

    // ---- fades (engine/present/fades.cpp) --------------------------------------------------------
    TBitmap* FadeBitmaps[3] = {};
    // The cross-fade's two pictures at the area size, kept from fade to fade: fresh memory for
    // them would hold back every fade's start by the page faults of touching it.
    TBitmap CrossFadeFrom, CrossFadeTo;
    // A glyph fade's screen cell and frame, kept from glyph to glyph for the same reason.
    TBitmap GlyphFadeCell, GlyphFadeBuilt;
    // The white fade of a reset to the menu screen, a reload and a scenario load, in ms.
    static constexpr uint32_t kWhiteFadeDuration = 500;
    void CrossFade(uint32_t duration);
    int FadeInBitmap(int x, int y, TBitmap* picture, uint32_t duration);
    static bool SkipKeyHeld();

    // ---- wait icons (engine/present/waiticons.cpp) -----------------------------------------------
    char WaitIconNextFile[256] = {};
    char WaitIconEndFile[256] = {};
    char WaitIconMouseFile[256] = {};
    char WaitIconSelectFile[256] = {};
    int MESSAGE_INTERVAL = 0;
    int MESSAGEPX = 0;
    int MESSAGEPY = 0;
    uint32_t WaitIconShownAt = 0;
    int WaitIconInterval = 0;
    int WaitIconX = 0;
    int WaitIconY = 0;
    int wait_mode = WaitIconOff;
    TBitmap* wait_bmp = nullptr;  // one of the four icon pictures, or none
    TBitmap* WaitIconBackground = nullptr;
    TBitmap* WaitIconNext = nullptr;
    TBitmap* WaitIconEnd = nullptr;
    TBitmap* WaitIconSelect = nullptr;
    TBitmap* WaitIconMouse = nullptr;
    TRect WaitIconSourceRect;
    TRect WaitIconRect;
    void LoadWaitIcons();
    void ShowWaitIcon();
    void HideWaitIcon();
    void BlinkWaitIcon();  // one blink step of the main loop's tick

    // ---- picture and drawing commands (picturecommands.cpp) ---------------------------------------
    void CmdFlip(CommandStep& step);
    void CmdFade(CommandStep& step);
    void CmdPic(CommandStep& step);
    void CmdBpic(CommandStep& step);
    void CmdBpicture(CommandStep& step);
    void CmdFrame(CommandStep& step);
    void CmdFill(CommandStep& step);
    void CmdPicture(CommandStep& step);
    void CmdChara(CommandStep& step);
    void CmdGdot(CommandStep& step);
    void CmdGline(CommandStep& step);
    void CmdGsquare(CommandStep& step);
    void CmdGcircle(CommandStep& step);
    void CmdGellipse(CommandStep& step);
    void CmdP(CommandStep& step);
    // "bpic" / "bpicture": x, y and the file part of 'x,y,file' (-1, -1 and the whole argument
    // without a comma); false when a comma stands without a second one.
    static bool SplitPicturePosition(const char* argument, int& x, int& y, std::string& file);

    // ---- message window (engine/present/message.cpp) ---------------------------------------------
    // Page positions are offsets into MessageText; -1 = none.
    int MESSAGEX = 0;
    int MESSAGEY = 0;
    int MESSAGELINE = 0;
    int MESSAGEMOJISUU = 0;
    int MESSAGEWIDTH = 0;
    char MessageText[2048] = {};
    int MessageRest = -1;  // offset into MessageText of the next page; -1 = none
    int MessageContinues = 0;
    TBitmap* bMESSAAGE_BAK = nullptr;
    int message_exist = 0;
    int TELOWAIT = 0;
    int TypingSkip = TypingIdle;
    void SetMessageFont(TCanvas* canvas, int colour);  // "ＭＳ ゴシック", 21 px, clear brush
    int LayoutMessagePage(int p);
    void ShowPageWaitIcon();
    void RestoreMessageBackground();
    void DrawMessageText(const char* text, uint32_t delay);
    int TypeTextLine(int x, int y, const char* text);  // 1 when a skip key cut it short

    // ---- free text (engine/present/freetext.cpp) -------------------------------------------------
    void DrawBackText(int x, int y, const char* text);
    void DrawScreenText(int x, int y, const char* text);

    // ---- choice list (engine/present/choices.cpp) ------------------------------------------------
    char select_text[1024] = {};
    int select_number = 0;
    int select_now = 0;
    int select_x = 0;
    int select_y = 0;
    int SelectLinesDrawn = 0;
    TBitmap* SelectBackground = nullptr;
    void LayoutSelectionList(const char* text);
    void DrawSelectionList(int n);
    void HighlightSelection(int n);
    int SelectionLineHeight() const;
    int SelectionItemAt(int X, int Y) const;  // the item in the list's click area, or 0

    // ---- text and choice commands (textcommands.cpp) ---------------------------------------------
    int MouseVarX = -1;  // slot index of the variable that receives the click's x; -1 = none
    int MouseVarY = -1;
    // The names MouseVarX and MouseVarY were bound with: a slot counts only while it holds them.
    char MouseVarNameX[64] = {};
    char MouseVarNameY[64] = {};
    void ShowText(const char* text);
    void ShowTextNoWait(const char* text);
    void ShowSelection(const char* text);
    void BindMouseVariables(const char* text);
    bool MouseVariableBound(int slot, const char* name) const;
    void CmdMouse(CommandStep& step);
    void CmdBText(CommandStep& step);
    void CmdTelo(CommandStep& step);
    void CmdTextNw(CommandStep& step);
    void CmdText(CommandStep& step);
    void CmdSel(CommandStep& step);

    // ---- saved games (savegame.cpp) ---------------------------------------------------------------
    // Writes a saved game of the current state; runState is recorded under "adv_mode:". Reports
    // nothing; a failed write leaves an existing file unchanged.
    void SaveGame(const char* name, int runState);
    // Restores a saved game; false when nothing was loaded (no such file, a load refused while a
    // download waits, no scenario to resume). pass 1 is the reading after the saved scenario was
    // loaded. A damaged picture raises its error and ends the load where it stands.
    bool LoadGame(const char* name, int pass);
    static const char* MatchSaveKey(const char* key, const char* line);  // behind the key, or nullptr
    void TakeSavedFields(const vesk::savegame::LoadedGame& game);
    void DrawSavedPicture(int target, const std::string& jpeg);  // target: a savegame PictureTarget
    void ResumeSavedGame(const vesk::savegame::LoadedGame& game);
    size_t SavedResumeOffset() const;  // "now:" for ScriptPos
    int WaitIconKindOf(const TBitmap* icon) const;
    TBitmap* WaitIconOfKind(int kind) const;  // wait_bmp itself for a number outside 1..4

    // ---- music, sound, movies and master volume (engine/present/media.cpp, volume.cpp) ----------
    TMediaPlayer* MediaPlayer1 = nullptr;  // music and movies
    TMediaPlayer* MediaPlayer2 = nullptr;  // sound effects
    TPanel* Panel_DISPLAY = nullptr;       // the movie's place on the screen
    char bgm[512] = {};
    char wav[512] = {};
    int BGMLOOP = 0;
    int WAVLOOP = 0;
    char CDDRIVE[12] = {};
    int NormalVolume = 0;
    int MusicFadeCounter = 0;
    int MusicFadeDirection = 0;
    int soundfadetime = 0;
    char QueuedMusic[512] = {};
    // Grows with every start and stop of MediaPlayer1's music, so a movie's wait knows its own play.
    uint32_t MusicPlayNumber = 0;
    bool MusicPlayingNow();              // MediaPlayer1 in the playing mode (the variable MUSIC)
    bool SoundEffectPlayingNow() const;  // MediaPlayer2 in the playing mode
    // A restored game's music and sound start again; one that does not open shows its error.
    void RestartSavedMusic(const char* name);
    void RestartSavedSoundEffect(const char* name);
    void EndMusicFadeForLoad();
    void CreateMediaPlayers();
    void FreeMediaPlayers();
    void StopMediaPlayer(TMediaPlayer* player, bool closeWhenStopped);
    void PlayMusic(const char* name);  // a file, 'x,y,movie', a CD track number, or "" (stop)
    void PlayMusicFile(const char* name, int x, int y);
    void ReplayMusic(const char* saved);  // bgm as it stands: a path or a track number
    void PlayMovie(int x, int y);
    void PlayCdTrack(int n);
    void PlaySoundEffect(const char* name);
    void PlayMusicOrTrack(const char* name);  // a leading digit plays that CD track
    void StopMusic();                         // the scenario reload key's stop
    void MediaPlayer1Notify();
    void MediaPlayer2Notify();
    void Panel_DISPLAYClick();
    // volume.cpp
    int OpenMixer();
    void CloseMixer();
    int FindVolumeControl();
    int GetMasterVolume(int& percent);
    int SetMasterVolume(int percent);
    void StartMusicFade(const char* name, int direction);
    void StepMusicFade();
    void FinishMusicFadeOut();
    void ResetMusicVolume();

    // ---- sound commands (soundcommands.cpp) ------------------------------------------------------
    // A medium that does not open shows its error and the script goes on.
    void CmdBgm(CommandStep& step);
    void CmdBgmFadeIn(CommandStep& step);
    void CmdBgmFadeOut(CommandStep& step);
    void CmdCd(CommandStep& step);
    void CmdWav(CommandStep& step);

    // ---- screen mode (engine/present/screenmode.cpp) -----------------------------------------------
    int SCREEN_FULL = 0;
    int POS_TOP = 0;  // the window mode's place
    int POS_LEFT = 0;
    void EnterFullScreen();
    void LeaveFullScreen();

    // ---- closing sequence (engine/present/closing.cpp) ---------------------------------------------
    char EndingSound[512] = {};
    char EndingPicture[512] = {};
    bool EndingRequested = false;  // the closing sequence has run and asked the window to close
    void RunEnding();
    bool StartEndingSound(uint32_t& lengthMs);
    bool EndingSoundPlaying();
    void DrawEndingPicture();
    void WaitForEndingSound(bool soundStarted, uint32_t start, uint32_t lengthMs);
    void RequestClose();

    // ---- engine boxes (engine/windows/versionbox.cpp, quitbox.cpp, menubox.cpp) ---------------------
    char SystemName[100] = {};  // the version box's texts, set at start
    char VersionText[12] = {};
    void ShowAboutBox();  // the version box
    void ConfirmQuit();   // the quit box; the closing sequence when the player confirmed
    void RunMenuBox();    // the pop-up menu's modal run; its opener carries out DialogRequest

    // ---- question, scenario and end commands (scenariocommands.cpp) ---------------------------------
    char AskVariableName[256] = {};
    char AskPrompt[256] = {};
    char AskAnswer[256] = {};
    void AskVariable(const char* text);
    void CmdGet(CommandStep& step);
    void CmdEnd(CommandStep& step);
    void CmdLoad(CommandStep& step);

    // ---- debug monitor (engine/windows/debugmonitor.cpp) ---------------------------------------------
    int DebugMonitorState = MonitorNone;
    // The monitor window (Form_DEBUG) while it exists: its position is written at exit.
    TForm* DebugMonitorWindow = nullptr;
    int DEBUG_X = 0;  // where the monitor opens
    int DEBUG_Y = 0;
    // Opens Form_DEBUG at DEBUG_X, DEBUG_Y; FreeDebugMonitor frees it (none open: nothing happens).
    void OpenDebugMonitor();
    void FreeDebugMonitor();

    // ---- end of the areas ------------------------------------------------------------------------
};

extern TForm1* Form1;
