#include "sample_reduction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace relief {
namespace {

TEST(SampleReductionTest, EverySampleGoesToTheNearestEightBitOne) {
    for (int sample = 0; sample <= 65535; ++sample) {
        SCOPED_TRACE(sample);
        ASSERT_EQ(EightBitSample(static_cast<std::uint16_t>(sample)),
                  std::lround(sample * 255.0 / 65535.0));
    }
    // Either side of the halfway points, where truncation or a shift would go wrong.
    const struct {
        std::uint16_t sample;
        int reduced;
    } cases[] = {{0, 0},        {128, 0},      {129, 1},     {257, 1},     {385, 1},    {386, 2},
                 {0x7fff, 127}, {0x8000, 128}, {65406, 254}, {65407, 255}, {65535, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(EightBitSample(c.sample), c.reduced) << c.sample;
}

TEST(SampleReductionTest, AlphaIsReducedBeforeTheColourIsLaidOverWhite) {
    const struct {
        std::uint16_t grey, alpha;
        int shown;
    } cases[] = {
        {0, 0, 255},          // transparent: the paper
        {0, 65535, 0},        // opaque
        {0x1234, 65535, 18},  // opaque: the colour reduced
        {0, 32896, 127},      // alpha 128: half of white, rounded
        {0, 128, 255},        // alpha rounds to 0
        {0, 129, 254},        // alpha rounds to 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grey << " alpha " << c.alpha);
        const TRgb shown = OverWhite16(c.grey, c.grey, c.grey, c.alpha);
        EXPECT_EQ(shown.r, c.shown);
        EXPECT_EQ(shown.b, c.shown);
    }
}

}  // namespace
}  // namespace relief
