// Loading a 50 MB scenario of a million lines: the time against one fread of the same file into a
// fresh block, and the growth of the resident peak against the text's size. The peak is measured
// in a fresh process of this program, so it is the load's own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/core/scenariotext.h"

namespace {

// Lines as a game has them: labels, commands and Shift-JIS message text, CR LF line ends.
std::string MillionLineScenario() {
    const std::string sjisText = "\x82\xb1\x82\xea\x82\xcd\x96\x7b\x95\xb6\x82\xc5\x82\xb7\x81\x42";
    std::string text;
    text.reserve(52u << 20);
    for (int i = 0; text.size() < (50u << 20); ++i) {
        switch (i % 8) {
            case 0: text += "#SCENE" + std::to_string(i) + "\r\n"; break;
            case 1: text += "[bg]bg" + std::to_string(i % 40) + ".bmp,0,0\r\n"; break;
            case 2: text += "[set]count=count+" + std::to_string(i % 9) + "\r\n"; break;
            case 3: text += "[text]\r\n"; break;
            default: text += sjisText + sjisText + sjisText + "\r\n"; break;
        }
    }
    return text;
}

size_t FreadWhole(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const size_t size = static_cast<size_t>(std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    char* block = static_cast<char*>(std::malloc(size + 1));
    if (!block || std::fread(block, 1, size, f) != size) std::abort();
    block[size] = 0;
    benchmark::DoNotOptimize(block);
    std::fclose(f);
    std::free(block);
    return size;
}

long StatusKilobytes(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, keyLength) == 0) kb = std::atol(line + keyLength);
    std::fclose(f);
    return kb;
}

// In the fresh process: loads the file once and prints how far the resident peak rose above the
// resident size before the load, in bytes.
int MeasurePeak(const char* path) {
    const long before = StatusKilobytes("VmRSS:");
    vesk::ByteBlock text;
    bool encoded = false;
    if (!vesk::ReadScenarioFile(path, text, encoded)) return 1;
    const long peak = StatusKilobytes("VmHWM:");
    benchmark::DoNotOptimize(text.data());
    if (before < 0 || peak < 0) return 1;
    std::printf("%ld\n", (peak - before) * 1024);
    return 0;
}

// The peak growth of one load in a fresh process of this program, or -1.
double PeakGrowthInFreshProcess(const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl("/proc/self/exe", "bench_scenario_load", "--peak", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string out;
    char buf[64];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return -1;
    return std::atof(out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return MeasurePeak(argv[2]);
    char folder[] = "/tmp/vesk-bench-scenario-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/big.zns";
    const std::string scenario = MillionLineScenario();
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(scenario.data(), 1, scenario.size(), f) != scenario.size()) return 1;
        std::fclose(f);
    }
    vesk::bench::CompareRatio(
        "scenario_50mb_load_vs_fread", 1.5,
        [&] {
            vesk::ByteBlock text;
            bool encoded = false;
            if (!vesk::ReadScenarioFile(path.c_str(), text, encoded)) std::abort();
            benchmark::DoNotOptimize(text.data());
        },
        [&] { benchmark::DoNotOptimize(FreadWhole(path)); }, 7, 0.2);

    // The text as loaded: CR LF lines arrive as LF.
    vesk::ByteBlock text;
    bool encoded = false;
    if (!vesk::ReadScenarioFile(path.c_str(), text, encoded)) return 1;
    const double textBytes = static_cast<double>(text.size());
    text = {};
    std::vector<double> ratios;
    for (int i = 0; i < 5; ++i) {
        const double growth = PeakGrowthInFreshProcess(path);
        if (growth < 0) {
            std::fprintf(stderr, "the measuring process failed\n");
            return 1;
        }
        ratios.push_back(growth / textBytes);
    }
    vesk::bench::PrintRatioLine("scenario_50mb_peak_vs_text", vesk::bench::MinAndMedian(ratios), 1.3);
    std::remove(path.c_str());
    rmdir(folder);
    return 0;
}
