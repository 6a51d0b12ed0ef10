/*
 * Checks the two exports that write points, one for each pixel or one for each pixel darker than a
 * threshold. Scan plans the export from the settings, runs ExportPoints into a string and returns
 * the drawing, which EntitiesOf turns back into points to compare. The scan covers rows 0 to
 * height and columns 0 to width, both ends included, and positions beyond the picture read as
 * white. The size is passed apart from the picture because the two may differ.
 */
#include "point_scans.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "heights.h"
#include "test_support.h"

namespace relief {
namespace {

using test::EntitiesOf;
using test::Point;
using test::TEntity;
using test::TStringSink;

std::string Scan(const TPicture8& picture, const TReliefSettings& settings, int width, int height) {
    TStringSink sink;
    const TReliefPlan plan = test::PlanOf(settings, picture);
    TDxfWriter writer(sink, picture.Height(), plan.scale);
    ExportPoints(writer, plan, picture, width, height);
    writer.WriteTrailer();
    writer.Flush();
    return sink.text;
}

std::string Scan(const TPicture8& picture, const TReliefSettings& settings) {
    return Scan(picture, settings, picture.Width(), picture.Height());
}

TReliefSettings Mode(TExportMode mode, const char* threshold = "750") {
    TReliefSettings settings;
    settings.mode = mode;
    settings.threshold = threshold;
    return settings;
}

TEST(PixelPointsTest, OnePointPerPixelWithTheExtraRowAndColumn) {
    // One black pixel gives 2 x 2 points: black stands at 50 under the default settings, the white
    // around it at 0.
    const std::vector<TEntity> expected = {Point(0, 1, 50), Point(1, 1, 0), Point(0, 0, 0),
                                           Point(1, 0, 0)};
    EXPECT_EQ(EntitiesOf(Scan(test::GreyPicture({{0}}), Mode(TExportMode::emPixelPoints)), ""),
              expected);
}

TEST(PixelPointsTest, ConcaveWhiteIsNegativeZero) {
    TReliefSettings settings = Mode(TExportMode::emPixelPoints);
    settings.concave = true;
    const std::string drawing = Scan(test::GreyPicture({{255}}), settings);
    // Z is checked in the text because -0 and 0 compare equal as numbers. The second check makes
    // sure that no point, the white ones outside the picture included, has lost the sign.
    EXPECT_NE(drawing.find(" 30\r\n-0.00000000000000E+0000\r\n"), std::string::npos);
    EXPECT_EQ(drawing.find(" 30\r\n 0.00000000000000E+0000\r\n"), std::string::npos);
}

TEST(PixelPointsTest, RowsAreScaledLikeColumns) {
    TReliefSettings settings = Mode(TExportMode::emPixelPoints);
    settings.scale = "0.5";
    // Y = H - scale x row, so the cloud keeps the picture's proportions.
    const std::vector<TEntity> expected = {Point(0, 2, 50),    Point(0.5, 2, 0), Point(0, 1.5, 0),
                                           Point(0.5, 1.5, 0), Point(0, 1, 0),   Point(0.5, 1, 0)};
    EXPECT_EQ(EntitiesOf(Scan(test::GreyPicture({{0}, {255}}), settings), ""), expected);
}

TEST(ThresholdPointsTest, FlatPointForEachSumBelowTheThreshold) {
    // Sums 747 (249 x 3), 750 and 765 in one row; the extra row and column are white.
    TPicture8 picture(3, 1);
    picture.At(0, 0) = {249, 249, 249};
    picture.At(1, 0) = {250, 250, 250};
    picture.At(2, 0) = {255, 255, 255};
    TPicture8 sum749(1, 1);
    sum749.At(0, 0) = {250, 250, 249};
    struct TCase {
        const TPicture8* picture;
        const char* threshold;
        std::vector<TEntity> points;
    };
    // The comparison is strict: 750 keeps the sums 747 and 749 but not 750. White sums to 765, so
    // 765 still leaves it out and 766 takes in the whole 4 x 2 scan, extra row and column
    // included. The height is 0 even for the darker pixels.
    const TCase cases[] = {
        {&picture, "750", {Point(0, 1, 0)}},
        {&sum749, "750", {Point(0, 1, 0)}},
        {&picture, "750.5", {Point(0, 1, 0)}},  // rounds to 750, ties to even
        {&picture, "751", {Point(0, 1, 0), Point(1, 1, 0)}},
        {&picture, "765", {Point(0, 1, 0), Point(1, 1, 0)}},
        {&picture, "0", {}},
        {&picture, "-5", {}},
        {&picture,
         "766",
         {Point(0, 1, 0), Point(1, 1, 0), Point(2, 1, 0), Point(3, 1, 0), Point(0, 0, 0),
          Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.threshold);
        EXPECT_EQ(
            EntitiesOf(Scan(*c.picture, Mode(TExportMode::emThresholdPoints, c.threshold)), ""),
            c.points);
    }
}

TEST(ThresholdPointsTest, ThresholdThatDoesNotConvertIsTheProgramsMessage) {
    // The message is compared letter for letter, so its spelling is part of what the test fixes;
    // the export mode must make no difference.
    for (const TExportMode mode : {TExportMode::emPixelPoints, TExportMode::emThresholdPoints}) {
        try {
            test::PlanOf(Mode(mode, "abc"), TPicture8()).threshold.Get();
            ADD_FAILURE() << "converted";
        } catch (const TProgramMessage& message) {
            EXPECT_STREQ(message.what(), "не правильно введена граница чуствительности!");
        }
    }
}

TEST(PointScansTest, BoundsComeFromTheRememberedSize) {
    // After a failed load the picture is empty but the remembered size stays: every
    // position reads white.
    TStringSink sink;
    // TFixed4 counts ten-thousandths, so 10000 is a scale of 1.
    TDxfWriter writer(sink, 0, TFixed4{10000});
    ExportPoints(writer, test::PlanOf(Mode(TExportMode::emPixelPoints), TPicture8()), TPicture8(),
                 2, 1);
    writer.Flush();
    // A remembered size of 2 x 1 gives 3 columns by 2 rows.
    EXPECT_EQ(writer.EntityCount(), 3 * 2);
}

TEST(PointScansTest, RememberedSizeBoundsTheRowsAndColumnsRead) {
    // Greys 0, 51 / 102, 153 stand at heights 50, 40 / 30, 20; beyond the picture is white.
    // Y counts down from the picture's own height, 2.
    const TPicture8 picture = test::GreyPicture({{0, 51}, {102, 153}});
    struct TCase {
        int width;
        int height;
        std::vector<TEntity> points;
    };
    // Grey 51 stands at 50 x (1 - 3 x 51 / 765) = 40. A size of 0 x 0 still reads one pixel, and a
    // height of 3 reaches row 3, whose Y is 2 - 3 = -1.
    const TCase cases[] = {
        {0, 0, {Point(0, 2, 50)}},
        {1, 0, {Point(0, 2, 50), Point(1, 2, 40)}},
        {0, 1, {Point(0, 2, 50), Point(0, 1, 30)}},
        {3,
         1,
         {Point(0, 2, 50), Point(1, 2, 40), Point(2, 2, 0), Point(3, 2, 0), Point(0, 1, 30),
          Point(1, 1, 20), Point(2, 1, 0), Point(3, 1, 0)}},
        {1,
         3,
         {Point(0, 2, 50), Point(1, 2, 40), Point(0, 1, 30), Point(1, 1, 20), Point(0, 0, 0),
          Point(1, 0, 0), Point(0, -1, 0), Point(1, -1, 0)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(
            EntitiesOf(Scan(picture, Mode(TExportMode::emPixelPoints), c.width, c.height), ""),
            c.points);
    }
}

TEST(PixelPointsTest, AnyWidthGivesTheSameBytesAsPointByPoint) {
    // Records are laid out a mebibyte at a time: several narrow rows to a run, a wide row over
    // several runs. Widths around those limits must give the bytes of writing each point alone.
    const int run = (1 << 20) / static_cast<int>(dxf_records::kPointSize);
    // A row holds width + 1 points, so `run - 1` fills a run exactly, `run` spills one point into
    // the next, and `2 * run + 5` spreads a row over three. At `run / 2 - 1` two rows share a run.
    for (const int width : {1, run / 2 - 1, run / 2, run - 2, run - 1, run, 2 * run + 5}) {
        SCOPED_TRACE(width);
        TPicture8 picture(width, 2);
        for (int x = 0; x < width; ++x) {
            // The sums change from column to column, so a point dropped, doubled or moved shows in
            // the heights.
            picture.At(x, 0) = {static_cast<std::uint8_t>(x % 256), 7, 0};
            picture.At(x, 1) = {0, static_cast<std::uint8_t>(x * 7 % 256), 200};
        }
        TReliefSettings settings = Mode(TExportMode::emPixelPoints);
        settings.scale = "0.37";
        settings.concave = true;

        TStringSink expected;
        TDxfWriter oneByOne(expected, picture.Height(), TFixed4{3700});
        const TFixed4 depth = ParseFixed4(settings.maxDepth, ".");
        for (int row = 0; row <= picture.Height(); ++row) {
            for (int column = 0; column <= width; ++column) {
                // The reference goes through WritePoint alone; -1 is the sign of a concave relief,
                // matching the setting above.
                oneByOne.WritePoint(
                    column, ScaledCoordinate(oneByOne.Scale(), row),
                    PixelHeight(ColorSum(PixelColor(picture, column, row)), depth, -1));
            }
        }
        oneByOne.WriteTrailer();
        oneByOne.Flush();
        // EXPECT_EQ would print both drawings on a failure, and these run to megabytes.
        EXPECT_TRUE(Scan(picture, settings) == expected.text);
    }
}

}  // namespace
}  // namespace relief
