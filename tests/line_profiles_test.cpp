/*
 * Runs the line scan on tiny grey pictures and compares the LINE entities it writes, then tests
 * the checks on the step and on the profile count directly. The helpers turn text settings into a
 * plan, scan the picture and parse the drawing text back into entities. In the expected values
 * black lies at Z 50, white at 0 and grey in proportion between them. Profiles alternate in
 * direction and a profile starts at the column where the one before it ended, so its expected
 * lines depend on its predecessor.
 */
#include "line_profiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "errors.h"
#include "test_support.h"

namespace relief {
namespace {

using test::EntitiesOf;
using test::Line;
using test::TEntity;
using test::TStringSink;

// Takes the numbers as text, so a test can pass one that does not convert, such as "abc", or one
// beyond every double, such as "1e4000". The depth is not set here: the Z of 50 expected for black
// rests on its default.
TReliefSettings Settings(const char* matrixHeight, const char* step = "1",
                         const char* scale = "1") {
    TReliefSettings settings;
    settings.matrixHeight = matrixHeight;
    settings.lineStep = step;
    settings.scale = scale;
    return settings;
}

/// The scan's whole output: template and trailer are the frame's, checked elsewhere.
std::string Scan(const TPicture8& picture, const TReliefSettings& settings) {
    return test::ScanProfiles(picture, settings).text;
}

// Parses the written text back, so comparisons cover the numbers as they stand in the drawing and
// the order of the lines.
std::vector<TEntity> Profiles(const TPicture8& picture, const TReliefSettings& settings) {
    return EntitiesOf(Scan(picture, settings), "");
}

// One row of two pixels: row 0 holds the only black, and rows past it read as white.
const TPicture8 kBlackWhite = test::GreyPicture({{0, 255}});

/// The matrix height as the plan reads it.
TPlanned<TReal64> Bound(const char* matrixHeight) {
    // A height that does not convert is carried inside the planned value instead of being thrown
    // here, which is what lets the "abc" cases below reach the functions under test.
    return test::PlanOf(Settings(matrixHeight), kBlackWhite).matrixHeight;
}

TEST(LineProfilesTest, StaircaseOfTheTwoPixelExample) {
    // The Y written is the picture's row count less y, so with one row y = 0 is drawn at 1 and y =
    // 1 at 0. Level runs and vertical drops are separate lines: black to column 1, a drop from 50
    // to 0 there, then white to 2.
    const std::vector<TEntity> expected = {
        Line(0, 1, 50, 1, 1, 50),
        Line(1, 1, 50, 1, 1, 0),
        Line(1, 1, 0, 2, 1, 0),
        // y = 1 reads row 1, outside the picture: white, leftwards, clamped at 0.
        Line(2, 0, 0, 0, 0, 0),
    };
    EXPECT_EQ(Profiles(kBlackWhite, Settings("1")), expected);
}

TEST(LineProfilesTest, WhichProfilesAreWritten) {
    struct TCase {
        const char* name;
        TReliefSettings settings;
        std::size_t entities;
    };
    // The sums list the lines of successive profiles. The rightward pass over black and white
    // takes 3. The leftward pass takes 5: white from 2 to 0, a rise, black to -1, a drop, and
    // white clamped back to 0. A row past the picture takes one. With bound 1.5 and step 0.5, y =
    // 0, 0.5, 1 and 1.5 read rows 0, 0, 1 and 2, hence 3 + 5 + 1 + 1.
    const TCase cases[] = {
        {"one profile: 0.1 as an extended lies below y = 0.1", Settings("0.1", "0.1"), 3},
        {"a negative bound writes nothing", Settings("-1"), 0},
        {"a negative step counts as its size", Settings("1", "-1"), 4},
        // Rows 0, 0, 1, 2, 2: the second profile runs back over black and breaks twice.
        {"a profile exactly at the bound", Settings("2", "0.5"), 3 + 5 + 1 + 1 + 1},
        {"half steps", Settings("1.5", "0.5"), 3 + 5 + 1 + 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Profiles(kBlackWhite, c.settings).size(), c.entities);
    }
}

TEST(LineProfilesTest, EmptyPictureGivesOneMoveProfilesOfWhite) {
    // With no rows the Y written is 0 - y, and with no columns the end column stays 0, so both
    // profiles are still written, as lines of zero length.
    const std::vector<TEntity> expected = {Line(0, 0, 0, 0, 0, 0), Line(0, -1, 0, 0, -1, 0)};
    EXPECT_EQ(Profiles(TPicture8(), Settings("1")), expected);
}

TEST(LineProfilesTest, ColumnCarriesOverAndDirectionsAlternate) {
    // The rows are alike, so differences between the profiles come from direction and starting
    // column alone. Bound 2 gives three profiles of 3, 5 and 3 lines.
    const TPicture8 grey = test::GreyPicture({{100, 100, 100}, {100, 100, 100}, {100, 100, 100}});
    const std::vector<TEntity> profiles = Profiles(grey, Settings("2"));
    std::vector<std::pair<double, double>> runs;  // start and end column of each LINE
    for (const TEntity& line : profiles)
        runs.emplace_back(line.coordinates[0], line.coordinates[3]);
    // Rightwards from 0: grey to the first white column 3, a drop, white to 4, clamped to 3.
    // Leftwards from 3 (white), a rise at 2, grey to -1 (white), a drop, clamped to 0.
    const std::vector<std::pair<double, double>> expected = {
        {0, 3}, {3, 3}, {3, 3}, {3, 2}, {2, 2}, {2, -1}, {-1, -1}, {-1, 0}, {0, 3}, {3, 3}, {3, 3}};
    EXPECT_EQ(runs, expected);
}

TEST(LineProfilesTest, RowIsTheRoundedQuotientOfYAndScale) {
    // Rows: black (Z 50), grey (Z 30), then white beyond. With scale 2, y = 0, 1, 2, 3, 4
    // read rows 0, 0 (0.5 rounds to even), 1, 2 (1.5 rounds to even), 2.
    const TPicture8 picture = test::GreyPicture({{0}, {102}});
    std::vector<std::pair<double, double>> highestZByY;
    for (const TEntity& line : Profiles(picture, Settings("4", "1", "2"))) {
        const double y = line.coordinates[1];
        const double z = std::max(line.coordinates[2], line.coordinates[5]);
        // Lines of one profile are adjacent and share their Y, so a change of Y opens a new entry.
        // Keeping the highest Z discards the white parts at 0 and leaves the depth of the row that
        // was read.
        if (highestZByY.empty() || highestZByY.back().first != y)
            highestZByY.emplace_back(y, z);
        highestZByY.back().second = std::max(highestZByY.back().second, z);
    }
    const std::vector<std::pair<double, double>> expected = {
        {2, 50}, {1, 50}, {0, 30}, {-1, 0}, {-2, 0}};
    EXPECT_EQ(highestZByY, expected);
}

// The sign turns the direction of X and the row that is read, but not the drawn Y, which stays 1 -
// y.
TEST(LineProfilesTest, NegativeScaleReadsRowsAboveThePictureAsWhite) {
    // y = 1 gives row -1 at scale -1; X runs leftwards from 0.
    const std::vector<TEntity> expected = {Line(0, 1, 50, -1, 1, 50), Line(-1, 1, 50, -1, 1, 0),
                                           Line(-1, 1, 0, -1, 1, 0), Line(-1, 0, 0, 0, 0, 0)};
    EXPECT_EQ(Profiles(test::GreyPicture({{0}}), Settings("1", "1", "-1")), expected);
}

TEST(LineProfilesTest, ConcaveWhiteIsNegativeZero) {
    // Bound 0 leaves a single profile, at y = 0.
    TReliefSettings settings = Settings("0");
    settings.concave = true;
    const std::string drawing = Scan(kBlackWhite, settings);
    // Group codes 30 and 31 hold the start and end Z of a LINE. The raw text is searched because a
    // parsed -0.0 compares equal to 0.0 and would hide the sign.
    EXPECT_NE(drawing.find(" 30\r\n-5.00000000000000E+0001\r\n"), std::string::npos);
    EXPECT_NE(drawing.find(" 31\r\n-0.00000000000000E+0000\r\n"), std::string::npos);
    // The end Z is followed directly by the group code 0 of the next entity, so this text would be
    // a white end written as positive zero.
    EXPECT_EQ(drawing.find(" 0.00000000000000E+0000\r\n  0"), std::string::npos);
}

TEST(LineProfilesTest, ScaleThatCannotPlaceARowStopsBeforeTheFirstLine) {
    // "-0.00001" is not zero as typed but becomes zero at four decimals, and "abc" must give the
    // same message as a zero, not a conversion error.
    const char* scales[] = {"0", "abc", "-0.00001", ""};
    for (const char* scale : scales) {
        SCOPED_TRACE(scale);
        TStringSink sink;
        // Built outside the try block: planning must not throw even for "abc", since the scale may
        // only fail once a row is needed.
        const TReliefPlan plan = test::PlanOf(Settings("1", "1", scale), kBlackWhite);
        TDxfWriter writer(sink, 1, plan.scale);
        try {
            ExportLineProfiles(writer, plan, kBlackWhite);
            ADD_FAILURE() << "no message";
        } catch (const TProgramMessage& message) {
            EXPECT_STREQ(message.what(), "маштаб не должен быть равен нулю!");
        }
        // Flushing brings out whatever the writer still buffers, so an empty sink shows that no
        // line was written before the failure.
        writer.Flush();
        EXPECT_EQ(sink.text, "");
    }
}

TEST(LineProfilesTest, RowBeyondSixtyFourBitsIsAScaleFailure) {
    // Only the last profile overflows: y = 9e14 over 0.0001 is row 9e18, which fits in a signed
    // 64-bit integer, while y = 1e15 gives 1e19, above the limit of about 9.22e18.
    EXPECT_THROW(Scan(kBlackWhite, Settings("1000000000000000", "100000000000000", "0.0001")),
                 TProgramMessage);
}

TEST(LineProfilesTest, SettingsAreConvertedWhenFirstNeeded) {
    TReliefSettings badDepth = Settings("1");
    badDepth.maxDepth = "abc";
    EXPECT_THROW(Scan(kBlackWhite, badDepth), TConversionError);
    badDepth.matrixHeight = "-1";  // no profile, so the depth is never read
    EXPECT_EQ(Profiles(kBlackWhite, badDepth).size(), 0u);
    TReliefSettings badScale = Settings("-1", "1", "0");  // nor the scale
    EXPECT_EQ(Profiles(kBlackWhite, badScale).size(), 0u);
    // The height decides whether there is a profile at all, so bad text in it cannot go unread as
    // the depth and scale can.
    EXPECT_THROW(Scan(kBlackWhite, Settings("abc")), TConversionError);
}

TEST(CheckedLineStepTest, RefusesAStepThatCannotReachTheBound) {
    struct TCase {
        std::int64_t step;  // ten-thousandths
        const char* bound;
        bool refused;
    };
    // A step is refused when adding it no longer moves y near the bound. At 1e16 neighbouring
    // doubles are 2 apart, so a step of 1 can be lost; at 1e15 they are 0.125 apart and it counts.
    // A zero step is refused even where the bound allows no profile.
    const TCase cases[] = {
        {0, "1", true},         {0, "-1", true},
        {1, "1e300", true},     {1, "1e4000", true},  // beyond every double
        {-10000, "1e16", true}, {10000, "1e15", false},
        {1, "1e11", false},     {1, "-1e300", false},  // no profile at all
        {1, "abc", false},                             // the scan reports the bound itself
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " to " << c.bound);
        if (c.refused) {
            try {
                CheckedLineStep(TFixed4{c.step}, Bound(c.bound));
                ADD_FAILURE() << "accepted";
            } catch (const TProgramMessage& message) {
                EXPECT_STREQ(message.what(), "шаг между строками не должен быть равен нулю!");
            }
        } else {
            // The argument counts ten-thousandths and the result is a plain double, so 1 comes
            // back as 0.0001.
            EXPECT_EQ(CheckedLineStep(TFixed4{c.step}, Bound(c.bound)), std::abs(c.step) / 10000.0);
        }
    }
}

TEST(CheckProfileCountTest, RefusesScansBeyondTheLimits) {
    struct TCase {
        const char* bound;
        double step;
        int width;
        bool refused;
    };
    // The count is the bound over the step, plus one for y = 0, and a profile is reckoned at width
    // + 1 moves. Both limits are inclusive: 6871947 profiles of 10000 moves make 68719470000,
    // under 68719476736, and one more profile makes 68719480000, over it.
    const TCase cases[] = {
        {"16777215", 1, 0, false},  // 2^24 profiles of one move
        {"16777216", 1, 0, true},
        {"1677721.5", 0.1, 0, false},
        {"1e15", 1, 0, true},
        {"1e4000", 1, 0, true},  // beyond every double
        {"1e15", 1e-4, 64, true},
        {"6871946", 1, 9999, false},  // 2^36 moves hold 6871947
                                      // profiles of 10000 moves
        {"6871947", 1, 9999, true},
        {"-1e300", 1, 100, false},  // no profile at all
        {"abc", 1, 100, false},     // the scan reports the bound itself
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bound << " by " << c.step << ", width " << c.width);
        if (c.refused) {
            EXPECT_THROW(CheckProfileCount(c.step, Bound(c.bound), Settings(c.bound), c.width),
                         TConversionError);
        } else {
            EXPECT_NO_THROW(CheckProfileCount(c.step, Bound(c.bound), Settings(c.bound), c.width));
        }
    }
    try {
        // The table's settings keep the step text "1" whatever number is passed, so only the
        // exception type is compared there. Here text and number agree, because the message quotes
        // the height and the step.
        CheckProfileCount(0.0001, Bound("1e15"), Settings("1e15", "0.0001"), 64);
        ADD_FAILURE() << "accepted";
    } catch (const TConversionError& error) {
        EXPECT_STREQ(error.what(),
                     "The matrix height '1e15' with the line step '0.0001' gives 1E19 profiles of "
                     "65 moves: an "
                     "export takes at most 16777216 profiles and 68719476736 moves");
    }
}

}  // namespace
}  // namespace relief
