// sondar-compare-bench: what comparing two loaded logs costs beyond their loads.
//
//   sondar-compare-bench [--runs N] A B
//
// Loads both logs (timed, for reference), then N times (default 5) takes the
// whole-log scope of each side and builds the comparison of functions, tables
// and error types. Prints every run, the fastest and the median with the bound
// (0.5 s) and PASS or FAIL. Exits 0 when the median is within the bound, 1
// when not, 2 on an error.

#include "analysis/LogComparison.h"
#include "load/LoadLog.h"
#include "model/CompareScope.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sondar;

namespace {

constexpr double kBoundSeconds = 0.5;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        std::fputs("usage: sondar-compare-bench [--runs N] A B\n", stderr);
        return 2;
    }
    std::unique_ptr<CLogModel> models[2];
    for (int side = 0; side < 2; ++side) {
        const auto start = Clock::now();
        LoadOutcome outcome = LoadLog(files[std::size_t(side)], LoadOptions{});
        if (outcome.result != LoadResult::Loaded) {
            std::fprintf(stderr, "%s: %s\n", files[std::size_t(side)].c_str(),
                         outcome.error.c_str());
            return 2;
        }
        models[side] = std::move(outcome.model);
        std::printf("load %s: %.3f s, %zu entries\n", files[std::size_t(side)].c_str(),
                    Since(start), models[side]->m_entries.size());
    }
    std::vector<double> seconds;
    std::size_t rows = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        ComparisonScope a;
        ComparisonScope b;
        std::string error;
        if (!ScopeOf(*models[0], {}, a, error) || !ScopeOf(*models[1], {}, b, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        const CLogComparison comparison(a, b);
        seconds.push_back(Since(start));
        rows =
            comparison.m_functions.size() + comparison.m_tables.size() + comparison.m_errors.size();
        std::printf("run %d: %.4f s, %zu functions, %zu tables, %zu error types\n", run + 1,
                    seconds.back(), comparison.m_functions.size(), comparison.m_tables.size(),
                    comparison.m_errors.size());
    }
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const bool pass = median < kBoundSeconds;
    std::printf("compare (%zu rows): fastest %.4f s, median %.4f s   bound %.1f s   %s\n", rows,
                sorted.front(), median, kBoundSeconds, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
