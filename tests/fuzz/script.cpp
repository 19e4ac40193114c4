// Random scenario text run through many interpreter steps on an offscreen main window, with the
// timer ticking inside waits (nested steps), the player's keys and clicks answering the wait
// states, and resets or a quit in the middle.
//
// First byte of the input: bit 0 makes every tick hand the run state back (deep nesting), bit 1
// resets the game at the tick given by the second byte, bit 2 quits there. The rest is the
// scenario.
#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/mainwindow.h"
#include "platform/base/clock.h"
#include "platform/ui/image.h"
#include "platform/ui/keys.h"

namespace {

constexpr int kStepBudget = 1000;
// Each tick moves the virtual clock this far, so that even the longest wait ends soon; after
// the tick budget the program quits, which ends every wait (steps nested 32 deep, each waiting
// 49 days, would otherwise take long even so).
constexpr uint32_t kTickAdvanceMs = 1u << 26;
constexpr int kTickBudget = 2000;
constexpr uint32_t kClockStart = 100000;

// Commands that open modal boxes, play media, load files or end the program are left to their
// own tests; here they become other lines.
const char* const kLeftOut[] = {"[get]", "[bgm]", "[bgmfadein]", "[bgmfadeout]", "[cd]", "[wav]", "[end]", "[load]"};

void LeaveOut(std::string& text) {
    for (const char* tag : kLeftOut) {
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) text[at] = '(';
    }
}

TForm1& Form() {
    static int argc = 1;
    static char name[] = "fuzz_script";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // Made on the virtual clock, so that no due time of its timers comes from the real one.
    static TForm1* form = [] {
        vesk::clock::UseVirtualClock(true, kClockStart);
        return new TForm1();
    }();
    return *form;
}

// The state of a new game on a new clock for every input, so nothing one run left behind (the
// clock, timer due times, wait marks, pictures, wait icons) reaches the next. One window serves
// all inputs: making a window per input costs more than the run itself.
TForm1& FreshState() {
    TForm1& f = Form();
    vesk::clock::UseVirtualClock(true, kClockStart);
    vesk::keys::ReleaseAllKeys();
    vesk::keys::SetKeyDown(VK_SHIFT, true);  // effects and typing cut themselves short
    Application->ResetTerminated();
    f.Timer1->SetEnabled(false);  // enabled again below, due from the new clock
    f.CreateWorkBitmaps();
    f.LoadWaitIcons();  // none in the fuzzer's folder: a game without its icons
    for (TImage* image : {f.Image1, f.Image2}) {
        image->Canvas()->Brush.Color = clWhite;
        image->Canvas()->FillRect(Rect(0, 0, 640, 480));
    }
    f.ResetGameState();
    return f;
}

// What the player does in a wait state: the real input handlers.
void Answer(TForm1& f) {
    uint16_t key = VK_RETURN;
    switch (f.adv_mode) {
        case PageWait:
        case TextWait: f.FormKeyDown(key, 0); break;
        case SelectWait: {
            uint16_t down = VK_DOWN;
            f.FormKeyDown(down, 0);
            f.FormKeyDown(key, 0);
            break;
        }
        case MouseWait: f.Image2MouseDown(mbLeft, 0, 10, 10); break;
        default: break;
    }
}

// What an event loop would deliver between two steps: no loop runs here, so without this the
// posted work of a step (the input purge of every wait icon, with its markers and its deferred
// deletion) would pile up over the inputs, and each event would pass every purge ever made.
void DeliverPosted() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Form();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    const int eventTick = data[1];
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    LeaveOut(text);

    TForm1& f = FreshState();
    f.ScriptBuffer.assign(text.begin(), text.end());
    f.ScriptBuffer.push_back(0);
    f.ScriptPos = 0;
    f.JumpRequest[0] = 0;
    f.WindowRequest = WindowNone;
    f.adv_mode = Ready;

    int steps = 0;
    int ticks = 0;
    f.Timer1->OnTimer = [&] {
        ++ticks;
        vesk::clock::Advance(kTickAdvanceMs);
        if (ticks == eventTick && (mode & 2)) {
            f.ResetGameState();
            f.ScriptPos = 0;
            f.adv_mode = Ready;
        }
        if ((ticks == eventTick && (mode & 4)) || ticks > kTickBudget) Application->Terminate();
        if (steps >= kStepBudget) return;
        if (mode & 1) f.adv_mode = Ready;
        if (f.adv_mode == Ready) {
            ++steps;
            RunHandler([&] { f.ExecuteScriptStep(); });
        }
        if (f.JumpRequest[0]) {
            const size_t found = f.FindLabel(f.JumpRequest);
            if (found != kNoPosition) f.ScriptPos = found;
            f.JumpRequest[0] = 0;
        }
    };
    f.Timer1->SetEnabled(true);

    vesk::ui::SetMessageHook([](const std::string&, bool) {});
    while (steps < kStepBudget && !Application->Terminated()) {
        if (f.adv_mode == Busy) f.adv_mode = Ready;  // a row that raised an error leaves Busy
        if (f.adv_mode == Ready) {
            ++steps;
            RunHandler([&] { f.ExecuteScriptStep(); });
        } else {
            ++steps;
            RunHandler([&] { Answer(f); });
        }
        DeliverPosted();
        if (f.ScriptStepDepth != 0) std::abort();
        if (!f.ScriptBuffer.empty() && f.ScriptPos >= f.ScriptBuffer.size()) std::abort();
        if (f.ScriptBuffer.empty() || f.ScriptBuffer[f.ScriptPos] == 0) break;
    }
    f.Timer1->SetEnabled(false);
    f.Timer1->OnTimer = nullptr;
    // A purge takes a few passes to end; none is left to the next input.
    for (int pass = 0; pass < 4; ++pass) DeliverPosted();
    vesk::ui::SetMessageHook(nullptr);
    Application->ResetTerminated();
    return 0;
}
