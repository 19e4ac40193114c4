// A scene played over and over on the virtual clock: pictures, a character, fades, a typed
// message, a choice, a save and a load each round. What the process holds (resident memory,
// open files) must stop growing once the first rounds have filled the caches.
//
// VESK_SOAK_LOOPS sets the rounds (`make soak` runs the long version); the figures are printed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/picture/jpeg.h"
#include "present/message_fixture.h"

// The address sanitizer holds freed memory back in a quarantine of 256 MiB, so resident memory
// climbs until that is full and a short soak would read it as growth; a small one fills within
// the first rounds. (It applies to this test program, in the sanitizer build only.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif
#endif

namespace vesk::test {
namespace {

// The short run of `make check`; the figures come from `make soak`.
constexpr int kDefaultLoops = 60;
constexpr int kLongBaselineLoop = 100;
constexpr int kShortestRun = 6;

int LoopsToRun() {
    const char* text = std::getenv("VESK_SOAK_LOOPS");
    const int loops = text ? std::atoi(text) : kDefaultLoops;
    return loops > kShortestRun ? loops : kShortestRun;
}

// Memory is measured once the caches have filled: after 100 rounds, or a third of a short run.
int BaselineLoop(int loops) { return std::min(kLongBaselineLoop, loops / 3); }

long ResidentKib() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// What each open file descriptor refers to, sorted; the listing's own is left out.
std::vector<std::string> OpenFiles() {
    std::vector<std::string> files;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return files;
    const int own = dirfd(fds);
    while (const dirent* e = readdir(fds)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
        char target[512] = {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        files.push_back(n > 0 ? std::string(target, static_cast<size_t>(n)) : "?");
    }
    closedir(fds);
    std::sort(files.begin(), files.end());
    return files;
}

// The files open at the end that were not open at the baseline.
std::string NewlyOpen(const std::vector<std::string>& base, const std::vector<std::string>& end) {
    std::vector<std::string> added;
    std::set_difference(end.begin(), end.end(), base.begin(), base.end(), std::back_inserter(added));
    std::string list;
    for (const std::string& f : added) list += " " + f;
    return list;
}

std::string Picture(int w, int h, TColor colour, bool jpeg) {
    TBitmap b(w, h);
    b.Canvas()->Brush.Color = colour;
    b.Canvas()->FillRect(Rect(0, 0, w, h));
    b.Canvas()->Brush.Color = RGBColor(250, 250, 250);
    b.Canvas()->FillRect(Rect(w / 4, h / 4, w / 2, h / 2));
    const std::vector<uint8_t> bytes = jpeg ? vesk::jpeg::Encode(b, 90) : b.SaveToBytes();
    return std::string(bytes.begin(), bytes.end());
}

// Both answers of the choice are taken in turn, so both branches run.
const char kScenario[] =
    "#ROUND\n"
    "[pic]room.bmp\n"
    "[chara]girl.bmp\n"
    "[fade]200\n"
    "[text]round $n$\\nsecond line\n"
    "[sel]left\\nright\n"
    "[if]SELECT=1[go]#LEFT\n"
    "[picture]hall.jpg\n"
    "[chara]\n"
    "[fade]100\n"
    "[go]#NEXT\n"
    "#LEFT\n"
    "[pic]hall.jpg\n"
    "[fade]-1\n"
    "#NEXT\n"
    "[textnw]next round\n"
    "[go]#ROUND\n";

class Soak : public TextTest {
protected:
    // Plays on until the choice is offered; false when it never comes.
    bool PlayToTheChoice() {
        for (int step = 0; step < 4000; ++step) {
            switch (form->adv_mode) {
                case SelectWait: return true;
                case PageWait:
                case TextWait: Key(Qt::Key_Return); break;
                default: Tick(); break;
            }
        }
        return false;
    }

    void Round(int n) {
        form->SetVariableNumber("n", n);
        ASSERT_TRUE(PlayToTheChoice()) << "round " << n;
        form->SaveGame("soak", SelectWait);
        ASSERT_TRUE(form->LoadGame("soak.znd", 0)) << "round " << n;
        ASSERT_EQ(form->adv_mode, SelectWait);
        const int answer = n % 2 + 1;
        for (int press = 0; press < 4 && form->select_now != answer; ++press)
            Key(form->select_now < answer ? Qt::Key_Down : Qt::Key_Up);
        Key(Qt::Key_Return);
        ASSERT_NE(form->adv_mode, SelectWait) << "round " << n;
    }
};

TEST_F(Soak, RoundsOfPlayKeepMemoryAndOpenFilesFlat) {
    folder.Write("room.bmp", Picture(640, 480, RGBColor(40, 90, 160), false));
    folder.Write("hall.jpg", Picture(640, 480, RGBColor(120, 60, 30), true));
    folder.Write("girl.bmp", Picture(200, 400, RGBColor(0, 255, 0), false));
    folder.Write("soak.zns", kScenario);
    ASSERT_EQ(form->LoadScenario("soak.zns"), 0);
    form->adv_mode = Ready;

    const int loops = LoopsToRun();
    const int baselineLoop = BaselineLoop(loops);
    long baseKib = 0;
    std::vector<std::string> baseFiles;
    for (int n = 1; n <= loops; ++n) {
        Round(n);
        if (HasFatalFailure()) return;
        if (n == baselineLoop) {
            baseKib = ResidentKib();
            baseFiles = OpenFiles();
        }
    }
    const long endKib = ResidentKib();
    const std::vector<std::string> endFiles = OpenFiles();
    std::printf("soak rounds %d resident after %d: %ld KiB, at the end: %ld KiB; open files %zu -> %zu\n", loops,
                baselineLoop, baseKib, endKib, baseFiles.size(), endFiles.size());
    ASSERT_GT(baseKib, 0);
    EXPECT_LE(endKib * 100, baseKib * 105) << "resident memory grew";
    EXPECT_LE(endFiles.size(), baseFiles.size()) << "open files grew:" << NewlyOpen(baseFiles, endFiles);
}

}  // namespace
}  // namespace vesk::test
