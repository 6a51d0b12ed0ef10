#include "dxf_real.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "errors.h"

namespace relief {

void FormatDxfReal(double value, char (&out)[kDxfRealWidth]) {
    if (!std::isfinite(value)) {
        throw TConversionError("a coordinate is not a finite number and cannot be written");
    }
    // Both give "d.ddddddddddddddde+dd" (exponent of two or three digits), rounded to nearest
    // with ties to even on the exact binary value; a C++ library without floating to_chars
    // (WebAssembly's) has a C library whose printf rounds exactly.
    char scientific[32];
#if defined(__cpp_lib_to_chars)
    char* const end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                    std::chars_format::scientific, 14)
                          .ptr;
#else
    char* const end =
        scientific + std::snprintf(scientific, sizeof scientific, "%.14e", std::fabs(value));
#endif
    const char* exponent = std::find(scientific, end, 'e') + 1;

    out[0] = std::signbit(value) ? '-' : ' ';
    std::memcpy(out + 1, scientific, 16);  // first digit, point, 14 digits
    out[17] = 'E';
    out[18] = *exponent++;
    const int exponentDigits = static_cast<int>(end - exponent);
    std::memset(out + 19, '0', static_cast<std::size_t>(4 - exponentDigits));
    std::memcpy(out + 23 - exponentDigits, exponent, static_cast<std::size_t>(exponentDigits));
}

std::string FormatDxfReal(double value) {
    char text[kDxfRealWidth];
    FormatDxfReal(value, text);
    return std::string(text, kDxfRealWidth);
}

}  // namespace relief
