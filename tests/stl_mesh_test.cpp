// The mesh export: its grid, its triangles, a closed solid with a base, and its refusals.
#include "stl_mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "errors.h"
#include "line_profiles.h"
#include "test_support.h"

namespace relief {
namespace {

using test::ReadStl;
using test::TPoint;
using test::TTriangle;

// Multiplies the two edges that leave the first corner, so the vector points to the side from
// which the corners turn anticlockwise. Its length is twice the triangle's area, and its z is
// twice the signed area seen from above.
std::array<double, 3> Cross(const TTriangle& t) {
    const auto& [a, b, c] = t.corners;
    // Corners are widened before the subtraction, so neither differences nor products are rounded
    // to single precision before they are compared with the stored normal.
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

/// Checks each stored normal against the corners' turn; returns the summed projected area.
double CheckNormals(const std::vector<TTriangle>& triangles) {
    double area = 0;
    for (const TTriangle& t : triangles) {
        const std::array<double, 3> n = Cross(t);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A failure here does not stop the loop: the division by zero below gives NaN, which fails
        // the comparisons as well.
        EXPECT_GT(length, 0) << "a triangle without area";
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(t.normal[static_cast<std::size_t>(i)],
                        n[static_cast<std::size_t>(i)] / length, 1e-6);
        // The sum is signed: faces turned up add, faces turned down subtract and upright walls
        // give nothing. A closed solid therefore sums to about zero, and only an open surface
        // gives the picture's area.
        area += n[2] / 2;
    }
    return area;
}

/// Every edge is met once in each direction (closed, consistently turned); returns the volume
/// the triangles enclose, positive when their normals face out.
double ClosedVolume(const std::vector<TTriangle>& triangles) {
    // Keys are ordered pairs of corners compared by exact value. Two triangles whose common corner
    // differs in the last bit do not share an edge, so rounding one corner in two ways shows up as
    // a hole.
    std::map<std::pair<TPoint, TPoint>, int> edges;
    double volume = 0;
    for (const TTriangle& t : triangles) {
        for (std::size_t i = 0; i < 3; ++i)
            ++edges[{t.corners[i], t.corners[(i + 1) % 3]}];
        const auto& [a, b, c] = t.corners;
        // Adds the signed volume of the tetrahedron between the origin and the triangle, a · (b ×
        // c) / 6. On a closed surface the parts outside the solid cancel, so the place of the
        // origin does not matter.
        volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                   double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                   double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                  6;
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << "an edge met twice in one direction";
        // The neighbour across an edge must run along it the other way. A missing reverse is a
        // hole or a triangle turned against its neighbour.
        const auto reverse = edges.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != edges.end() && reverse->second == 1) << "an open edge";
    }
    return volume;
}

// Writes a mesh to a temporary folder and reads it back, so the tests judge the bytes in the file
// and not the exporter's own account of them.
class StlMeshTest : public testing::Test {
  protected:
    std::vector<TTriangle> Export(const TPicture8& picture, const TMeshOptions& options,
                                  const TReliefSettings& settings = {}) {
        const TExportResult result = RunMeshExport(test::PlanOf(settings, picture), options,
                                                   picture, (folder_ / "out.stl").string());
        const std::string bytes = test::ReadFile(folder_ / "out.stl");
        EXPECT_EQ(result.bytes, static_cast<std::int64_t>(bytes.size()));
        const std::vector<TTriangle> triangles = ReadStl(bytes);
        EXPECT_EQ(result.entities, static_cast<std::int64_t>(triangles.size()));
        // The count worked out from the sizes alone must agree with the triangles in the file, so
        // every shape exported through here also tests that formula.
        EXPECT_EQ(triangles.size(), MeshTriangleCount(picture.Width(), picture.Height(), options));
        return triangles;
    }

    test::TTempFolder folder_;
};

// Black, white / grey 102 (sum 306: 50 x 459 / 765 = 30), white: heights 50, 0 / 30, 0.
const TPicture8 kTwoByTwo = test::GreyPicture({{0, 255}, {102, 255}});

// Two by two cells have three by three corners, one more each way than there are pixels. The
// default options give no base, so only the 2 x 4 surface triangles are expected.
TEST_F(StlMeshTest, TwoByTwoSurfaceStandsOnThePointExportsCorners) {
    const std::vector<TTriangle> triangles = Export(kTwoByTwo, {});
    ASSERT_EQ(triangles.size(), 8u);
    // The point export's (X, Y, Z): X = column, Y = 2 - row, Z of the pixel, white beyond.
    const std::set<TPoint> expected = {{0, 2, 50}, {1, 2, 0}, {2, 2, 0}, {0, 1, 30}, {1, 1, 0},
                                       {2, 1, 0},  {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // The set folds the 24 triangle corners into the distinct ones. Exact comparison works because
    // single precision holds these whole numbers exactly.
    std::set<TPoint> used;
    for (const TTriangle& t : triangles) {
        used.insert(t.corners.begin(), t.corners.end());
        EXPECT_GT(t.normal[2], 0) << "the surface faces up";
    }
    EXPECT_EQ(used, expected);
    // All normals face up, so no area can cancel: eight halves make 4, and an overlap or a gap
    // would change the sum.
    EXPECT_DOUBLE_EQ(CheckNormals(triangles), 4.0) << "the cells tile the picture once";
}

// The base is counted in ten-thousandths, so 50000 is 5 units. The volume also pins the diagonal
// of the black corner's cell, which runs from 50 to the opposite 0: the other diagonal would give
// a half cell with a mean of 10 in place of 50/3.
TEST_F(StlMeshTest, TwoByTwoWithABaseIsAClosedSolid) {
    const std::vector<TTriangle> triangles = Export(kTwoByTwo, {1, TFixed4{50000}});
    // 8 on top, 2 for each of the 8 wall segments, 6 for the bottom's 8 corners.
    ASSERT_EQ(triangles.size(), 30u);
    CheckNormals(triangles);
    float lowest = 0;
    for (const TTriangle& t : triangles) {
        for (const TPoint& corner : t.corners)
            lowest = std::min(lowest, corner[2]);
    }
    EXPECT_EQ(lowest, -5.0f);
    // Each half cell holds 1/2 x (its corners' mean height + 5): (80/3 + 5 + 50/3 + 5) / 2 for
    // the black corner's cell, (10 + 5) for the grey one's, 5 + 5 for the two white cells.
    EXPECT_NEAR(ClosedVolume(triangles), 155.0 / 3, 1e-4);
}

// One shape for the solid test. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores. The last field has a default, so rows on the plain
// grid can leave it out.
struct TSolidCase {
    const char* name;
    int width;
    int height;
    std::int64_t step;
    const char* scale;
    bool concave;
    bool trueGeometry = false;
};

class StlSolidTest : public StlMeshTest, public testing::WithParamInterface<TSolidCase> {};

// Checks properties that hold for any closed solid, so a new shape needs only a row in the table
// and no expected coordinates.
TEST_P(StlSolidTest, EveryEdgeIsSharedByTwoTriangles) {
    const TSolidCase& c = GetParam();
    TPicture8 picture(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // Neighbouring pixels get clearly different greys, such as 0, 97, 194 and 35 along the
            // first row, so the surface is uneven and wrongly joined corners do not coincide by
            // chance.
            const auto level = static_cast<std::uint8_t>((x * 97 + y * 31) % 256);
            picture.At(x, y) = {level, level, level};
        }
    }
    TReliefSettings settings;
    settings.scale = c.scale;
    settings.concave = c.concave;
    settings.trueGeometry = c.trueGeometry;
    const std::vector<TTriangle> triangles = Export(picture, {c.step, TFixed4{2500}}, settings);
    CheckNormals(triangles);
    // A positive volume means the faces point outwards. Negative scales and concave reliefs must
    // pass too, though a mirrored grid would turn the triangles inside out if their corner order
    // stayed the same.
    EXPECT_GT(ClosedVolume(triangles), 0);
}

const TSolidCase kSolidCases[] = {
    {"OnePixel", 1, 1, 1, "1", false},
    {"Wide", 7, 2, 1, "1", false},
    {"EveryOtherCorner", 5, 3, 2, "0.5", false},
    {"StepBeyondThePicture", 4, 3, 10, "2", false},
    {"NegativeScale", 3, 7, 3, "-1", false},
    {"Concave", 6, 4, 1, "0.25", true},
    // Rows that the writer's blocks (an odd count of triangles) cut between their two halves.
    {"RowsAcrossWriteBlocks", 151, 80, 1, "1", false},
    // On the true grid the last row and column of corners carry the pixels beside them.
    {"TrueGeometry", 6, 4, 1, "0.56", false, true},
    {"TrueGeometryEveryThirdCorner", 7, 5, 3, "2", true, true},
    {"TrueGeometryNegativeScale", 3, 7, 2, "-1", false, true},
    {"TrueGeometryOnePixel", 1, 1, 1, "0.1", false, true},
};
INSTANTIATE_TEST_SUITE_P(Shapes, StlSolidTest, testing::ValuesIn(kSolidCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The decimal separator is a comma in every row, which is why '2,5' gives 25000 ten-thousandths
// while '2.5' is refused.
TEST(StlMeshOptionsTest, TextsConvertOrNameThemselves) {
    struct TCase {
        const char* step;
        const char* base;
        std::int64_t wantStep;  // 0: refused
        std::optional<std::int64_t> wantBase;
        const char* refusal = "";
    };
    const TCase cases[] = {
        {"1", "", 1, std::nullopt},
        {" 3 ", "2,5", 3, 25000},
        {"1", " ", 1, std::nullopt},
        {"0", "", 0, std::nullopt, "The mesh step '0' is not a whole number of at least 1"},
        {"-2", "", 0, std::nullopt, "The mesh step '-2' is not a whole number of at least 1"},
        {"1.5", "", 0, std::nullopt, "The mesh step '1.5' is not a whole number of at least 1"},
        {"abc", "", 0, std::nullopt, "The mesh step 'abc' is not a whole number of at least 1"},
        {"1", "0", 1, std::nullopt, "The mesh base '0' is not a number above zero"},
        {"1", "-1", 1, std::nullopt, "The mesh base '-1' is not a number above zero"},
        {"1", "2.5", 1, std::nullopt, "The mesh base '2.5' is not a number above zero"},
        // Too large is said as such, not as below zero or not whole.
        {"1", "1e300", 1, std::nullopt, "'1e300' is out of range"},
        {"99999999999999999999", "", 0, std::nullopt,
         "The mesh step '99999999999999999999' is out of range"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " / " + c.base);
        try {
            // The step is converted first, so a row with a bad step never reaches its base. Rows
            // that test a bad base need a good step.
            EXPECT_EQ(ParseMeshStep(c.step), c.wantStep);
            const std::optional<TFixed4> base = ParseMeshBase(c.base, ",");
            EXPECT_EQ(base.has_value(), c.wantBase.has_value());
            if (base && c.wantBase) {
                EXPECT_EQ(base->count, *c.wantBase);
            }
            // Reached only when both texts converted, so a row that expects a refusal fails here
            // if nothing was thrown.
            EXPECT_STREQ(c.refusal, "");
        } catch (const TConversionError& error) {
            EXPECT_STREQ(error.what(), c.refusal);
        }
    }
}

// A started cell counts as a whole one. The last case needs a count wider than 32 bits: 4294976562
// would wrap to 9266 and pass for a small mesh.
TEST(StlMeshCountTest, TrianglesOfAGrid) {
    EXPECT_EQ(MeshTriangleCount(4000, 3000, {}), 24000000u);
    EXPECT_EQ(MeshTriangleCount(4000, 3000, {2, std::nullopt}), 6000000u);
    // Step 2 cuts 5 by 3 pixels into 3 by 2 cells: 12 triangles on top, 20 on the 10 wall segments
    // and 8 for the bottom, 40 in all.
    EXPECT_EQ(MeshTriangleCount(5, 3, {2, TFixed4{1}}), 2u * 3 * 2 + 6 * (3 + 2) - 2);
    EXPECT_EQ(MeshTriangleCount(0, 3, {}), 0u);
    // 2 x 46341 x 46341 is past what an STL file can count.
    EXPECT_GT(MeshTriangleCount(46341, 46341, {}), kMaxMeshTriangles);
}

// A refused export must leave the folder as it was, whether the fault lies in a text, in the
// resulting coordinates or in the picture.
TEST_F(StlMeshTest, RefusalsKeepThePreviousMesh) {
    struct TCase {
        const char* name;
        TPicture8 picture;
        const char* scale;
        const char* depth;
        const char* message;
    };
    const TCase cases[] = {
        {"scale zero", kTwoByTwo, "0", "50", kScaleMessage},
        {"scale not a number", kTwoByTwo, "x", "50", kScaleMessage},
        {"depth not a number", kTwoByTwo, "1", "5 0", "'5 0' is not a valid number"},
        {"corners that single precision merges", TPicture8(1, 3000), "0.0001", "50",
         "The scale '0.0001' puts the pixel corners closer together than the single precision "
         "of an STL file can tell apart"},
        {"no pixels", TPicture8(), "1", "50", "the picture has no pixels"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, so damage done by one refusal cannot carry over into the
        // next.
        test::WriteFile(folder_ / "out.stl", "PREVIOUS");
        TReliefSettings settings;
        settings.scale = c.scale;
        settings.maxDepth = c.depth;
        try {
            RunMeshExport(test::PlanOf(settings, c.picture), {}, c.picture,
                          (folder_ / "out.stl").string());
            ADD_FAILURE() << "exported";
        } catch (const std::exception& error) {
            // Refusals may be of different exception types and some messages hold more than the
            // part given, so the text is searched for and not compared whole.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(test::ReadFile(folder_ / "out.stl"), "PREVIOUS");
        // The folder must hold nothing else, so a partly written or temporary file left behind
        // fails the test too.
        EXPECT_EQ(folder_.Names(), std::vector<std::string>{"out.stl"});
    }
}

}  // namespace
}  // namespace relief
