// Fades and typing on the real clock in a real window (make bench runs this under Xvfb): the
// processor share of a 2000 ms cross-fade, of the engine alone and of the engine with the X
// server that paints its frames, and its length against the 2048 ms of its last frame,
// and the time a text takes to type at TELOWAIT 10, 30 and 100 against one fade of
// ceil(65536 / (65536 / TELOWAIT)) ms a character.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/picture/graphics.h"
#include "platform/ui/forms.h"
#include "platform/ui/image.h"
#include "platform/ui/keys.h"
#include "platform/ui/programstart.h"
#include "shared/resolvepath.h"

namespace {

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The X server of DISPLAY: a process named like one whose arguments name the display; 0 when
// there is none (the figure then counts the engine alone and says so).
int XServerPid() {
    const char* display = std::getenv("DISPLAY");
    if (!display || display[0] != ':') return 0;
    std::string number = display;
    number = number.substr(0, number.find('.'));
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    int found = 0;
    while (const dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        std::string comm = ReadText(dir + "/comm");
        comm = comm.substr(0, comm.find('\n'));
        if (comm != "Xvfb" && comm != "Xorg" && comm != "X") continue;
        std::string args = ReadText(dir + "/cmdline");
        for (char& c : args)
            if (c == '\0') c = ' ';
        if ((" " + args + " ").find(" " + number + " ") != std::string::npos) found = pid;
    }
    closedir(proc);
    return found;
}

// Processor seconds a process has spent, from its stat line (user and system time).
double ProcessSeconds(int pid) {
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) system = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The fade ends for the player when its last frame is on the screen, not when the paint has
// been sent: the X server answers a question only after it has drawn all it was sent before.
void ShownOnScreen() { GetAsyncKeyState(VK_SHIFT); }

uint32_t LastFrameMs(uint32_t duration) {
    const uint32_t step = 65536 / duration;
    return (65536 + step - 1) / step;
}

void CrossFadeFigures(TForm1& form) {
    const int server = XServerPid();
    if (!server) std::fprintf(stderr, "no X server found for DISPLAY: its share is left out\n");
    std::vector<double> shares, withServer, lengths;
    for (int i = 0; i < 5; ++i) {
        form.FillBackBuffer(i % 2 ? clBlack : clWhite);
        ShownOnScreen();
        const double wall = vesk::bench::Now(), cpu = ProcessorSeconds();
        const double serverCpu = server ? ProcessSeconds(server) : 0;
        form.CrossFade(2000);
        ShownOnScreen();
        const double took = vesk::bench::Now() - wall;
        const double engine = ProcessorSeconds() - cpu;
        shares.push_back(engine / took);
        withServer.push_back((engine + (server ? ProcessSeconds(server) - serverCpu : 0)) / took);
        lengths.push_back(took * 1000 / LastFrameMs(2000));
    }
    vesk::bench::PrintRatioLine("crossfade_2000ms_cpu_share_of_a_core", vesk::bench::MinAndMedian(shares), 0.35);
    vesk::bench::PrintRatioLine("crossfade_2000ms_cpu_share_with_x_server", vesk::bench::MinAndMedian(withServer),
                                0.35);
    // one frame (16 ms) of 2048 ms either way
    vesk::bench::PrintRatioLine("crossfade_2000ms_length_vs_last_frame_time", vesk::bench::MinAndMedian(lengths),
                                1.008);
}

void TypingFigure(TForm1& form, int wait, int characters) {
    form.TELOWAIT = wait;
    std::string text;
    for (int i = 0; i < characters; ++i) text += static_cast<char>('a' + i % 26);
    std::vector<double> ratios;
    for (int i = 0; i < 5; ++i) {
        form.FillBackBuffer(clBlack);
        form.FlipBackBuffer();
        const double start = vesk::bench::Now();
        form.TypeTextLine(12, 348, text.c_str());
        const double took = vesk::bench::Now() - start;
        ratios.push_back(took * 1000 / (static_cast<double>(characters) * LastFrameMs(static_cast<uint32_t>(wait))));
    }
    vesk::bench::PrintRatioLine("typing_telowait_" + std::to_string(wait) + "_vs_glyph_fade_times",
                                vesk::bench::MinAndMedian(ratios), 1.05);
}

}  // namespace

int main(int argc, char** argv) {
    if (!vesk::ui::DisplayAvailable("bench_screen_timing")) return 1;
    vesk::ui::ProgramStart start(argc, argv);
    char folder[] = "/tmp/vesk-bench-screen-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    vesk::SetProgramFolder(std::string(folder) + "/");
    auto form = std::make_unique<TForm1>();
    form->CreateWorkBitmaps();
    form->ResetGameState();
    form->textcolor = clWhite;
    form->Show();
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }
    CrossFadeFigures(*form);
    TypingFigure(*form, 10, 112);
    TypingFigure(*form, 30, 56);
    TypingFigure(*form, 100, 20);
    form->FreeWorkBitmaps();
    form.reset();
    rmdir(folder);
    return 0;
}
