// The drawing's real format against the C library's %.14E with the exponent widened to four
// digits, on the values an export writes: heights, scaled columns and flipped rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dxf_real.h"

namespace relief::bench {
namespace {

std::vector<double> ExportLikeValues() {
    std::vector<double> values;
    for (int sum = 0; sum <= 765; ++sum)
        values.push_back(50.0 * (765 - sum) / 765);
    for (int column = 0; column <= 4000; column += 3)
        values.push_back(column * 3700 / 10000.0);
    for (int row = 0; row <= 3000; row += 3)
        values.push_back(3000 - row * 0.5);
    return values;
}

/// "%.14E" gives "1.25000000000000E+01"; the drawing wants a sign column and four exponent
/// digits.
void SnprintfDxfReal(double value, char (&out)[kDxfRealWidth]) {
    char text[32];
    std::snprintf(text, sizeof text, "%.14E", value);
    const char* digits = text[0] == '-' ? text + 1 : text;
    out[0] = text[0] == '-' ? '-' : ' ';
    std::memcpy(out + 1, digits, 17);  // digit, point, 14 digits, E
    const int exponent = std::atoi(digits + 17);
    std::snprintf(text, sizeof text, "%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::memcpy(out + 18, text, 5);
}

void BM_FormatDxfReal(benchmark::State& state) {
    const std::vector<double> values = ExportLikeValues();
    char out[kDxfRealWidth];
    std::size_t i = 0;
    for (auto _ : state) {
        FormatDxfReal(values[i], out);
        benchmark::DoNotOptimize(out);
        if (++i == values.size())
            i = 0;
    }
}
BENCHMARK(BM_FormatDxfReal);

void BM_SnprintfDxfReal(benchmark::State& state) {
    const std::vector<double> values = ExportLikeValues();
    char out[kDxfRealWidth];
    std::size_t i = 0;
    for (auto _ : state) {
        SnprintfDxfReal(values[i], out);
        benchmark::DoNotOptimize(out);
        if (++i == values.size())
            i = 0;
    }
}
BENCHMARK(BM_SnprintfDxfReal);

}  // namespace
}  // namespace relief::bench
