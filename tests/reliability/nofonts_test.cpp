// Without the Japanese fonts the games' faces are mapped to: the engine says so once on standard
// error and draws its text with a fallback font. Fontconfig is pointed at a font set of its own
// (FONTCONFIG_FILE) in a fresh run of this test program, so the toolkit starts without those fonts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/sjis.h"
#include "platform/picture/graphics.h"
#include "platform/tempfolder.h"
#include "support/qt_app.h"

namespace vesk::test {
namespace {

constexpr char kChildSwitch[] = "VESK_FONT_CHILD";
constexpr char kWarning[] = "are not installed";

// The system's fonts less the Japanese ones the engine maps to; an empty set has no font at all.
std::string FontConfig(bool withOtherFonts, const std::string& cache) {
    std::string config = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    if (withOtherFonts) {
        config +=
            "<dir>/usr/share/fonts</dir>\n<dir>/usr/local/share/fonts</dir>\n"
            "<selectfont><rejectfont>"
            "<pattern><patelt name=\"family\"><string>IPAGothic</string></patelt></pattern>"
            "<pattern><patelt name=\"family\"><string>IPAPGothic</string></patelt></pattern>"
            "<glob>*ipag*</glob><glob>*ipap*</glob>"
            "</rejectfont></selectfont>\n";
    }
    config += "<cachedir>" + cache + "</cachedir>\n</fontconfig>\n";
    return config;
}

struct ChildRun {
    int status = -1;
    std::string output;  // standard output and error together
};

// This program again, running only the drawing below, with the font set of the config.
ChildRun DrawInAFreshProcess(const std::string& configPath) {
    ChildRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        setenv("FONTCONFIG_FILE", configPath.c_str(), 1);
        setenv(kChildSwitch, "1", 1);
        execl("/proc/self/exe", "nofonts", "--gtest_filter=NoJapaneseFonts.DrawsInTheChild", nullptr);
        _exit(127);
    }
    close(out[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Text drawn in both of the games' faces, twice, with the inked pixels printed.
TEST(NoJapaneseFonts, DrawsInTheChild) {
    if (!std::getenv(kChildSwitch)) GTEST_SKIP() << "run by the test below in a process of its own";
    TestApplication();
    int inked = 0;
    for (const char* face : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ ゴシック"}) {
        TBitmap b(300, 40);
        TCanvas& c = *b.Canvas();
        c.Brush.Color = clWhite;
        c.FillRect(Rect(0, 0, 300, 40));
        c.Font.Name = vesk::Utf8ToSjis(face);
        c.Font.Height = 21;
        c.Font.Color = clBlack;
        c.TextOut(4, 4, vesk::Utf8ToSjis("Text テキスト 123"));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 300; ++x) inked += c.GetPixel(x, y) != clWhite;
    }
    std::printf("inked %d\n", inked);
}

TEST(NoJapaneseFonts, OneWarningAndTextStillDrawn) {
    TempFolder folder;
    folder.MakeFolder("cache");
    struct Case {
        const char* what;
        bool otherFonts;
        bool drawn;
    } const cases[] = {
        {"other fonts only", true, true},
        {"no font at all", false, false},
    };
    for (const Case& c : cases) {
        folder.Write("fonts.conf", FontConfig(c.otherFonts, folder / "cache"));
        const ChildRun run = DrawInAFreshProcess(folder / "fonts.conf");
        EXPECT_EQ(run.status, 0) << c.what << ":\n" << run.output;
        EXPECT_EQ(Occurrences(run.output, kWarning), 1u) << c.what << ":\n" << run.output;
        const size_t at = run.output.find("inked ");
        ASSERT_NE(at, std::string::npos) << c.what << ":\n" << run.output;
        const int inked = std::atoi(run.output.c_str() + at + 6);
        if (c.drawn) EXPECT_GT(inked, 100) << c.what;
    }
}

}  // namespace
}  // namespace vesk::test
