/*
 * Checks two height formulas against tables of worked results. PixelHeight falls linearly from the
 * full depth at sum 0 to zero at sum 765 and takes its sign from an argument, while PreviewHeight
 * yields zero or negative heights rounded to hundredths. The tests share only constants, so their
 * order doesn't matter.
 */
#include "heights.h"

#include <gtest/gtest.h>

#include <cmath>

namespace relief {
namespace {

// TFixed4 counts ten-thousandths, so 500000 is a depth of 50.
constexpr TFixed4 kDepth50{500000};

struct THeightCase {
    int sum;
    TFixed4 depth;
    int sign;
    double height;
    bool negativeZero;
};

TEST(PixelHeightTest, BlackIsFullDepthWhiteIsZero) {
    const THeightCase cases[] = {
        {0, kDepth50, 1, 50, false},
        {0, kDepth50, -1, -50, false},
        {765, kDepth50, 1, 0, false},
        {765, kDepth50, -1, 0, true},  // a concave white is -0.0
        {383, kDepth50, 1, 50.0 * 382 / 765, false},
        {0, TFixed4{0}, 1, 0, false},
        {300, TFixed4{0}, -1, 0, true},
        {765, TFixed4{0}, -1, 0, true},
        {0, TFixed4{3333}, 1, 0.3333, false},
    };
    for (const THeightCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << c.sum << " sign " << c.sign);
        const double height = PixelHeight(c.sum, c.depth, c.sign);
        EXPECT_DOUBLE_EQ(height, c.height);
        // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign bit needs its own check.
        EXPECT_EQ(std::signbit(height), c.negativeZero || c.height < 0);
    }
}

TEST(PixelHeightTest, EqualSumsGiveBitIdenticalHeights) {
    for (int sum = 0; sum <= 765; ++sum) {
        EXPECT_EQ(PixelHeight(sum, TFixed4{123457}, 1), PixelHeight(sum, TFixed4{123457}, 1));
    }
    // The height is the correctly rounded quotient, not an approximation.
    EXPECT_EQ(PixelHeight(1, kDepth50, 1), 50.0 * 764 / 765);
}

TEST(PreviewHeightTest, RoundedToHundredthsWithItsOwnFormulas) {
    struct TCase {
        int sum;
        bool convex;
        double shown;
    };
    // Convex scales with the sum, concave with 765 - sum: at 383, -50 * 383 / 765 = -25.0327 and
    // -50 * 382 / 765 = -24.9673.
    const TCase cases[] = {
        {765, true, -50}, {765, false, 0},     {0, true, 0},
        {0, false, -50},  {383, true, -25.03}, {383, false, -24.97},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << c.sum << (c.convex ? " convex" : " concave"));
        EXPECT_DOUBLE_EQ(PreviewHeight(c.sum, kDepth50, c.convex), c.shown);
    }
    // The text must match exactly, whereas EXPECT_DOUBLE_EQ tolerates a few units in the last
    // place.
    EXPECT_EQ(FormatGeneral(PreviewHeight(383, kDepth50, true), "."), "-25.03");
    EXPECT_EQ(FormatGeneral(PreviewHeight(765, kDepth50, false), "."), "0");
}

}  // namespace
}  // namespace relief
