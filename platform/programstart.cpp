#include "platform/programstart.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fonts.h"
#include "platform/forms.h"
#include "shared/resolvepath.h"

namespace vesk::ui {
namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A stale DISPLAY (over ssh, say) names a server that does not answer.
bool XDisplayAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace

bool DisplayAvailable(const char* program) {
    // Only the X11 platform is installed; a session without an X display (Wayland alone, or none)
    // cannot show the windows.
    if (!Set("QT_QPA_PLATFORM")) {
        if (!Set("DISPLAY")) {
            std::fprintf(stderr, "%s: no display found (DISPLAY is not set); start it from a desktop session.\n",
                         program);
            return false;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    if (std::strcmp(std::getenv("QT_QPA_PLATFORM"), "xcb") != 0) return true;
    if (!Set("DISPLAY")) {
        std::fprintf(stderr, "%s: no display found (DISPLAY is not set); start it from a desktop session.\n", program);
        return false;
    }
    if (!XDisplayAnswers()) {
        std::fprintf(stderr, "%s: cannot open the display \"%s\".\n", program, std::getenv("DISPLAY"));
        return false;
    }
    return true;
}

void InitProgram(int argc, char** argv) {
    Application->ExeName = argv[0];
    vesk::InitProgramFolder(argv[0]);
    for (int i = 1; i < argc; ++i) Application->Arguments.emplace_back(argv[i]);
    vesk::fonts::RegisterFontSubstitutions();
}

}  // namespace vesk::ui
