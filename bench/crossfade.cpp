// One cross-fade frame (640 x 480, three channels, 16.16 ratio) against a plain memcpy of the
// same 640 x 480 x 3 bytes. The last line gives the ratio measured in this run (target: at most 3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/present/pixelwork.h"
#include "platform/graphics.h"

namespace {

TBitmap Pattern(int seed) {
    TBitmap b(640, 480);
    for (int y = 0; y < 480; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int i = 0; i < 640 * 3; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 3 + seed);
    }
    return b;
}

void CrossFadeFrame(benchmark::State& state) {
    const TBitmap from = Pattern(1), to = Pattern(99);
    TBitmap out(640, 480);
    uint32_t a = 0;
    for (auto _ : state) {
        vesk::present::CrossFadeFrame(from, to, out, a);
        a = (a + 65) & 0xFFFF;
        benchmark::DoNotOptimize(out.Bits());
        benchmark::ClobberMemory();
    }
}

void MemcpyOfTheSameBytes(benchmark::State& state) {
    const std::vector<uint8_t> from(640 * 480 * 3, 7);
    std::vector<uint8_t> out(from.size());
    for (auto _ : state) {
        std::memcpy(out.data(), from.data(), from.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(CrossFadeFrame);
BENCHMARK(MemcpyOfTheSameBytes);

}  // namespace

int main(int argc, char** argv) {
    vesk::bench::RatioReporter reporter;
    vesk::bench::RunWithRatio(argc, argv, reporter);
    double ratio = reporter.Ratio("CrossFadeFrame", "MemcpyOfTheSameBytes");
    if (ratio > 0) std::printf("cross-fade frame / memcpy of 640x480x3 bytes = %.2f\n", ratio);
    benchmark::Shutdown();
    return 0;
}
