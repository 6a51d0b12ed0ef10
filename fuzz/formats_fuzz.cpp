// Any double written to the drawing and any extended real shown in the window, against the
// C library's correctly rounded "%.14E" rewritten to each notation; the shortest text of the
// true geometry against the C++ library's.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dxf_real.h"
#include "errors.h"
#include "numbers.h"
#include "shortest_number.h"

namespace {

[[noreturn]] void Fault(const std::string& got, const std::string& wanted) {
    std::fprintf(stderr, "wrote '%s', expected '%s'\n", got.c_str(), wanted.c_str());
    std::abort();
}

/// 15 significant digits of |value| and its decimal exponent: value = d.dddd x 10^exponent.
void Digits(long double value, std::string& digits, int& exponent) {
    char text[64];
    std::snprintf(text, sizeof text, "%.14LE", std::fabs(value));
    digits = std::string(1, text[0]) + std::string(text + 2, 14);
    exponent = std::atoi(text + 17);
}

/// " d.ddddddddddddddE+dddd": sign or blank, 15 digits, a four-digit signed exponent.
std::string ReferenceDxfReal(double value) {
    std::string digits;
    int exponent = 0;
    Digits(value, digits, exponent);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return std::string(std::signbit(value) ? "-" : " ") + digits[0] + "." + digits.substr(1) + tail;
}

/// Plain notation from 0.0001 to below 1E15, scientific beyond; trailing zeros dropped.
std::string ReferenceGeneral(long double value, const std::string& separator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    std::string digits;
    int exponent = 0;
    Digits(value, digits, exponent);
    digits.erase(digits.find_last_not_of('0') + 1);
    const std::string sign = value < 0 ? "-" : "";
    const int e = exponent + 1;  // value = 0.digits x 10^e
    if (e < -3 || e > 15) {
        const std::string rest = digits.size() > 1 ? separator + digits.substr(1) : "";
        return sign + digits[0] + rest + "E" + std::to_string(e - 1);
    }
    if (e <= 0)
        return sign + "0" + separator + std::string(static_cast<std::size_t>(-e), '0') + digits;
    const std::size_t whole = static_cast<std::size_t>(e);
    if (digits.size() <= whole)
        return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + separator + digits.substr(whole);
}

/// An extended real from 10 bytes, with the integer bit the format demands so that every
/// pattern is a value the processor itself would produce.
long double ExtendedFrom(const std::uint8_t* bytes) {
    std::uint64_t mantissa = 0;
    std::memcpy(&mantissa, bytes, 8);
    const unsigned exponentAndSign = bytes[8] | bytes[9] << 8;
    const unsigned exponent = exponentAndSign & 0x7FFF;
    mantissa =
        exponent == 0 ? mantissa & ~(std::uint64_t{1} << 63) : mantissa | std::uint64_t{1} << 63;
    long double value = 0;
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &mantissa, 8);
    raw[8] = static_cast<unsigned char>(exponentAndSign);
    raw[9] = static_cast<unsigned char>(exponentAndSign >> 8);
    std::memcpy(&value, raw, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 8) {
        double value = 0;
        std::memcpy(&value, data, 8);
        if (std::isfinite(value)) {
            const std::string got = relief::FormatDxfReal(value);
            const std::string wanted = ReferenceDxfReal(value);
            if (got != wanted)
                Fault(got, wanted);
            char text[2048];
            const auto end =
                std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
            const std::string shortest = relief::FormatShortest(value);
            if (shortest != std::string(text, end))
                Fault(shortest, std::string(text, end));
        } else {
            try {
                Fault(relief::FormatDxfReal(value), "a refusal of a value that is not finite");
            } catch (const relief::TConversionError&) {
            }
        }
    }
    if (size >= 19) {
        const long double value = ExtendedFrom(data + 8);
        const std::string separator = data[18] % 2 ? "," : ".";
        const std::string got = relief::FormatGeneral(value, separator);
        const std::string wanted = ReferenceGeneral(value, separator);
        if (got != wanted)
            Fault(got, wanted);
    }
    return 0;
}
