#pragma once
// Prints Google Benchmark's usual table and keeps each benchmark's real time
// per iteration, so that a benchmark can print its ratio against a baseline
// measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            const std::string name = r.benchmark_name();
            if (r.run_type == Run::RT_Iteration) times_[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
        }
    }

    // Prints "label: measured/baseline" when both ran.
    void PrintRatio(const char* label, const std::string& measured, const std::string& baseline) const {
        auto m = times_.find(measured), b = times_.find(baseline);
        if (m != times_.end() && b != times_.end()) std::printf("%s: %.3f\n", label, m->second / b->second);
    }

private:
    std::map<std::string, double> times_;
};

// The main of a ratio benchmark.
inline int RunRatioBenchmarks(int argc, char** argv, const char* label, const std::string& measured,
                              const std::string& baseline) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio(label, measured, baseline);
    benchmark::Shutdown();
    return 0;
}
