// Saving a game (three snapshots as JPEG, the header, one atomic file write) against its floor:
// three bare libjpeg-turbo encodes of the same pictures from their rows as they are, plus one
// atomic write of the same number of bytes. Once on painted pictures alone, once in a real scene
// (two characters and the frame, taken off and drawn again around the snapshots, and a six-line
// message); and the three encodes alone against the bare ones. The files go to a memory file
// system where there is one: a sync there costs nothing, so the figures follow the code and not
// how busy the disk is.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/ratio.h"
#include "bench/scenefiles.h"
#include "engine/core/mainwindow.h"
#include "platform/base/atomicfile.h"
#include "platform/base/files.h"
#include "platform/picture/graphics.h"
#include "platform/ui/forms.h"
#include "platform/ui/image.h"
#include "platform/picture/jpeg.h"
#include "platform/ui/programstart.h"
#include "platform/testsupport/barejpeg.h"
#include "shared/resolvepath.h"

namespace {

size_t BareEncode(const TBitmap& b) {
    return vesk::testsupport::BareJpegEncode(b.Width(), b.Height(), 3, JCS_EXT_BGR, 90,
                                             [&](int y) { return b.ScanLine(y); })
        .size();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vesk::ui::ProgramStart start(argc, argv);
    char inMemory[] = "/dev/shm/vesk-bench-save-XXXXXX";
    char onDisk[] = "/tmp/vesk-bench-save-XXXXXX";
    char* folder = mkdtemp(inMemory);
    if (!folder) {
        std::fprintf(stderr, "no memory file system: the atomic writes sync to the disk\n");
        folder = mkdtemp(onDisk);
    }
    if (!folder) return 1;
    vesk::SetProgramFolder(std::string(folder) + "/");
    auto form = std::make_unique<TForm1>();
    form->CreateWorkBitmaps();
    form->ResetGameState();
    vesk::bench::PaintScene(*form->Image1->Picture(), 640, 480, 1);
    vesk::bench::PaintScene(*form->Image2->Picture(), 640, 480, 2);
    vesk::bench::PaintScene(*form->bMESSAAGE_BAK, 630, 126, 3);

    const std::string saved = std::string(folder) + "/bench.znd";
    form->SaveGame("bench.znd", Ready);
    std::string bytes;
    if (!vesk::ReadWholeFile(saved, bytes, 64u << 20) || bytes.empty()) {
        std::fprintf(stderr, "the saved game was not written\n");
        return 1;
    }
    const std::string copy = std::string(folder) + "/copy.znd";
    auto bareEncodes = [&] {
        return BareEncode(*form->Image1->Picture()) + BareEncode(*form->Image2->Picture()) +
               BareEncode(*form->bMESSAAGE_BAK);
    };
    auto floor = [&] {
        benchmark::DoNotOptimize(bareEncodes());
        vesk::WriteFileAtomic(copy, bytes);
    };
    vesk::bench::CompareRatio(
        "savegame_vs_3_encodes_and_atomic_write", 1.25, [&] { form->SaveGame("bench.znd", Ready); }, floor, 7, 0.05);

    vesk::bench::WriteSceneFiles(folder);
    form->ReadSettings();  // the message window's place and size as a game without settings has them
    form->Show();
    form->LoadPicture("bg.bmp");
    form->ShowCharacters("a.bmp,b.bmp");
    form->DrawFrame();
    form->FlipBackBuffer();
    form->DrawMessageText("One.\\nTwo.\\nThree.\\nFour.\\nFive.\\nSix.", 0);
    form->SaveGame("bench.znd", Ready);
    if (!vesk::ReadWholeFile(saved, bytes, 64u << 20) || bytes.empty()) return 1;
    vesk::bench::CompareRatio(
        "savegame_real_scene_vs_3_encodes_and_atomic_write", 2.5, [&] { form->SaveGame("bench.znd", Ready); }, floor, 7,
        0.05);
    // the snapshots as the save makes them: each bitmap taken by a JPEG image and saved
    vesk::bench::CompareRatio(
        "savegame_encodes_vs_3_bare_encodes", 1.25,
        [&] {
            size_t sizes = 0;
            for (const TBitmap* b : {form->Image1->Picture(), form->Image2->Picture(), form->bMESSAAGE_BAK}) {
                TJPEGImage jpeg;
                jpeg.Assign(*b);
                sizes += jpeg.SaveToBytes().size();
            }
            benchmark::DoNotOptimize(sizes);
        },
        [&] { benchmark::DoNotOptimize(bareEncodes()); }, 7, 0.05);
    vesk::bench::RemoveSceneFiles(folder);
    form->FreeWorkBitmaps();
    form.reset();
    std::remove(saved.c_str());
    std::remove(copy.c_str());
    rmdir(folder);
    return 0;
}
