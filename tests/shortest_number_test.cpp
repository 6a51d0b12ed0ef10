// The shortest text of a real: pinned texts, and the same bytes as the standard library's
// shortest fixed form over many doubles, where this platform's library has one.
#include "shortest_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "errors.h"
#include "heights.h"

namespace relief {
namespace {

TEST(FormatShortestTest, PinnedTexts) {
    const std::pair<double, std::string> cases[] = {
        {15.0, "15"},
        {0.5, "0.5"},
        {37.25, "37.25"},
        {-37.25, "-37.25"},
        {0.0, "0"},
        {-0.0, "-0"},  // a concave white: the sign reads back
        {0.1, "0.1"},
        {0.3, "0.3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {2.0 / 3, "0.6666666666666666"},  // nearest of the shortest, not the longer rounding
        {24.901960784313726, "24.901960784313726"},  // 50 x 381 / 765
        {1e-7, "0.0000001"},
        {1e20, "100000000000000000000"},
        {1e23, "99999999999999991611392"},  // the double's own digits: no shorter text is as near
        {9007199254740993.0, "9007199254740992"},
        {std::ldexp(1.0, 60), "1152921504606846976"},
        {5e-324 * 3, "0." + std::string(322, '0') + "15"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatShortest(value), text);
    }
    EXPECT_EQ(FormatShortest(std::numeric_limits<double>::max()),
              "17976931348623157081452742373170435679807056752584499659891747680315726078002853876"
              "05895586327668781715404589535143824642343213268894641827684675467035375169860499105"
              "76551282076245490090389328944075868508455133942304583236903222948165808559332123348"
              "274797826204144723168738177180919299881250404026184124858368");
}

TEST(FormatShortestTest, RefusesValuesThatAreNotFinite) {
    for (const double value :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(FormatShortest(value), TConversionError);
    }
}

TEST(FormatTenThousandthsTest, IsTheShortestTextOfTheNearestDouble) {
    std::mt19937_64 random(25);
    std::vector<std::int64_t> counts = {0,
                                        1,
                                        -1,
                                        9999,
                                        -9999,
                                        10000,
                                        125000,
                                        -5600,
                                        999999999999999,
                                        -999999999999999,
                                        123456789012345};
    for (int i = 0; i < 200000; ++i) {
        // Counts of every length, not just the long ones a uniform draw would give.
        const std::int64_t digits = static_cast<std::int64_t>(random() % 15) + 1;
        std::int64_t limit = 1;
        for (std::int64_t d = 0; d < digits; ++d)
            limit *= 10;
        const auto magnitude =
            static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(limit));
        counts.push_back(random() % 2 ? magnitude : -magnitude);
    }
    for (const std::int64_t count : counts) {
        ASSERT_EQ(FormatTenThousandths(count), FormatShortest(static_cast<double>(count) / 10000.0))
            << count;
    }
    EXPECT_EQ(FormatTenThousandths(125000), "12.5");
    EXPECT_EQ(FormatTenThousandths(-5600), "-0.56");
    EXPECT_EQ(FormatTenThousandths(30000), "3");
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
/// The standard library's shortest fixed text, which reads back as the value.
std::string Reference(double value) {
    char text[2048];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

void ExpectSameAsReference(double value) {
    const std::string text = FormatShortest(value);
    ASSERT_EQ(text, Reference(value)) << std::hexfloat << value;
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back, std::chars_format::fixed);
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
}

TEST(FormatShortestTest, SameBytesAsTheStandardLibrary) {
    std::mt19937_64 random(2025);
    // Any bit pattern: every exponent, subnormals included.
    for (int i = 0; i < 30000; ++i) {
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            ExpectSameAsReference(value);
    }
    // What drawings hold: coordinates on a ten-thousandth grid and heights of every colour sum.
    for (int i = 0; i < 100000; ++i) {
        const auto count =
            static_cast<std::int64_t>(random() % 20'000'000'000'000'000) - 10'000'000'000'000'000;
        ExpectSameAsReference(static_cast<double>(count) / 10000.0);
        const TFixed4 depth{static_cast<std::int64_t>(random() % 100'000'000)};
        ExpectSameAsReference(
            PixelHeight(static_cast<int>(random() % 766), depth, random() % 2 ? 1 : -1));
    }
    // Where the rounding interval is lopsided or meets a power of ten.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double power = std::ldexp(1.0, exponent);
        for (const double value : {power, std::nextafter(power, 0.0),
                                   std::nextafter(power, std::numeric_limits<double>::max())})
            ExpectSameAsReference(value);
    }
    for (int exponent = -323; exponent <= 308; ++exponent) {
        const double power = std::pow(10.0, exponent);
        for (const double value : {power, std::nextafter(power, 0.0),
                                   std::nextafter(power, std::numeric_limits<double>::max())})
            ExpectSameAsReference(value);
    }
}
#endif

}  // namespace
}  // namespace relief
