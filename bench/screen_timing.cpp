// Fades and typing on the real clock in a real window (make bench runs this under Xvfb): the
// processor share of a 2000 ms cross-fade and its length against the 2048 ms of its last frame,
// and the time a text takes to type at TELOWAIT 10, 30 and 100 against one fade of
// ceil(65536 / (65536 / TELOWAIT)) ms a character.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/core/mainwindow.h"
#include "engine/present/pixelwork.h"
#include "platform/graphics.h"
#include "platform/forms.h"
#include "platform/image.h"
#include "platform/keys.h"
#include "platform/programstart.h"
#include "shared/resolvepath.h"

namespace {

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The fade ends for the player when its last frame is on the screen, not when the paint has
// been sent: the X server answers a question only after it has drawn all it was sent before.
void ShownOnScreen() { GetAsyncKeyState(VK_SHIFT); }

uint32_t LastFrameMs(uint32_t duration) {
    const uint32_t step = 65536 / duration;
    return (65536 + step - 1) / step;
}

void CrossFadeFigures(TForm1& form) {
    std::vector<double> shares, lengths;
    for (int i = 0; i < 5; ++i) {
        form.FillBackBuffer(i % 2 ? clBlack : clWhite);
        const double wall = vesk::bench::Now(), cpu = ProcessorSeconds();
        form.CrossFade(2000);
        ShownOnScreen();
        const double took = vesk::bench::Now() - wall;
        shares.push_back((ProcessorSeconds() - cpu) / took);
        lengths.push_back(took * 1000 / LastFrameMs(2000));
    }
    vesk::bench::PrintRatioLine("crossfade_2000ms_cpu_share_of_a_core", vesk::bench::MinAndMedian(shares), 0.35);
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
