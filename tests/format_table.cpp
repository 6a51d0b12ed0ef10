// Prints FormatDxfReal and FormatGeneral of a fixed series of doubles, one line each, so that
// the outputs of two builds (the x86-64 one and the WebAssembly one, whose C++ library formats
// reals through the C library instead) can be compared byte for byte.
//
//   format_table [COUNT]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "dxf_real.h"
#include "numbers.h"

namespace {

std::uint64_t Next(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

void Print(double value) {
    std::string dxf;
    try {
        dxf = relief::FormatDxfReal(value);
    } catch (const std::exception&) {
        dxf = "refused";
    }
    std::printf("%s|%s|%s\n", dxf.c_str(), relief::FormatGeneral(value, ".").c_str(),
                relief::FormatGeneral(value, ",").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    std::uint64_t state = 24;
    for (long i = 0; i < count; ++i) {
        const std::uint64_t bits = Next(state);
        double value;
        switch (i % 4) {
            case 0:  // any double, every exponent
                std::memcpy(&value, &bits, sizeof value);
                break;
            case 1:  // drawing-sized values: a picture's coordinates and heights
                value =
                    static_cast<double>(static_cast<std::int64_t>(bits % 2000000001) - 1000000000) /
                    10000.0;
                break;
            case 2:  // a 15-digit mantissa with a 5 after it: ties and near-ties of the rounding
                value = (static_cast<double>(bits % 900000000000000 + 100000000000000) + 0.5) *
                        std::pow(10.0, static_cast<int>(bits >> 56) % 40 - 20);
                break;
            default:  // products of a fixed-four scale and a pixel count, as the matrix sizes are
                value =
                    static_cast<double>(bits % 100000) / 10000.0 * static_cast<double>(bits >> 48);
                break;
        }
        Print(value);
    }
    return 0;
}
