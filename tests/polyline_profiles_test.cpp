// Profiles written as 3D polylines pass through exactly the points of the LINE staircase.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "line_profiles.h"
#include "test_support.h"

namespace relief {
namespace {

using test::EntitiesOf;
using test::Polyline;
using test::TEntity;

struct TScan {
    std::vector<TEntity> entities;
    std::int64_t counted = 0;  // the entities the writer reports
};

// The settings are taken by value, so the geometry can be changed here and one set of settings
// serves both runs.
TScan Scan(const TPicture8& picture, TReliefSettings settings, TProfileGeometry geometry) {
    settings.geometry = geometry;
    const test::TProfileScan scan = test::ScanProfiles(picture, settings);
    return {EntitiesOf(scan.text, ""), scan.entities};
}

/// The points the LINEs pass through, one polyline per profile (a profile's LINEs share its
/// Y), each point once; a profile that never leaves its first point gives none.
std::vector<TEntity> PathsOf(const std::vector<TEntity>& lines) {
    std::vector<TEntity> paths;
    std::vector<double> points;
    // A vertex is three numbers, so more than 3 means at least two vertices. The list is emptied
    // either way, ready for the next profile.
    auto close = [&] {
        if (points.size() > 3)
            paths.push_back({"POLYLINE", points});
        points.clear();
    };
    auto last = [&] {
        return std::array<double, 3>{points.end()[-3], points.end()[-2], points.back()};
    };
    for (const TEntity& line : lines) {
        const std::array<double, 3> start{line.coordinates[0], line.coordinates[1],
                                          line.coordinates[2]};
        const std::array<double, 3> end{line.coordinates[3], line.coordinates[4],
                                        line.coordinates[5]};
        // The empty check has to come first, because `last` reads the three numbers before the
        // end. A new Y means a new profile; coordinates are compared exactly.
        if (points.empty() || start[1] != last()[1]) {
            close();
            points.insert(points.end(), start.begin(), start.end());
        } else {
            EXPECT_EQ(start, last()) << "a LINE starts where the one before it ended";
        }
        // A LINE without length adds no vertex, which keeps repeated points out of the path.
        if (end != last())
            points.insert(points.end(), end.begin(), end.end());
    }
    // The final profile has no LINE after it to close it.
    close();
    return paths;
}

struct TPathCase {
    const char* name;
    TPicture8 picture;
    const char* matrixHeight;
    const char* step = "1";
    const char* scale = "1";
    bool concave = false;
    std::size_t polylines;  // every case but the empty picture runs both ways
};

class PolylinePathTest : public testing::TestWithParam<TPathCase> {};

TEST_P(PolylinePathTest, VerticesAreTheLineDrawingsPointsInOrder) {
    const TPathCase& c = GetParam();
    TReliefSettings settings;
    settings.matrixHeight = c.matrixHeight;
    settings.lineStep = c.step;
    settings.scale = c.scale;
    settings.concave = c.concave;

    const TScan lines = Scan(c.picture, settings, TProfileGeometry::pgLines);
    const TScan polylines = Scan(c.picture, settings, TProfileGeometry::pgPolylines);

    EXPECT_EQ(polylines.entities, PathsOf(lines.entities));
    // Guards against both drawings being wrong alike, for instance both empty.
    EXPECT_EQ(polylines.entities.size(), c.polylines);
    EXPECT_EQ(polylines.counted, static_cast<std::int64_t>(c.polylines));
}

// The expected count is matrix height / step + 1, as in 1 / 0.25 + 1 = 5. A white picture still
// gives a flat path for each profile, while the empty one has no length and so no polyline.
const TPathCase kPathCases[] = {
    {"BlackThenWhite", test::GreyPicture({{0, 255}}), "1", "1", "1", false, 2},
    // Rightwards the last LINE has no length; leftwards the profile turns back at column -1.
    {"EndsOnDarkPixels", test::GreyPicture({{255, 0}, {0, 255}}), "2", "1", "1", false, 3},
    {"GreyLevels", test::GreyPicture({{0, 100, 200}, {50, 50, 50}, {255, 0, 255}}), "3", "1", "1",
     false, 4},
    {"HalfStepsAtHalfScale", test::GreyPicture({{0, 100, 200}, {50, 50, 50}}), "1", "0.25", "0.5",
     false, 5},
    {"Concave", test::GreyPicture({{0, 255, 0}, {255, 0, 255}}), "2", "1", "1", true, 3},
    {"NegativeScale", test::GreyPicture({{0}, {128}}), "2", "1", "-1", false, 3},
    {"AllWhite", test::GreyPicture({{255, 255}, {255, 255}}), "2", "1", "1", false, 3},
    {"EmptyPictureHasNoLength", TPicture8(), "1", "1", "1", false, 0},
};
// GoogleTest builds the test names from these, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, PolylinePathTest, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PolylineProfilesTest, TheTwoPixelExample) {
    TReliefSettings settings;
    settings.matrixHeight = "1";
    // At Y = 1 the path runs right at height 50 over the black pixel, drops at X = 1 and goes on
    // at 0 over the white one. The second profile, at Y = 0, lies past the picture's single row,
    // reads white and runs back to the left, so two vertices are enough.
    const std::vector<TEntity> expected = {
        Polyline({{0, 1, 50}, {1, 1, 50}, {1, 1, 0}, {2, 1, 0}}),
        Polyline({{2, 0, 0}, {0, 0, 0}}),
    };
    EXPECT_EQ(Scan(test::GreyPicture({{0, 255}}), settings, TProfileGeometry::pgPolylines).entities,
              expected);
}

}  // namespace
}  // namespace relief
