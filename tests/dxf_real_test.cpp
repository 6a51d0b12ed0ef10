/*
 * Pins the text FormatDxfReal gives a double: a sign column, 15 significant digits and a signed
 * four-digit exponent, 23 characters in all, with an exception for values that are not finite.
 */
#include "dxf_real.h"

#include <gtest/gtest.h>

#include <limits>

#include "errors.h"

namespace relief {
namespace {

TEST(FormatDxfRealTest, TwentyThreeCharactersCorrectlyRounded) {
    // The sign column holds a space or a minus, and negative zero keeps its minus. The two exact
    // ties show that the even digit wins in both directions: ...005 lies between final digits 0
    // and 1 and goes down to 0, ...015 lies between 1 and 2 and goes up to 2.
    const std::pair<double, const char*> cases[] = {
        {12.5, " 1.25000000000000E+0001"},
        {-0.0025, "-2.50000000000000E-0003"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, "-0.00000000000000E+0000"},
        {1.0, " 1.00000000000000E+0000"},
        {0.1, " 1.00000000000000E-0001"},
        {1.0 / 3, " 3.33333333333333E-0001"},
        {9.999999999999995, " 9.99999999999999E+0000"},  // the double lies below the tie
        {99999999999999.95, " 1.00000000000000E+0014"},  // rounding carries into the exponent
        {1.000000000000005, " 1.00000000000001E+0000"},
        {1000000000000005.0, " 1.00000000000000E+0015"},  // an exact tie goes to even
        {1000000000000015.0, " 1.00000000000002E+0015"},
        {1234567.0, " 1.23456700000000E+0006"},
        {-50.0, "-5.00000000000000E+0001"},
        {1e100, " 1.00000000000000E+0100"},
        {1e-300, " 1.00000000000000E-0300"},
        {std::numeric_limits<double>::max(), " 1.79769313486232E+0308"},
        {-std::numeric_limits<double>::min(), "-2.22507385850720E-0308"},
        {std::numeric_limits<double>::denorm_min(), " 4.94065645841247E-0324"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatDxfReal(value), text);
    }
}

TEST(FormatDxfRealTest, RefusesValuesThatAreNotFinite) {
    // Infinities and NaN have no digits for the fixed layout, so a throw is expected instead of
    // some text.
    const double values[] = {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        EXPECT_THROW(FormatDxfReal(value), TConversionError);
    }
}

}  // namespace
}  // namespace relief
