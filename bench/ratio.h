// Benchmarks report a ratio against a baseline measured in the same run. The machine is shared,
// so each repetition times the baseline and the measured work right after each other and keeps
// their ratio; the line gives the smallest and the median of those ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vesk::bench {

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds per call of work: the best of a few batches that each last at least minSeconds.
inline double SecondsPerCall(const std::function<void()>& work, double minSeconds) {
    double best = 0;
    for (int batch = 0; batch < 3; ++batch) {
        long calls = 0;
        const double start = Now();
        double elapsed = 0;
        do {
            work();
            ++calls;
            elapsed = Now() - start;
        } while (elapsed < minSeconds);
        const double perCall = elapsed / static_cast<double>(calls);
        if (batch == 0 || perCall < best) best = perCall;
    }
    return best;
}

struct RatioFigures {
    double min = 0, median = 0;
};

// The line every figure prints, and only it begins with "bench ".
inline void PrintRatioLine(const std::string& name, const RatioFigures& r, double goal) {
    std::printf("bench %s ratio %.3f %.3f goal %g\n", name.c_str(), r.min, r.median, goal);  // the goal as written
    std::fflush(stdout);
}

inline RatioFigures MinAndMedian(std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    RatioFigures r;
    if (ratios.empty()) return r;
    r.min = ratios.front();
    r.median = ratios[ratios.size() / 2];
    return r;
}

// measured / baseline over repetitions, each timed as above; prints the figure's line.
inline RatioFigures CompareRatio(const std::string& name, double goal, const std::function<void()>& measured,
                                 const std::function<void()>& baseline, int repetitions = 7, double minSeconds = 0.01) {
    measured();
    baseline();  // warm both up: first touches of memory and caches
    std::vector<double> ratios;
    for (int i = 0; i < repetitions; ++i) {
        const double base = SecondsPerCall(baseline, minSeconds);
        const double work = SecondsPerCall(measured, minSeconds);
        ratios.push_back(base > 0 ? work / base : 0);
        if (std::getenv("VESK_BENCH_TIMES"))
            std::fprintf(stderr, "  %s: %.1f us / %.1f us\n", name.c_str(), work * 1e6, base * 1e6);
    }
    const RatioFigures r = MinAndMedian(ratios);
    PrintRatioLine(name, r, goal);
    return r;
}

}  // namespace vesk::bench
