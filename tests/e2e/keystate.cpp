// Live key state from the X server: a loop that processes no events sees each skip key that
// xdotool holds down, and sees it released again. Run under Xvfb by keystate.py.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/ui/forms.h"
#include "platform/ui/keys.h"

namespace {

bool Held(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// Polls without processing events until the key reads as wanted, for at most five seconds.
bool Reads(int vk, bool down) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Held(vk) == down) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool Xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "not on the xcb platform: %s\n", qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    struct Key {
        int vk;
        const char* name;
        const char* press;
        const char* release;
        int other;  // a skip key that must not read as held meanwhile
    } keys[] = {
        {VK_SHIFT, "Shift", "keydown shift", "keyup shift", VK_SPACE},
        {VK_SPACE, "Space", "keydown space", "keyup space", VK_RETURN},
        {VK_RETURN, "Enter", "keydown Return", "keyup Return", VK_SHIFT},
        {VK_MBUTTON, "middle button", "mousedown 2", "mouseup 2", VK_LBUTTON},
    };
    int failures = 0;
    for (const Key& k : keys) {
        bool ok = Reads(k.vk, false);
        ok = ok && Xdotool(k.press) && Reads(k.vk, true) && !Held(k.other);
        // asked together with keys and buttons that are up, in one trip to the X server
        ok = ok && AnyAsyncKeyDown({VK_LBUTTON, k.other, k.vk}) && AnyAsyncKeyDown({k.vk, VK_RBUTTON}) &&
             !AnyAsyncKeyDown({k.other, VK_RBUTTON}) && !AnyAsyncKeyDown({});
        const bool released = Xdotool(k.release) && Reads(k.vk, false);
        std::printf("%s: %s\n", k.name, ok && released ? "held and released as the X server has it" : "FAILED");
        if (!ok || !released) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
