/*
 * Measures two costs of the relief view and prints a table for each: reducing the picture to a
 * grid, set against one plain pass over its pixels, and drawing a frame from that grid, set
 * against a fixed time budget. Each measured time is the median of repeated runs, and results pass
 * through DoNotOptimize so that the compiler cannot drop the work.
 */
#include "render_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "relief_grid.h"
#include "relief_render.h"
#include "view_settings.h"

namespace relief::bench {
namespace {

// The view follows a change of the settings within this time.
constexpr double kFrameBudgetSeconds = 0.1;

// Sorts the times and takes the middle one, or the mean of the middle two: five runs give
// seconds[2], four give the mean of seconds[1] and seconds[2]. One slow run thus moves the result
// little. `repeat` must be at least 1, since an empty list has no middle.
double MedianSeconds(int repeat, const std::function<void()>& task) {
    std::vector<double> seconds;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        task();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const std::size_t middle = seconds.size() / 2;
    return seconds.size() % 2 ? seconds[middle] : (seconds[middle - 1] + seconds[middle]) / 2;
}

/// The least any reduction does: read every pixel once and add up its colour sum.
long long SumEveryPixel(const TPicture8& picture) {
    long long total = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        const TRgb* row = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x)
            total += ColorSum(row[x]);
    }
    return total;
}

}  // namespace

void TimeRendering(const TPicture8& picture, int repeat) {
    const double gridSeconds = MedianSeconds(repeat, [&] {
        const TReliefGrid grid(picture);
        benchmark::DoNotOptimize(grid.DarkestSum());
    });
    const double passSeconds =
        MedianSeconds(repeat, [&] { benchmark::DoNotOptimize(SumEveryPixel(picture)); });
    // Built once more, outside the timing, because the grids made above end with their runs and
    // the frames below need one.
    const TReliefGrid grid(picture);
    std::printf("%-14s %12s %9s %11s %7s\n", "render", "cells", "time s", "baseline s", "ratio");
    std::printf(
        "%-14s %5d x %4d %9.3f %11.3f %7.2f   (blocks of %d x %d pixels; baseline: one "
        "pass over the pixels)\n",
        "grid", grid.Columns(), grid.Rows(), gridSeconds, passSeconds, gridSeconds / passSeconds,
        grid.Block(), grid.Block());

    struct TModeCase {
        const char* name;
        TExportMode mode;
    };
    struct TSize {
        int width;
        int height;
    };
    std::printf("%-14s %12s %9s %11s %7s\n", "frame", "pixels", "time s", "budget s", "ratio");
    for (const TSize size : {TSize{800, 600}, TSize{1200, 900}}) {
        for (const TModeCase& mode : {TModeCase{"lines", TExportMode::emLineProfiles},
                                      TModeCase{"points", TExportMode::emPixelPoints},
                                      TModeCase{"bw", TExportMode::emThresholdPoints}}) {
            // Profiles one pixel apart down to the picture's height, as the window sets them.
            const TReliefSettings settings{.matrixHeight = std::to_string(picture.Height()),
                                           .mode = mode.mode};
            const TViewReading reading =
                ReadViewSettings(ReadReliefPlan(settings, picture.Width(), picture.Height()));
            // Kept from frame to frame, as the window keeps them.
            TRenderBuffers buffers;
            // Grid and settings are ready by now, so the time is that of drawing alone. A ratio up
            // to 1 keeps to the budget: 0.05 s gives 0.50.
            const double seconds = MedianSeconds(repeat, [&] {
                const TReliefFrame frame = RenderRelief(grid, *reading.settings, TViewAngles{},
                                                        size.width, size.height, &buffers);
                benchmark::DoNotOptimize(frame.pixels.data());
            });
            std::printf("%-14s %5d x %4d %9.3f %11.3f %7.2f\n", mode.name, size.width, size.height,
                        seconds, kFrameBudgetSeconds, seconds / kFrameBudgetSeconds);
        }
    }
    std::fflush(stdout);
}

}  // namespace relief::bench
