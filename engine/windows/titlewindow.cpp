#include "engine/windows/titlewindow.h"

#include "engine/core/version.h"
#include "engine/windows/titletimeline.h"
#include "engine/windows/windowpictures.h"
#include "engine/windows/windowtext.h"
#include "platform/base/clock.h"
#include "platform/base/inifile.h"
#include "platform/ui/desktop.h"
#include "platform/ui/keys.h"
#include "shared/settingskeys.h"

TForm3* Form3 = nullptr;

namespace {

// The name and version are drawn 12 points high: 16 pixels at the 96 dots per inch that every
// pixel figure of the window assumes.
constexpr int kTitleTextHeight = 16;

// The seconds clock of the stay, on the same clock as the fades (tests run it virtually).
int64_t NowSecond() { return timeGetTime() / 1000; }

// A pending quit ends a fade as the skip keys do.
bool TitleSkipKeyHeld() {
    if (Application->Terminated()) return true;
    for (int vk : {VK_SPACE, VK_RETURN, VK_MBUTTON})
        if (GetAsyncKeyState(vk) & 0x8000) return true;
    return false;
}

// Frames follow each other as fast as they are drawn; the virtual clock moves on a little per
// frame so that a fade under test ends.
void AfterTitleFrame() {
    if (vesk::clock::IsVirtual()) Sleep(10);
}

}  // namespace

TForm3::TForm3() {
    SetBorderless();
    // Never shown (no caption bar); the desktop's window lists name the program by it.
    SetCaption(vesk::kSystemNameText);
    SetClientSize(kWidth, kHeight);
    Image1 = new TImage(this);
    Image1->SetBounds(0, 0, kWidth, kHeight);
    vesk::windows::DrawTitleArt(*Image1->Picture());
    Image2 = new TImage(this);
    Image2->SetBounds(0, 0, kWidth, kHeight);
    Image2->OnMouseDown = [this](int button, unsigned, int, int) {
        if (button == mbLeft) FormClick();
    };
    Timer1 = std::make_unique<TTimer>(this);
    Timer1->SetInterval(100);
    Timer1->OnTimer = [this] { RunHandler([this] { Timer1Timer(); }); };
    Timer1->SetEnabled(true);
    OnShow = [this] { FormShow(); };
    FormCreate();
}

TForm3::~TForm3() { Timer1->SetEnabled(false); }

void TForm3::FormCreate() {
    SkipRequested = 0;
    const TIniFile ini(vesk::GameSettingsPath());
    TitleTime = ini.ReadInteger(vesk::settings::TitleTime.section, vesk::settings::TitleTime.key,
                                vesk::settings::TitleTime.numberDefault);
    TitleFade = ini.ReadInteger(vesk::settings::TitleFade.section, vesk::settings::TitleFade.key,
                                vesk::settings::TitleFade.numberDefault);
    const int debug = ini.ReadInteger(vesk::settings::SystemDebug.section, vesk::settings::SystemDebug.key, 0);
    if (debug != 0) TitleTime = 0;
    Image1->SetVisible(TitleFade == 0);
    Image2->SetVisible(TitleFade != 0);

    TitleBitmap.Assign(Image1->Picture());
    TitleBitmap.SetPixelFormat(pf24bit);
    TCanvas* canvas = TitleBitmap.Canvas();
    canvas->Font.Name = vesk::windows::Sjis("ＭＳ ゴシック");
    canvas->Font.Height = kTitleTextHeight;
    canvas->Font.Color = RGBColor(0, 0, 255);
    canvas->Brush.Style = bsClear;
    canvas->TextOut(4, 4, vesk::kSystemNameText);
    canvas->TextOut(20, 24, "Ver.");
    canvas->TextOut(60, 24, vesk::kEngineVersionText);
    WorkBitmap.Assign(Image1->Picture());
    WorkBitmap.SetPixelFormat(pf24bit);

    const vesk::ui::DesktopSize screen = vesk::ui::GetDesktopSize();
    WindowLeft = (screen.width - kWidth) / 2;
    WindowTop = (screen.height - kHeight) / 2;
    vesk::ui::CaptureScreenArea(WindowLeft, WindowTop, kWidth, kHeight, DesktopBitmap);
    Image2->Assign(DesktopBitmap);
    FirstTick = 1;
}

void TForm3::FormShow() { SetPosition(WindowLeft, WindowTop); }

void TForm3::Timer1Timer() {
    if (TitleTime == 0 || SkipRequested != 0) {
        Timer1->SetEnabled(false);
        Close();
        return;
    }
    if (FirstTick == 1) {
        // Fade frames painted before a window manager has mapped the window would never be seen;
        // the fade-in waits for it, two seconds at the most.
        if (!OnScreen() && ++TicksBeforeOnScreen < kMaxTicksBeforeOnScreen) return;
        FirstTick = 0;
        if (TitleFade > 0) {
            Timer1->SetEnabled(false);
            Fade(0, static_cast<uint32_t>(TitleFade));
            Timer1->SetEnabled(true);
        }
        StartSecond = NowSecond();
    }
    if (!vesk::title::StayIsOver(NowSecond(), StartSecond, TitleTime)) return;
    if (TitleFade > 0) Fade(1, static_cast<uint32_t>(TitleFade));
    Timer1->SetEnabled(false);
    Close();
}

void TForm3::FormClick() {
    Timer1->SetEnabled(false);
    Close();
}

// Blocking, without processing messages: only this window is repainted and the skip keys are
// polled. A complete fade-out leaves the window to be closed; a complete fade-in leaves its last
// frame on the screen.
void TForm3::Fade(int direction, uint32_t duration) {
    const uint32_t t0 = timeGetTime();
    for (;;) {
        const vesk::title::FadeProgress progress = vesk::title::ProgressOfFade(timeGetTime() - t0, duration);
        if (progress.done) return;
        const uint32_t titleWeight = direction == 1 ? 65535 - progress.weight : progress.weight;
        vesk::title::BlendFrame(DesktopBitmap, TitleBitmap, titleWeight, WorkBitmap);
        Image2->Assign(WorkBitmap);
        Image2->Repaint();
        if (TitleSkipKeyHeld()) {
            SkipRequested = 1;
            return;
        }
        AfterTitleFrame();
    }
}

namespace vesk::title {
void ShowTitleWindow() {
    auto window = std::make_unique<TForm3>();
    Form3 = window.get();
    window->ShowModal();
    Form3 = nullptr;
}
}  // namespace vesk::title
