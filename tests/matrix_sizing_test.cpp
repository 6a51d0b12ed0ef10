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
    const std::pair<const char*, int> cases[] = {{"100", 0}, {"abc", 300}, {"1.5", 0}, {"", 10}};
    for (const auto& [side, pixels] : cases) {
        SCOPED_TRACE(side);
        try {
            ScaleForMatrixSide(side, pixels, ".");
            ADD_FAILURE() << "converted";
        } catch (const TProgramMessage& message) {
            EXPECT_STREQ(message.what(), "не правильно введен размер!");
        }
    }
}

}  // namespace
}  // namespace relief
