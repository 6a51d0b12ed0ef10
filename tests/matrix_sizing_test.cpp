/*
 * Checks the two conversions between a scale and a matrix side for a given picture side in pixels.
 * The side uses the scale rounded to four decimals, while the scale is given to fifteen digits, so
 * they are not exact inverses: 100 over 300 gives 0.333333333333333, which leads back to 99.99.
 */
#include "matrix_sizing.h"

#include <gtest/gtest.h>

#include "errors.h"

namespace relief {
namespace {

TEST(MatrixSideTest, PictureSideTimesTheFourDecimalScale) {
    struct TCase {
        int pixels;
        const char* scale;
        const char* separator;
        std::optional<std::string> side;
    };
    // "0,33335" becomes 0,3334, and three times that is 1,0002. A scale written with another
    // separator than the one given does not convert and yields no side, whereas a picture side of
    // zero still yields "0".
    const TCase cases[] = {
        {640, "2", ".", "1280"},
        {480, "2", ".", "960"},
        {300, "0.333333333333333", ".", "99.99"},  // the scale is read back as 0.3333
        {300, "0,5", ",", "150"},
        {3, "0,33335", ",", "1,0002"},
        {0, "1", ".", "0"},
        {640, "abc", ".", std::nullopt},
        {640, "0,5", ".", std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(MatrixSide(c.pixels, c.scale, c.separator), c.side);
    }
}

TEST(ScaleForMatrixSideTest, SideDividedByPictureSide) {
    EXPECT_EQ(ScaleForMatrixSide("100", 300, "."), "0.333333333333333");
    EXPECT_EQ(ScaleForMatrixSide("1280", 640, "."), "2");
    EXPECT_EQ(ScaleForMatrixSide("1,5", 3, ","), "0,5");
    EXPECT_EQ(ScaleForMatrixSide("-64", 64, "."), "-1");
}

TEST(ScaleForMatrixSideTest, NoPictureOrNoNumberIsTheSizeMessage) {
    struct TCase {
        const char* side;
        int pixels;
        bool cause;  // the side did not convert: the message says why, naming its box
    };
    const TCase cases[] = {
        {"100", 0, false}, {"abc", 300, true}, {"1.5", 0, false}, {"", 10, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.side);
        // This call leaves the box at its default; the next one names it, and the cause must
        // report that same box.
        EXPECT_THROW(ScaleForMatrixSide(c.side, c.pixels, "."), TProgramMessage);
        try {
            ScaleForMatrixSide(c.side, c.pixels, ".", TSettingField::sfMatrixHeight);
            ADD_FAILURE() << "converted";
        } catch (const TProgramMessage& message) {
            EXPECT_STREQ(message.what(), "не правильно введен размер!");
            // ASSERT rather than EXPECT: it leaves the test on a mismatch, so a missing cause is
            // not dereferenced below.
            ASSERT_EQ(message.Cause() != nullptr, c.cause);
            if (c.cause) {
                EXPECT_EQ(message.Cause()->Fault().field, TSettingField::sfMatrixHeight);
                EXPECT_EQ(message.Cause()->Fault().text, c.side);
            }
        }
    }
}

}  // namespace
}  // namespace relief
