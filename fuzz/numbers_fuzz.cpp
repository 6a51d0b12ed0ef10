// Any text typed into a number box: ParseFixed4 and ParseReal agree on what is a number and
// on its value, and report a range error instead of overflowing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "errors.h"
#include "numbers.h"

namespace {

[[noreturn]] void Fault(const std::string& text, const char* what) {
    std::fprintf(stderr, "'%s': %s\n", text.c_str(), what);
    std::abort();
}

bool IsRangeError(const relief::TConversionError& error) {
    return std::strstr(error.what(), "is out of range") != nullptr;
}

// The largest count of ten-thousandths, as an extended real.
constexpr long double kLargestCount = 9223372036854775807.0L;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the separator, among them a multi-byte one.
    static const char* const kSeparators[] = {".", ",", "\xD9\xAB", "'"};
    const std::string separator = kSeparators[data[0] % 4];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::optional<std::int64_t> count;
    bool fixedOutOfRange = false;
    try {
        count = relief::ParseFixed4(text, separator).count;
    } catch (const relief::TConversionError& error) {
        fixedOutOfRange = IsRangeError(error);
    }
    std::optional<long double> real;
    bool realOutOfRange = false;
    try {
        real = relief::ParseReal(text, separator).ToLongDouble();
    } catch (const relief::TConversionError& error) {
        realOutOfRange = IsRangeError(error);
    }

    // Both read the same syntax: a text is a number for both or for neither.
    const bool fixedIsNumber = count || fixedOutOfRange;
    const bool realIsNumber = real || realOutOfRange;
    if (fixedIsNumber != realIsNumber)
        Fault(text, "one conversion reads a number, the other does not");
    if (realOutOfRange && !fixedOutOfRange)
        Fault(text, "beyond every extended real, yet four decimals hold it");
    if (!real)
        return 0;
    if (!std::isfinite(*real))
        Fault(text, "ParseReal gave a value that is not finite");

    // The real is the C library's reading of the same text with a full stop (this process
    // keeps the "C" locale).
    std::string written = text;
    if (const std::size_t at = written.find(separator); at != std::string::npos) {
        written.replace(at, separator.size(), ".");
    }
    if (*real != std::strtold(written.c_str(), nullptr))
        Fault(text, "ParseReal differs from strtold");

    // The count is the real rounded to ten-thousandths; the real carries 64 bits, so allow
    // for its own rounding near a tie.
    const long double scaled = *real * 10000.0L;
    const long double slack = std::fabs(scaled) * 0x1p-62L + 0x1p-40L;
    if (count) {
        const long double gap = std::fabs(static_cast<long double>(*count) - scaled);
        if (gap > 0.5L + slack)
            Fault(text, "the count is not the real rounded to ten-thousandths");
    } else if (std::fabs(scaled) < kLargestCount * (1 - 0x1p-60L)) {
        Fault(text, "out of range for four decimals, yet well within them as a real");
    }
    return 0;
}
