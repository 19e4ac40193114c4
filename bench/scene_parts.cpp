// The parts of a scene change (as bench_pictures times it whole) one at a time, each against a
// memcpy of one 640 x 480 x 3 frame: the background read, two keyed characters, the message
// frame with its shadow, the flip, a message page drawn at once, and the paint. A repaint of a
// screen that has not changed since its last paint, which should cost next to nothing.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "bench/sceneform.h"
#include "bench/scenefiles.h"
#include "engine/core/mainwindow.h"
#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/ui/programstart.h"
#include "shared/resolvepath.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vesk::ui::ProgramStart start(argc, argv);
    char folder[] = "/tmp/vesk-bench-scene-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string root = folder;
    vesk::SetProgramFolder(root + "/");
    vesk::bench::WriteSceneFiles(root);

    auto form = vesk::bench::ShownSceneForm();

    const std::vector<uint8_t> frameSource(640 * 480 * 3, 7);
    std::vector<uint8_t> frameCopy(frameSource.size());
    const auto frameMemcpy = [&] {
        std::memcpy(frameCopy.data(), frameSource.data(), frameSource.size());
        benchmark::DoNotOptimize(frameCopy.data());
        benchmark::ClobberMemory();
    };
    const std::string page = "It was a quiet evening.\\nThe train had gone.\\nNobody stood on the platform.";
    form->LoadPicture("bg.bmp");

    // Goals: each part's median as measured, with a third more room for a busy machine. Their
    // sum (53) is the goal of scene_change_vs_frame_memcpy, the whole timed by bench_pictures.
    const struct {
        const char* name;
        double goal;
        std::function<void()> work;
    } parts[] = {
        {"scene_part_background_vs_frame_memcpy", 6, [&] { form->LoadPicture("bg.bmp"); }},
        {"scene_part_two_characters_vs_frame_memcpy", 10,
         [&] {
             form->CharaCount = 0;
             form->ShowCharacters("a.bmp,b.bmp");
         }},
        {"scene_part_frame_vs_frame_memcpy", 7, [&] { form->DrawFrame(); }},
        {"scene_part_flip_vs_frame_memcpy", 1.3, [&] { form->FlipBackBuffer(); }},
        {"scene_part_message_page_vs_frame_memcpy", 6.7, [&] { form->DrawMessageText(page.c_str(), 0); }},
        {"scene_part_paint_vs_frame_memcpy", 22,
         [&] {
             form->Image2->Picture()->Canvas();  // a change, so the paint is a whole one
             form->Image2->Repaint();
         }},
    };
    double sum = 0, goals = 0;
    for (const auto& part : parts) {
        sum += vesk::bench::CompareRatio(part.name, part.goal, part.work, frameMemcpy).median;
        goals += part.goal;
    }
    std::fprintf(stderr, "sum of the parts' medians %.1f, of their goals %g\n", sum, goals);

    form->Image2->Repaint();
    vesk::bench::CompareRatio(
        "repaint_of_an_unchanged_screen_vs_frame_memcpy", 0.05, [&] { form->RepaintNow(); }, frameMemcpy);

    form->FreeWorkBitmaps();
    form.reset();
    vesk::bench::RemoveSceneFiles(root);
    rmdir(folder);
    return 0;
}
