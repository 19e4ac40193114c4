// Benchmarks report a ratio against a baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vesk::bench {

// Keeps each benchmark's real time per iteration for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    // measured / baseline, or a negative number when either is missing.
    double Ratio(const std::string& measured, const std::string& baseline) const {
        auto m = seconds_.find(measured);
        auto b = seconds_.find(baseline);
        if (m == seconds_.end() || b == seconds_.end() || b->second <= 0) return -1;
        return m->second / b->second;
    }

private:
    std::map<std::string, double> seconds_;
};

// Runs the registered benchmarks and returns the reporter that holds their times.
inline void RunWithRatio(int argc, char** argv, RatioReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

}  // namespace vesk::bench
