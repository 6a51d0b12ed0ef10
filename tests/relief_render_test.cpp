/*
 * Checks the relief view from the settings to the drawn frame and its caption. Settings pass
 * through ReadReliefPlan and a view reading, which yields either usable view settings or a list of
 * problems; RenderRelief then draws a TReliefGrid, the picture reduced to blocks, with those
 * settings. Frames are judged by sampling pixels, mostly from straight above, where rows of the
 * frame follow rows of the picture. Several tests hold the view against the export's own
 * calculations, because both have to agree on rows, points and refusals.
 */
#include "relief_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "drawing_size.h"
#include "line_profiles.h"
#include "relief_grid.h"
#include "test_support.h"
#include "view_figures.h"
#include "view_settings.h"

namespace relief {
namespace {

/// A white picture with a black square in its middle.
TPicture8 SquarePicture(int side, int square) {
    TPicture8 picture(side, side);
    // For side 32 and square 12 the square starts at 10 and covers pixels 10 to 21, leaving a
    // border of 10 on every side.
    const int start = (side - square) / 2;
    for (int y = start; y < start + square; ++y) {
        for (int x = start; x < start + square; ++x)
            picture.At(x, y) = {0, 0, 0};
    }
    return picture;
}

// For settings that a test expects to be good: a problem fails the test with its message, and the
// defaults returned then let the test run on without reading an empty optional.
TViewSettings Converted(const TReliefSettings& settings, int pictureWidth, int pictureHeight) {
    const TViewReading reading =
        ReadViewSettings(ReadReliefPlan(settings, pictureWidth, pictureHeight));
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(reading.problems.empty()) << reading.problems.front().message;
    return reading.settings.value_or(TViewSettings{});
}

/// The boxes a reading marks, in the order it names them.
std::vector<TSettingField> MarkedBoxes(const TViewReading& reading) {
    std::vector<TSettingField> boxes;
    for (const TViewProblem& problem : reading.problems)
        boxes.push_back(problem.field);
    return boxes;
}

// The sum of the three colour channels, from 0 for black to 765 for white. Pixels are stored row
// by row with red in bits 16 to 23, and the index is widened before multiplying so that it cannot
// overflow an int.
int Brightness(const TReliefFrame& frame, int x, int y) {
    const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
    return static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
}

bool IsProfileInk(const TReliefFrame& frame, int x, int y) {
    const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
    // Profile ink is recognised as clearly red with little green and blue, so greys of the relief
    // fail the test whatever their brightness.
    return (pixel >> 16 & 0xFF) > 100 && (pixel >> 8 & 0xFF) < 70 && (pixel & 0xFF) < 70;
}

/// The rows of the middle column where runs of profile ink start, top to bottom.
std::vector<int> InkRowsDownTheMiddle(const TReliefFrame& frame) {
    // Only a change from no ink to ink is recorded, so a line several pixels thick counts once:
    // ink in rows 10, 11 and 20 gives 10 and 20.
    std::vector<int> rows;
    bool inInk = false;
    for (int y = 0; y < frame.height; ++y) {
        const bool ink = IsProfileInk(frame, frame.width / 2, y);
        if (ink && !inInk)
            rows.push_back(y);
        inInk = ink;
    }
    return rows;
}

// Looking straight down hides no part of the relief behind another, so a fixed pixel can stand for
// a known place in the picture.
constexpr TViewAngles kFromAbove{.azimuth = 0, .elevation = 90};

TEST(ReliefGridTest, BlocksKeepTheCellsWithinTheBudgetAndHoldMeansAndMinimums) {
    // Rows of grey levels (sum = 3 x level); block 2 over 5 x 3 leaves narrower last blocks.
    const TPicture8 picture =
        test::GreyPicture({{0, 10, 20, 30, 40}, {50, 60, 70, 80, 90}, {100, 110, 120, 130, 140}});
    // Single pixels would need 15 cells against a budget of 6. Blocks of 2 round up to 3 columns
    // and 2 rows, exactly 6 cells.
    const TReliefGrid grid(picture, 6);
    ASSERT_TRUE(grid.Complete());
    EXPECT_EQ(grid.Block(), 2);
    EXPECT_EQ(grid.Columns(), 3);
    EXPECT_EQ(grid.Rows(), 2);
    // Sums add three channels, so a grey level counts three times: the levels 0, 10, 50 and 60
    // give 3 x 120 / 4 = 90.
    EXPECT_EQ(grid.MeanSum(0, 0), 3 * (0 + 10 + 50 + 60) / 4);
    EXPECT_EQ(grid.MinSum(1, 0), 3 * 20);
    EXPECT_EQ(grid.MeanSum(2, 1), 3 * 140);  // a block of one pixel
    EXPECT_EQ(grid.MeanSum(2, 0), 3 * (40 + 90) / 2);
    // The second argument is a row of the picture, not of blocks: picture row 1 within block
    // column 1 holds 70 and 80, so the mean sum is 225.
    EXPECT_EQ(grid.RowSum(1, 1), 3 * (70 + 80) / 2);
    EXPECT_EQ(grid.DarkestSum(), 0);
    EXPECT_EQ(grid.LightestSum(), 3 * 140);

    struct TCase {
        int width, height;
        std::int64_t budget;
        int block;
    };
    // The block is the smallest that fits. For 4000 x 3000 and 250,000 cells, blocks of 6 give 667
    // x 500 = 333,500, too many, while blocks of 7 give 572 x 429 = 245,388.
    for (const TCase& row : {TCase{64, 48, kViewCellBudget, 1}, TCase{4000, 3000, 250'000, 7},
                             TCase{100'000, 1, 1000, 100}, TCase{3, 3, 1, 3}}) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const TReliefGrid sized(TPicture8(row.width, row.height), row.budget);
        EXPECT_EQ(sized.Block(), row.block);
        // The product is formed in 64 bits, so that a grid far over the budget is reported as such
        // and does not overflow.
        EXPECT_LE(std::int64_t{sized.Columns()} * sized.Rows(), row.budget);
    }
}

TEST(ReliefGridTest, StopsWhenAskedAndLeavesItselfIncomplete) {
    // The flag is set before the grid is built, so the stop does not depend on timing.
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(TReliefGrid(TPicture8(10, 10), kViewCellBudget, &stop).Complete());
    // An empty picture has nothing to read, and its grid still counts as complete.
    EXPECT_TRUE(TReliefGrid(TPicture8()).Complete());
}

struct TDirectionCase {
    const char* name;
    bool concave;
};

// Names the case in test lists, which would otherwise show its bytes.
void PrintTo(const TDirectionCase& row, std::ostream* out) {
    *out << row.name;
}

class ReliefDirectionTest : public testing::TestWithParam<TDirectionCase> {};

// The same picture is drawn in both directions and judged by two independent signs: whether the
// square's middle is lighter or darker than the paper, and on which side of the middle the darkest
// wall lies.
TEST_P(ReliefDirectionTest, ABlackSquareRisesWhenConvexAndSinksWhenConcave) {
    const TPicture8 picture = SquarePicture(32, 12);
    const TReliefGrid grid(picture);
    const TViewSettings settings = Converted({.maxDepth = "8",
                                              .matrixHeight = "32",
                                              .concave = GetParam().concave,
                                              .mode = TExportMode::emPixelPoints},
                                             picture.Width(), picture.Height());
    const TReliefFrame frame = RenderRelief(grid, settings, kFromAbove, 320, 320);

    // From above, higher ground is drawn lighter; the light falls from the picture's top, so
    // the wall in shade is the block's lower one or the pit's upper one. The square's middle
    // is the frame's.
    const int middle = Brightness(frame, 160, 160);
    // The square takes the middle 12 of 32 pixels of the height, so frame row 160 lies on it and
    // row 75 on the paper above it.
    const int paper = Brightness(frame, 160, 75);
    int shadedWall = 60;
    // Finds the darkest row of the middle column. The range covers both walls but stays away from
    // the frame's edges, and the strict comparison keeps the uppermost of equal rows.
    for (int y = 60; y < 260; ++y) {
        if (Brightness(frame, 160, y) < Brightness(frame, 160, shadedWall))
            shadedWall = y;
    }
    if (GetParam().concave) {
        EXPECT_LT(middle, paper);
        EXPECT_LT(shadedWall, 160);
    } else {
        EXPECT_GT(middle, paper);
        EXPECT_GT(shadedWall, 160);
    }
}

// The last argument makes the case name part of the test name, so a case can be picked by "convex"
// or "concave" instead of by a number.
INSTANTIATE_TEST_SUITE_P(Directions, ReliefDirectionTest,
                         testing::Values(TDirectionCase{"convex", false},
                                         TDirectionCase{"concave", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReliefRenderTest, ProfilesLieOneStepApartAndThinOutWhenCrowded) {
    const TPicture8 picture(40, 40);
    const TReliefGrid grid(picture);
    struct TCase {
        const char* step;
        std::int64_t profiles;
    };
    // Both ends of the height of 40 carry a profile, so a step of 10 gives 40 / 10 + 1 = 5, and a
    // step of 4 gives 11.
    for (const TCase& row : {TCase{"10", 5}, TCase{"5", 9}, TCase{"4", 11}}) {
        SCOPED_TRACE(row.step);
        const TViewSettings settings = Converted({.matrixHeight = "40", .lineStep = row.step},
                                                 picture.Width(), picture.Height());
        const TReliefFrame frame = RenderRelief(grid, settings, kFromAbove, 400, 400);
        EXPECT_EQ(frame.profiles, row.profiles);
        // A value of 1 means that no profile was left out, which the count of ink rows below
        // relies on.
        EXPECT_EQ(frame.profileEvery, 1);
        const std::vector<int> rows = InkRowsDownTheMiddle(frame);
        // The loop below compares neighbours, so a merged or missing line has to be caught here
        // first.
        ASSERT_EQ(static_cast<std::int64_t>(rows.size()), row.profiles);
        // Evenly spaced from the top edge (y = 0) down to the bottom one.
        for (std::size_t i = 2; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i] - rows[i - 1], rows[1] - rows[0], 1);
    }

    const TViewSettings crowded =
        Converted({.matrixHeight = "40", .lineStep = "0.1"}, picture.Width(), picture.Height());
    const TReliefFrame frame = RenderRelief(grid, crowded, kFromAbove, 200, 200);
    // 0.1 added up 400 times passes 40 by its rounding, as in the export.
    EXPECT_EQ(frame.profiles, 400);
    // A frame of 200 rows cannot show 400 profiles apart from each other, so only some are drawn,
    // while the count above still gives them all.
    EXPECT_GT(frame.profileEvery, 1);
    const std::vector<int> rows = InkRowsDownTheMiddle(frame);
    ASSERT_GE(rows.size(), 2u);
    // Starts at least 3 rows apart leave paper visible between the lines that are kept.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i] - rows[i - 1], 3);
}

// The view draws each profile along the row the export scans for it, ties included: the
// runs, spread back over the profiles, give the export's own row (-1 past the picture).
TEST(ReliefRenderTest, ProfileRowRunsGiveTheRowsTheExportScans) {
    struct TCase {
        const char* name;
        TReliefSettings settings;
    };
    // The cases put pressure on the choice of row. A step of 0.3 at scale 2 moves 0.15 of a row,
    // so six or seven profiles share one. A height of 40 at scale 0.5 reaches row 80 of a picture
    // that has 48.
    const TCase cases[] = {
        {"ties at scale 0.56 (21 / 0.56 is row 38)", {.scale = "0.56", .matrixHeight = "48"}},
        {"several profiles a row", {.scale = "2", .matrixHeight = "96", .lineStep = "0.3"}},
        {"rows past the picture", {.scale = "0.5", .matrixHeight = "40", .lineStep = "0.7"}},
        {"a negative scale", {.scale = "-1.2", .matrixHeight = "48", .lineStep = "0.3"}},
        {"true geometry", {.scale = "0.56", .matrixHeight = "26.88", .trueGeometry = true}},
        {"true geometry, a step finer than the scale",
         {.scale = "1.2", .matrixHeight = "57.6", .lineStep = "0.3", .trueGeometry = true}},
    };
    constexpr int kHeight = 48;
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        const TViewSettings settings = Converted(row.settings, 64, kHeight);
        std::vector<std::int64_t> expected;
        // All rows outside the picture become -1, so profiles past its edge fall into one run
        // instead of one for each row number.
        auto inside = [](std::int64_t scanned) {
            return scanned >= 0 && scanned < kHeight ? scanned : -1;
        };
        // Grid profiles are present for the true geometry, which counts them by index; without
        // them the rows have to come from the running sum below.
        if (settings.gridProfiles) {
            for (std::int64_t k = 0; k < settings.gridProfiles->Count(); ++k)
                expected.push_back(inside(settings.gridProfiles->Row(k)));
        } else {
            const double last = settings.matrixHeight.LargestDoubleNotAbove();
            // The step is added again and again, as the rounding collected on the way decides both
            // ties between rows and whether the last profile still fits. Computing k x step
            // instead could give other rows.
            for (double y = 0; y <= last; y += settings.lineStep)
                expected.push_back(inside(ProfileRow(y, settings.scale)));
        }
        ASSERT_FALSE(expected.empty());

        const std::vector<TProfileRowRun> runs = ProfileRowRuns(kHeight, settings);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().first, 0);
        // One run for each of the 48 rows and one for everything past the picture, however many
        // profiles there are.
        EXPECT_LE(runs.size(), std::size_t{kHeight + 1});
        std::vector<std::int64_t> spread;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // A run stores only its first profile, so it lasts until the next one begins, and the
            // last lasts to the final profile. Runs of row 0 from profile 0 and row 1 from profile
            // 4, with 7 profiles in all, spread to 0, 0, 0, 0, 1, 1, 1.
            const std::int64_t end = i + 1 < runs.size()
                                         ? runs[i + 1].first
                                         : static_cast<std::int64_t>(expected.size());
            spread.insert(spread.end(), static_cast<std::size_t>(end - runs[i].first), runs[i].row);
        }
        EXPECT_EQ(spread, expected);
    }
}

// A pixel gets a point when its channel sum is below the threshold, and the view must use the same
// strict comparison.
TEST(ReliefRenderTest, ThresholdPointsAreDrawnWhereTheExportWritesThem) {
    const TPicture8 picture = SquarePicture(32, 12);
    const TReliefGrid grid(picture);
    struct TCase {
        const char* threshold;
        bool squareInked;
        bool paperInked;
    };
    for (const TCase& row :
         {TCase{"750", true, false}, TCase{"0", false, false}, TCase{"766", true, true}}) {
        SCOPED_TRACE(row.threshold);
        const TViewSettings settings =
            Converted({.threshold = row.threshold, .mode = TExportMode::emThresholdPoints},
                      picture.Width(), picture.Height());
        const TReliefFrame frame = RenderRelief(grid, settings, kFromAbove, 320, 320);
        // Ink is near black; the paper under the points is near white.
        EXPECT_EQ(Brightness(frame, 160, 160) < 200, row.squareInked);
        // Row 75 lies on the paper above the square, so it tells a threshold that takes everything
        // from one that takes only the dark pixels.
        EXPECT_EQ(Brightness(frame, 160, 75) < 200, row.paperInked);
    }
}

// The default geometry's outputs run onto the white paper beyond the picture's right and
// bottom edges; the true geometry's keep to the picture, so a black picture is one flat plateau.
TEST(ReliefRenderTest, TheTrueGeometryKeepsTheReliefToThePicture) {
    // With every pixel equally dark, any slope in the frame can only come from what lies beyond
    // the picture's edge.
    TPicture8 black(12, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x)
            black.At(x, y) = {0, 0, 0};
    }
    const TReliefGrid grid(black);
    struct TCase {
        const char* name;
        bool trueGeometry;
        std::optional<TMeshTexts> mesh;
    };
    // The mesh texts choose the reading: none means the plain points view, a value means the mesh
    // view. A step of 5 does not divide 12, so the last case also tests an edge that the step does
    // not meet evenly.
    const TCase cases[] = {
        {"points", false, std::nullopt},
        {"points", true, std::nullopt},
        {"mesh", false, TMeshTexts{}},
        {"mesh", true, TMeshTexts{}},
        {"mesh of every 5th corner", true, TMeshTexts{.step = "5", .base = ""}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(std::string(row.name) + (row.trueGeometry ? ", true geometry" : ""));
        const TReliefSettings settings{.mode = TExportMode::emPixelPoints,
                                       .trueGeometry = row.trueGeometry};
        const TViewReading reading =
            row.mesh ? ReadMeshViewSettings(ReadReliefPlan(settings, 12, 12), *row.mesh)
                     : ReadViewSettings(ReadReliefPlan(settings, 12, 12));
        ASSERT_TRUE(reading.settings);
        const TReliefFrame frame = RenderRelief(grid, *reading.settings, kFromAbove, 200, 200);
        std::vector<std::uint32_t> shades(frame.pixels);
        std::sort(shades.begin(), shades.end());
        // std::unique drops only equal neighbours, which is why the shades are sorted first; what
        // remains is one entry for each different colour.
        shades.erase(std::unique(shades.begin(), shades.end()), shades.end());
        // The background and one shade of the plateau, or the slopes down to the paper too.
        EXPECT_EQ(shades.size() == 2, row.trueGeometry) << shades.size();
    }
}

TEST(ReliefRenderTest, EmptyPicturesAndSizesGiveBackgroundOrNothing) {
    const TViewSettings settings = Converted({.matrixHeight = "0"}, 0, 0);
    // A picture of 0 x 0 pixels still gives a full frame of 10 x 8 = 80 pixels, all of the
    // background colour.
    const TReliefFrame empty = RenderRelief(TReliefGrid(TPicture8()), settings, {}, 10, 8);
    EXPECT_EQ(empty.pixels.size(), 80u);
    EXPECT_EQ(std::count(empty.pixels.begin(), empty.pixels.end(), empty.pixels[0]), 80);
    // A frame without width holds no pixels at all, even though the picture is not empty.
    EXPECT_TRUE(RenderRelief(TReliefGrid(TPicture8(3, 3)), settings, {}, 0, 8).pixels.empty());
}

// Every case lists the boxes in the order in which the export would refuse them. Boxes the mode
// does not use may hold nonsense without being marked, such as the depth in the threshold scan.
TEST(ViewSettingsTest, MarksEachBoxTheExportOfTheModeWouldRefuse) {
    struct TCase {
        const char* name;
        TReliefSettings settings;
        std::vector<TSettingField> wrong;
        // Tells the program's own messages from conversion errors, and is compared for the first
        // problem only.
        bool programMessage = false;
    };
    const TExportMode lines = TExportMode::emLineProfiles;
    const TExportMode points = TExportMode::emPixelPoints;
    const TExportMode bw = TExportMode::emThresholdPoints;
    // Too many profiles marks two boxes because either one could be changed to mend it: 1e9 /
    // 0.0001 is 1e13 steps, which a larger step or a smaller height would reduce.
    const TCase cases[] = {
        {"defaults", {.matrixHeight = "48"}, {}},
        {"bad depth", {.maxDepth = "abc", .matrixHeight = "48"}, {TSettingField::sfMaxDepth}},
        {"zero scale in lines",
         {.scale = "0", .matrixHeight = "48"},
         {TSettingField::sfScale},
         true},
        {"zero scale in points", {.scale = "0", .mode = points}, {}},
        {"zero step", {.matrixHeight = "48", .lineStep = "0"}, {TSettingField::sfLineStep}, true},
        {"bound not a number", {.matrixHeight = "Edit4"}, {TSettingField::sfMatrixHeight}},
        {"too many profiles",
         {.matrixHeight = "1e9", .lineStep = "0.0001"},
         {TSettingField::sfLineStep, TSettingField::sfMatrixHeight}},
        {"threshold unused by lines", {.matrixHeight = "48", .threshold = "x", .mode = lines}, {}},
        {"threshold in points",
         {.threshold = "x", .mode = points},
         {TSettingField::sfThreshold},
         true},
        {"depth unused by bw", {.maxDepth = "x", .mode = bw}, {}},
        {"two boxes",
         {.maxDepth = "x", .scale = "y", .mode = points},
         {TSettingField::sfMaxDepth, TSettingField::sfScale}},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        const TViewReading reading = ReadViewSettings(ReadReliefPlan(row.settings, 64, 48));
        EXPECT_EQ(MarkedBoxes(reading), row.wrong);
        // A reading gives settings exactly when it marks nothing, so a caller may use either as
        // the test for success.
        EXPECT_EQ(reading.settings.has_value(), row.wrong.empty());
        if (!reading.problems.empty()) {
            EXPECT_EQ(reading.problems.front().programMessage, row.programMessage);
        }
    }
}

// Each box the view marks is one the export refuses, and the export's first refusal is the
// first problem, kept as the export throws it; what the export takes, the view takes.
TEST(ViewSettingsTest, MarksWhatTheExportOfEitherGeometryRefuses) {
    struct TCase {
        const char* name;
        TReliefSettings settings;
        std::vector<TSettingField> wrong;
    };
    const TExportMode points = TExportMode::emPixelPoints;
    const TExportMode bw = TExportMode::emThresholdPoints;
    // Three cases depend on their numbers. A height of -0.00001 becomes 0 at four decimals, so the
    // profile at 0 exists and needs the depth, while -1 gives none. A scale of 1e10 puts the far
    // corner of a picture 64 wide at 6.4e11, past exact coordinates. A height of 2e11 with step
    // 1e6 has only 200,001 profiles, so it passes the count and fails on the last coordinate.
    const TCase cases[] = {
        {"defaults", {.matrixHeight = "48", .trueGeometry = true}, {}},
        {"a matrix height of four decimals",
         {.matrixHeight = "1e20", .trueGeometry = true},
         {TSettingField::sfMatrixHeight}},
        {"a matrix height rounding to zero gives a profile, which needs the depth",
         {.maxDepth = "x", .matrixHeight = "-0.00001", .trueGeometry = true},
         {TSettingField::sfMaxDepth}},
        {"no profile needs no depth",
         {.maxDepth = "x", .matrixHeight = "-1", .trueGeometry = true},
         {}},
        {"zero step",
         {.matrixHeight = "48", .lineStep = "0", .trueGeometry = true},
         {TSettingField::sfLineStep}},
        {"too many profiles",
         {.matrixHeight = "1e9", .lineStep = "0.0001", .trueGeometry = true},
         {TSettingField::sfLineStep, TSettingField::sfMatrixHeight}},
        {"a picture beyond exact coordinates",
         {.scale = "1e10", .matrixHeight = "48", .trueGeometry = true},
         {TSettingField::sfScale}},
        {"a last profile beyond exact coordinates",
         {.matrixHeight = "2e11", .lineStep = "1e6", .trueGeometry = true},
         {TSettingField::sfMatrixHeight}},
        {"zero scale in points",
         {.scale = "0", .mode = points, .trueGeometry = true},
         {TSettingField::sfScale}},
        {"zero scale in bw",
         {.scale = "0", .mode = bw, .trueGeometry = true},
         {TSettingField::sfScale}},
        {"points beyond exact coordinates",
         {.scale = "-1e10", .mode = bw, .trueGeometry = true},
         {TSettingField::sfScale}},
        {"three boxes of points",
         {.maxDepth = "x", .scale = "0", .threshold = "y", .mode = points, .trueGeometry = true},
         {TSettingField::sfThreshold, TSettingField::sfMaxDepth, TSettingField::sfScale}},
        {"the default geometry's points take a zero scale", {.scale = "0", .mode = points}, {}},
        {"the default geometry's matrix height is no four-decimal number",
         {.matrixHeight = "1e20"},
         {TSettingField::sfLineStep, TSettingField::sfMatrixHeight}},
    };
    // The picture has no dark pixels, so an error that waits for the first point would not be
    // thrown here. The threshold cases below all use the true geometry, which refuses the scale
    // before any point.
    const TPicture8 picture(64, 48);
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        const TViewReading reading = ReadViewSettings(ReadReliefPlan(row.settings, 64, 48));
        EXPECT_EQ(MarkedBoxes(reading), row.wrong);
        EXPECT_EQ(reading.settings.has_value(), row.wrong.empty());

        // Turns the outcome of an action into text: the prefix keeps the exception type, and an
        // empty string means that nothing was thrown.
        auto what = [](const std::function<void()>& action) -> std::string {
            try {
                action();
            } catch (const TProgramMessage& message) {
                return std::string("message: ") + message.what();
            } catch (const TConversionError& error) {
                return std::string("conversion: ") + error.what();
            }
            return "";
        };
        // Measuring works from the same plan and throws the export's first refusal, without a
        // drawing having to be written.
        const std::string exported = what([&] {
            MeasureDrawing(ReadReliefPlan(row.settings, 64, 48), picture, 64, 48,
                           TTemplateCopySize{});
        });
        if (reading.problems.empty()) {
            EXPECT_EQ(exported, "");
        } else {
            // Rethrowing the stored error compares its type as well as its words with what the
            // export threw.
            EXPECT_EQ(what([&] { std::rethrow_exception(reading.problems.front().error); }),
                      exported);
        }
    }
}

TEST(ViewFiguresTest, SaysWhatTheMatrixSpansAndWhatTheExportWrites) {
    const TReliefGrid face(test::GreyPicture({{0, 255}, {128, 255}}));
    // The frame is filled in by hand, as the caption takes only profile counts from it and nothing
    // has to be drawn.
    TReliefFrame frame;
    frame.profiles = 3;
    frame.lastProfile = 2;
    const TViewSettings convex = Converted({.matrixHeight = "2"}, 2, 2);
    // Black is 50 high at the default depth and white is 0; two pixels at scale 1 span 2 mm.
    EXPECT_EQ(ReliefFigures(face, convex, frame, ","),
              "матрица 2 x 2 мм, высоты 0 … 50 мм\nпрофилей 3");
    // From here on only every fourth profile counts as drawn, which the caption has to add in
    // brackets. The total of 3 stays the same.
    frame.profileEvery = 4;
    const TViewSettings concave = Converted({.maxDepth = "2,5",
                                             .scale = "0,5",
                                             .matrixHeight = "2",
                                             .concave = true,
                                             .decimalSeparator = ","},
                                            2, 2);
    // Two pixels at scale 0.5 span 1 mm, while the height of 2 comes from the matrix height box.
    // Concave relief turns the heights negative, so the range ends at 0 instead of starting there.
    EXPECT_EQ(ReliefFigures(face, concave, frame, ","),
              "матрица 1 x 2 мм, высоты -2,5 … 0 мм\nпрофилей 3 (показан каждый 4-й)");
    const TViewSettings flat = Converted({.mode = TExportMode::emThresholdPoints}, 2, 2);
    // Threshold points have neither heights nor profiles, so both are left out although the frame
    // still holds profile counts.
    EXPECT_EQ(ReliefFigures(face, flat, frame, ","), "матрица 2 x 2 мм, точки плоские");

    // The flag says whether the numbers are exact; if not, each is given as an upper limit. Sizes
    // use powers of 1000: 79,186 bytes are 79.2 thousand, and 4,573,719,156 bytes are 4.6 billion,
    // a value that also needs more than 32 bits.
    EXPECT_EQ(ExportFigures(TExportMode::emLineProfiles, 1203, 79186, true, ","),
              "экспорт: 1203 LINE, 79,2 КБ");
    EXPECT_EQ(ExportFigures(TExportMode::emPixelPoints, 12, 4573719156, false, "."),
              "экспорт: не более 12 POINT, не более 4.6 ГБ");
}

// In the true geometry the line says where the drawing lies, as its header will: the extents
// the export counts, or, for a mesh, the picture's corners and the heights of its own pixels.
TEST(ViewFiguresTest, InTheTrueGeometrySaysWhereTheDrawingLies) {
    const TReliefGrid face(test::GreyPicture({{0, 255}, {128, 255}}));
    TReliefFrame frame;
    frame.profiles = 3;
    const TViewSettings lines = Converted(
        {.scale = "0,5", .matrixHeight = "1", .trueGeometry = true, .decimalSeparator = ","}, 2, 2);
    TDrawingBox box;
    // The box takes x and y in ten-thousandths and the height in plain units: -5000 is shown as
    // -0.5 and 25000 as 2.5, but 12.5 stays 12.5.
    box.Add(-5000, 0, 12.5);
    box.Add(10000, 25000, 50);
    EXPECT_EQ(ReliefFigures(face, lines, frame, ",", &box),
              "габариты от (-0,5; 0) до (1; 2,5) мм, высоты 12,5 … 50 мм\nпрофилей 3");
    // Until the export has counted them: the profiles' corners, the pixels' heights.
    EXPECT_EQ(ReliefFigures(face, lines, frame, ",", nullptr),
              "габариты от (0; 0) до (1; 1) мм, высоты 0 … 50 мм\nпрофилей 3");
    const TDrawingBox none;
    // A box to which nothing was added differs from a null one: the counting is done and the
    // drawing turned out to be empty.
    EXPECT_EQ(ReliefFigures(face, lines, frame, ",", &none), "габариты: чертёж пуст\nпрофилей 3");
    const TViewSettings flat =
        Converted({.mode = TExportMode::emThresholdPoints, .trueGeometry = true}, 2, 2);
    // The extents come from the counted box here too, but its heights are left out because the
    // points are flat.
    EXPECT_EQ(ReliefFigures(face, flat, frame, ".", &box),
              "габариты от (-0.5; 0) до (1; 2.5) мм, точки плоские");

    // No white paper beyond the picture: the lightest grey is as high as the mesh goes.
    const TReliefGrid grey(test::GreyPicture({{0, 128}, {128, 128}}));
    const TViewReading mesh = ReadMeshViewSettings(
        ReadReliefPlan({.scale = "-2", .trueGeometry = true}, 2, 2), TMeshTexts{});
    ASSERT_TRUE(mesh.settings);
    // The box passed in does not show for a mesh. Two pixels at scale -2 run from -4 to 0, and
    // level 128 is 50 x (255 - 128) / 255 = 24.9 high, which is the lower end because the picture
    // has no white pixel.
    EXPECT_EQ(ReliefFigures(grey, *mesh.settings, frame, ".", &box),
              "габариты от (-4; -4) до (0; 0) мм, высоты 24.9 … 50 мм");
}

}  // namespace
}  // namespace relief
