// Saving a game (three 640 x 480 snapshots as JPEG, the header, one atomic file write) against
// its floor: three bare libjpeg-turbo encodes of the same pictures from their rows as they are,
// plus one atomic write of the same number of bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/ratio.h"
#include "engine/core/mainwindow.h"
#include "platform/base/atomicfile.h"
#include "platform/base/files.h"
#include "platform/graphics.h"
#include "platform/forms.h"
#include "platform/image.h"
#include "platform/programstart.h"
#include "platform/testsupport/barejpeg.h"
#include "shared/resolvepath.h"

namespace {

// Something like a photograph: smooth shading with fine detail, so the encoder has real work.
void PaintScene(TBitmap& b, int seed) {
    b.SetSize(640, 480);
    b.SetPixelFormat(pf24bit);
    uint32_t noise = 12345u + static_cast<uint32_t>(seed);
    for (int y = 0; y < b.Height(); ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int i = 0; i < b.Width() * 3; ++i) {
            noise = noise * 1103515245u + 12345u;
            row[i] = static_cast<uint8_t>((i / 3 + y + seed * 40) / 4 + ((noise >> 16) & 15));
        }
    }
}

size_t BareEncode(const TBitmap& b) {
    return vesk::testsupport::BareJpegEncode(b.Width(), b.Height(), 3, JCS_EXT_BGR, 90,
                                             [&](int y) { return b.ScanLine(y); })
        .size();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vesk::ui::ProgramStart start(argc, argv);
    char folder[] = "/tmp/vesk-bench-save-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    vesk::SetProgramFolder(std::string(folder) + "/");
    auto form = std::make_unique<TForm1>();
    form->CreateWorkBitmaps();
    form->ResetGameState();
    PaintScene(*form->Image1->Picture(), 1);
    PaintScene(*form->Image2->Picture(), 2);
    PaintScene(*form->bMESSAAGE_BAK, 3);
    form->bMESSAAGE_BAK->SetSize(630, 126);

    const std::string saved = std::string(folder) + "/bench.znd";
    form->SaveGame("bench.znd", Ready);
    std::string bytes;
    if (!vesk::ReadWholeFile(saved, bytes, 64u << 20) || bytes.empty()) {
        std::fprintf(stderr, "the saved game was not written\n");
        return 1;
    }
    const std::string copy = std::string(folder) + "/copy.znd";
    vesk::bench::CompareRatio(
        "savegame_vs_3_encodes_and_atomic_write", 1.25, [&] { form->SaveGame("bench.znd", Ready); },
        [&] {
            size_t sizes = BareEncode(*form->Image1->Picture()) + BareEncode(*form->Image2->Picture()) +
                           BareEncode(*form->bMESSAAGE_BAK);
            benchmark::DoNotOptimize(sizes);
            vesk::WriteFileAtomic(copy, bytes);
        },
        7, 0.05);
    form->FreeWorkBitmaps();
    form.reset();
    std::remove(saved.c_str());
    std::remove(copy.c_str());
    rmdir(folder);
    return 0;
}
