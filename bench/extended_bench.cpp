#include "extended_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "line_profiles.h"
#include "measure.h"

namespace relief::bench {
namespace {

/// The rows of every position at the scale, as the line scan asks for them.
template <typename TReal>
void ChooseRows(const std::vector<double>& positions, TFixed4 scale) {
    std::int64_t total = 0;
    for (const double y : positions)
        total += ProfileRow<TReal>(y, scale);
    benchmark::DoNotOptimize(total);
}

}  // namespace

void TimeProfileRows(int repeat) {
    // Positions as a scan at step 0.3 reaches them, at scale 0.56: y / scale has no short
    // binary form, so every division and rounding does its whole work.
    constexpr int kRows = 1000000;
    std::vector<double> positions;
    positions.reserve(kRows);
    for (double y = 0; positions.size() < kRows; y += 0.3)
        positions.push_back(y);
    const TFixed4 scale{5600};

    const TTimed software{[&] { ChooseRows<TSoftExtended>(positions, scale); }};
    std::printf("%-14s %9s %10s %10s %9s %9s %7s\n", "extended", "rows", "software s", "x87 s",
                "ns/row", "x87 ns", "ratio");
#ifdef RELIEFDXF_HAS_X87
    const TTimed x87{[&] { ChooseRows<long double>(positions, scale); }};
    const TMeasurement measured = MeasurePairs(repeat, software, x87, false);
    std::printf("%-14s %9d %10.4f %10.4f %9.1f %9.1f %7.2f\n", "profile row", kRows,
                measured.seconds, measured.baselineSeconds, measured.seconds / kRows * 1e9,
                measured.baselineSeconds / kRows * 1e9, measured.ratio);
#else
    const TMeasurement measured = MeasurePairs(repeat, software, software, false);
    std::printf("%-14s %9d %10.4f %10s %9.1f %9s %7s\n", "profile row", kRows, measured.seconds,
                "-", measured.seconds / kRows * 1e9, "-", "-");
#endif
    std::fflush(stdout);
}

}  // namespace relief::bench
