// What knowing a drawing's size before writing it costs: MeasureDrawing on the benchmark's
// photo-like picture, for each mode, and for a line step fine enough to give hundreds of
// gigabytes (the scan then visits each row a hundred times).
#include <benchmark/benchmark.h>

#include "drawing_size.h"
#include "synthetic_picture.h"

namespace relief::bench {
namespace {

const TPicture8& Picture() {
    static const TPicture8 picture = MakePhotoLikePicture(4000, 3000);
    return picture;
}

void MeasureMode(benchmark::State& state, TExportMode mode, const char* step) {
    TReliefSettings settings;
    settings.mode = mode;
    settings.lineStep = step;
    settings.matrixHeight = "3000";
    settings.threshold = "750";  // bw counts the darker pixels one by one
    const TPicture8& picture = Picture();
    const TReliefPlan plan = ReadReliefPlan(settings, picture.Width(), picture.Height());
    std::int64_t bytes = 0;
    for (auto _ : state) {
        bytes = MeasureDrawing(plan, picture, picture.Width(), picture.Height(), 0).bytes;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["GB"] = static_cast<double>(bytes) / 1e9;
}

void BM_MeasureLines(benchmark::State& state) {
    MeasureMode(state, TExportMode::emLineProfiles, "1");
}
void BM_MeasureLinesStep001(benchmark::State& state) {
    MeasureMode(state, TExportMode::emLineProfiles, "0.01");
}
void BM_MeasurePoints(benchmark::State& state) {
    MeasureMode(state, TExportMode::emPixelPoints, "1");
}
void BM_MeasureBw(benchmark::State& state) {
    MeasureMode(state, TExportMode::emThresholdPoints, "1");
}
BENCHMARK(BM_MeasureLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureLinesStep001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasurePoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureBw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace relief::bench
