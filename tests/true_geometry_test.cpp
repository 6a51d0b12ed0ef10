// The true geometry: every output of a picture on one grid with its lower-left corner at the
// origin, profiles that turn only where the picture does, points and mesh vertices on the same
// corners, numbers in their shortest form and a header that gives the extents.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "drawing_size.h"
#include "dxf_writer.h"
#include "grid_header.h"
#include "heights.h"
#include "line_profiles.h"
#include "matrix_sizing.h"
#include "picture_grid.h"
#include "run_export.h"
#include "stl_mesh.h"
#include "test_support.h"

namespace relief {
namespace {

using test::TEntity;
using TVertex = std::array<double, 3>;

/// A drawing of the true geometry read back: the extents its header gives, and its entities.
struct TReadDrawing {
    TVertex extMin{};
    TVertex extMax{};
    std::vector<TEntity> entities;
};

/// The value lines after the header variable `name`'s group codes 10, 20 and 30.
TVertex HeaderPoint(const std::string& drawing, const std::string& name) {
    // Searching with the line breaks on both sides finds the name as a whole line, not as part of
    // another. The + 2 skips the first break, so the stream starts at the name. The variable must
    // be present and must not be the first line.
    std::istringstream in(drawing.substr(drawing.find("\r\n" + name + "\r\n") + 2));
    std::string line;
    std::getline(in, line);
    TVertex point{};
    for (double& coordinate : point) {
        std::getline(in, line);  // the group code
        std::getline(in, line);
        // std::getline leaves the CR at the end of the line; std::stod stops at it.
        coordinate = std::stod(line);
    }
    return point;
}

// Cuts the drawing just after the "  0" that follows ENTITIES and hands the first part to
// EntitiesOf as its template. The header with its extents is thus skipped there and read by
// HeaderPoint instead. The last argument demands numbers in their shortest form.
TReadDrawing ReadDrawing(const std::string& drawing) {
    const std::string opening = "ENTITIES\r\n  0\r\n";
    const std::size_t entities = drawing.find(opening);
    if (entities == std::string::npos) {
        ADD_FAILURE() << "no ENTITIES section";
        return {};
    }
    return {HeaderPoint(drawing, "$EXTMIN"), HeaderPoint(drawing, "$EXTMAX"),
            test::EntitiesOf(drawing, drawing.substr(0, entities + opening.size()), true)};
}

/// The vertices of each profile in its order: a POLYLINE's, or those of a run of LINEs at one Y,
/// each LINE starting where the one before it ended.
std::vector<std::vector<TVertex>> Profiles(const std::vector<TEntity>& entities) {
    std::vector<std::vector<TVertex>> profiles;
    for (const TEntity& entity : entities) {
        const std::vector<double>& c = entity.coordinates;
        if (entity.type == "POLYLINE") {
            profiles.emplace_back();
            // Coordinates come as a flat list of triples: six numbers give two vertices.
            for (std::size_t i = 0; i + 2 < c.size(); i += 3)
                profiles.back().push_back({c[i], c[i + 1], c[i + 2]});
            continue;
        }
        // Anything that is not a POLYLINE is taken as a LINE with six coordinates, so a point
        // cloud must not be passed in.
        const TVertex start{c[0], c[1], c[2]};
        const TVertex end{c[3], c[4], c[5]};
        // A change of Y starts a new profile with the LINE's start point; further LINEs add only
        // their ends. A profile therefore holds one vertex more than it has LINEs, as a POLYLINE
        // would, and both forms can be checked alike.
        if (profiles.empty() || profiles.back().back()[1] != start[1])
            profiles.push_back({start});
        // Holds of itself for a profile just begun; for a later LINE it shows that there is no
        // gap.
        EXPECT_EQ(profiles.back().back(), start) << "a LINE that does not go on from the last";
        profiles.back().push_back(end);
    }
    return profiles;
}

/// Whether the profile passes through (x, z): on a flat piece at height z, or on a rise or
/// fall at x that spans z.
bool PassesThrough(const std::vector<TVertex>& profile, double x, double z) {
    // Writing i + 1 < size() instead of i < size() - 1 keeps an empty profile from wrapping round;
    // with fewer than two vertices the answer is false.
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const TVertex& a = profile[i];
        const TVertex& b = profile[i + 1];
        // Profiles run in both directions, so min and max order the ends first. Heights are
        // compared exactly, which works because a shortest-form number reads back as the same
        // double.
        if (a[2] == b[2] && std::min(a[0], b[0]) <= x && x <= std::max(a[0], b[0]) && z == a[2])
            return true;
        if (a[0] == b[0] && a[0] == x && std::min(a[2], b[2]) <= z && z <= std::max(a[2], b[2]))
            return true;
    }
    return false;
}

// The name becomes part of the generated test's name, so it must differ from the others even after
// its punctuation is replaced.
struct TGridCase {
    const char* name;
    TPicture8 picture;
};

const TGridCase kGridPictures[] = {
    // The dark pixel in the lower right is carried by the corners along both far edges.
    {"ramp 3 x 2", test::GreyPicture({{0, 255, 128}, {255, 255, 0}})},
    {"stripes 5 x 3",
     test::GreyPicture({{0, 255, 0, 255, 0}, {255, 0, 255, 0, 255}, {30, 30, 200, 200, 30}})},
    {"one pixel", test::GreyPicture({{60}})},
};
// Scales are given as text, as the settings take them. At 0.56 the corners fall on fractions: the
// third is at 1.68.
const char* const kGridScales[] = {"0.1", "0.56", "1", "2"};

/// Each output's drawing (or mesh) of a picture, checked as it is written.
class TrueGeometryTest : public testing::Test {
  protected:
    TReliefSettings Settings(const TPicture8& picture, const char* scale) const {
        TReliefSettings settings;
        settings.trueGeometry = true;
        settings.scale = scale;
        settings.lineStep = scale;  // a profile on every row's top edge, and the bottom edge
        // The bound decides how many profiles there are: at scale and step 1, two rows need a
        // bound of 2 for profiles at 2, 1 and 0. MatrixSide must return a value for the scale, as
        // it is dereferenced at once.
        settings.matrixHeight = *MatrixSide(picture.Height(), scale, ".");
        return settings;
    }

    /// Exports, checks that the size known beforehand is the size written, and reads back.
    TReadDrawing Export(const TPicture8& picture, const TReliefSettings& settings) {
        // Each call uses the same file names, so the drawing is read into memory here, before a
        // later export takes its place.
        test::WriteFile(folder_ / "or.dxf", test::ShippedTemplate());
        const TReliefPlan plan = test::PlanOf(settings, picture);
        const TExportResult written =
            RunExport(plan, picture, picture.Width(), picture.Height(),
                      (folder_ / "out.dxf").string(), (folder_ / "or.dxf").string());
        // The template is opened anew for measuring, independently of the export that has just
        // used it.
        std::ifstream templateText(folder_ / "or.dxf", std::ios::binary);
        const TDrawingSize size = MeasureDrawing(plan, picture, picture.Width(), picture.Height(),
                                                 MeasureTemplate(templateText, "or.dxf"));
        const std::string drawing = test::ReadFile(folder_ / "out.dxf");
        // The entity count is checked from three sides: measured beforehand, reported by the
        // export and, below, counted in the text read back.
        EXPECT_EQ(size.bytes, static_cast<std::int64_t>(drawing.size()));
        EXPECT_EQ(size.entities, written.entities);
        TReadDrawing read = ReadDrawing(drawing);
        EXPECT_EQ(written.entities, static_cast<std::int64_t>(read.entities.size()));
        return read;
    }

    /// The mesh's corners: X and Z by Y, as the file keeps them.
    std::map<float, std::map<float, float>> MeshCorners(const TPicture8& picture,
                                                        const TReliefSettings& settings) {
        RunMeshExport(test::PlanOf(settings, picture), {}, picture, (folder_ / "out.stl").string());
        std::map<float, std::map<float, float>> corners;
        // Neighbouring triangles share corners, which fall on one entry per X and Y; if their
        // heights differed, the last one read would stay. The keys are the exact floats of the
        // file, so a lookup must convert its double to float first.
        for (const test::TTriangle& triangle : test::ReadStl(test::ReadFile(folder_ / "out.stl")))
            for (const test::TPoint& corner : triangle.corners)
                corners[corner[1]][corner[0]] = corner[2];
        return corners;
    }

    test::TTempFolder folder_;
};

/// One picture at one scale, with the settings that put a profile on each row's top edge.
class TrueGeometryGridTest
    : public TrueGeometryTest,
      public testing::WithParamInterface<std::tuple<TGridCase, const char*>> {
  protected:
    const TPicture8& Picture() const { return std::get<0>(GetParam()).picture; }
    TReliefSettings GridSettings() const { return Settings(Picture(), std::get<1>(GetParam())); }
    // Takes the grid from a plan made of the same settings and picture as the exports, so the
    // expected corners and the written ones rest on the same input.
    TPictureGrid Grid() const { return test::PlanOf(GridSettings(), Picture()).pictureGrid.Get(); }
};

// Works out the expected extents from the grid and the pixels, then holds three things against
// them: the header, the entities themselves and the mesh.
TEST_P(TrueGeometryGridTest, EveryOutputCoversThePictureFromTheOrigin) {
    const TPicture8& picture = Picture();
    const TReliefSettings settings = GridSettings();
    const TPictureGrid grid = Grid();
    // Corners are counted from 0 to the width, so the index Width() is the right edge. Rows count
    // downwards while Y grows upwards, so Y(0) is the top edge.
    const double right = CoordinateValue(grid.X(picture.Width()));
    const double top = CoordinateValue(grid.Y(0));
    // The heights of the picture's own pixels: no paper beyond its edges.
    double low = 0;
    double high = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // The depth is 50 in ten-thousandths. It must agree with the maxDepth that Settings()
            // leaves at its default, or the expected heights would not match the exported ones.
            const double z = PixelHeight(ColorSum(picture.At(x, y)), TFixed4{500000}, 1);
            // x + y is 0 only at the first pixel, which seeds both bounds. Otherwise the initial 0
            // would count as a height that the picture may not have.
            low = x + y == 0 ? z : std::min(low, z);
            high = x + y == 0 ? z : std::max(high, z);
        }
    }
    const std::pair<const char*, std::function<void(TReliefSettings&)>> outputs[] = {
        {"lines", [](TReliefSettings&) {}},
        {"polylines", [](TReliefSettings& s) { s.geometry = TProfileGeometry::pgPolylines; }},
        {"points", [](TReliefSettings& s) { s.mode = TExportMode::emPixelPoints; }},
        {"bw, every corner",
         [](TReliefSettings& s) {
             // A channel sum is at most 3 x 255 = 765, so a threshold of 766 lies above every
             // pixel and separates none from the rest.
             s.mode = TExportMode::emThresholdPoints;
             s.threshold = "766";
         }},
    };
    for (const auto& [name, change] : outputs) {
        SCOPED_TRACE(name);
        // Each output changes its own copy, so one mode does not carry over into the next.
        TReliefSettings s = settings;
        change(s);
        // Threshold points are expected at height 0, whatever the pixels' own heights are.
        const bool flat = s.mode == TExportMode::emThresholdPoints;
        const TReadDrawing drawing = Export(picture, s);
        EXPECT_EQ(drawing.extMin, (TVertex{0, 0, flat ? 0 : low}));
        EXPECT_EQ(drawing.extMax, (TVertex{right, top, flat ? 0 : high}));
        // The header's extents are the entities' own.
        TVertex least = drawing.extMax;
        // Each bound starts at the opposite extent and is moved by the coordinates. The
        // comparisons below therefore fail both when an entity lies outside the header's box and
        // when none reaches one of its sides.
        TVertex most = drawing.extMin;
        for (const TEntity& entity : drawing.entities) {
            // The index modulo 3 gives the axis: in a LINE, 0 to 2 are the start's X, Y and Z and
            // 3 to 5 the end's.
            for (std::size_t i = 0; i < entity.coordinates.size(); ++i) {
                least[i % 3] = std::min(least[i % 3], entity.coordinates[i]);
                most[i % 3] = std::max(most[i % 3], entity.coordinates[i]);
            }
        }
        EXPECT_EQ(least, drawing.extMin);
        EXPECT_EQ(most, drawing.extMax);
    }
    // Maps are sorted by key, so begin() and rbegin() give the least and greatest Y, and within a
    // row the least and greatest X. Each row of vertices must span the full width.
    const std::map<float, std::map<float, float>> mesh = MeshCorners(picture, settings);
    EXPECT_EQ(mesh.begin()->first, 0.0f);
    EXPECT_EQ(mesh.rbegin()->first, static_cast<float>(top));
    for (const auto& [y, row] : mesh) {
        EXPECT_EQ(row.begin()->first, 0.0f);
        EXPECT_EQ(row.rbegin()->first, static_cast<float>(right));
    }
}

// Walks the corners of the grid and asks each of the three outputs for the height there; all must
// give that of the pixel the grid assigns to the corner.
TEST_P(TrueGeometryGridTest, ProfilesPointsAndMeshAgreeOnEveryRow) {
    const TPicture8& picture = Picture();
    const TReliefSettings settings = GridSettings();
    const TPictureGrid grid = Grid();
    TReliefSettings points = settings;
    points.mode = TExportMode::emPixelPoints;
    const std::vector<TEntity> cloud = Export(picture, points).entities;
    const std::vector<std::vector<TVertex>> profiles = Profiles(Export(picture, settings).entities);
    const std::map<float, std::map<float, float>> mesh = MeshCorners(picture, settings);
    // One profile on each row's top edge and one on the bottom edge, as many as the
    // rows of corners.
    ASSERT_EQ(profiles.size(), static_cast<std::size_t>(picture.Height()) + 1);
    // Runs on from row to row: the cloud is expected from the top row down and from left to right.
    // A 3 x 2 picture has 4 x 3 = 12 corners.
    std::size_t point = 0;
    for (std::int64_t row = 0; row <= picture.Height(); ++row) {
        const double y = CoordinateValue(grid.Y(row));
        // The step equals the row height, so profile number `row` lies on that row's top edge, and
        // the last one on the bottom edge.
        const std::vector<TVertex>& profile = profiles[static_cast<std::size_t>(row)];
        EXPECT_EQ(profile.front()[1], y);
        const auto meshRow = mesh.find(static_cast<float>(y));
        ASSERT_NE(meshRow, mesh.end());
        for (std::int64_t column = 0; column <= picture.Width(); ++column, ++point) {
            SCOPED_TRACE("corner " + std::to_string(column) + ", " + std::to_string(row));
            const double x = CoordinateValue(grid.X(column));
            // The corners at index Width() and Height() have no pixel of their own. CornerColumn
            // and CornerRow must turn them into a pixel inside the picture: the last column or
            // row, as the ramp picture expects.
            const TRgb pixel = picture.At(static_cast<int>(grid.CornerColumn(column)),
                                          static_cast<int>(grid.CornerRow(row)));
            const double z = PixelHeight(ColorSum(pixel), TFixed4{500000}, 1);
            ASSERT_LT(point, cloud.size());
            EXPECT_EQ(cloud[point].coordinates, (std::vector<double>{x, y, z}));
            // Asks only that the profile passes through the point, because a corner inside a flat
            // stretch has no vertex. At a rise, the upright piece spans the heights on both sides.
            EXPECT_TRUE(PassesThrough(profile, x, z));
            const auto vertex = meshRow->second.find(static_cast<float>(x));
            ASSERT_NE(vertex, meshRow->second.end());
            EXPECT_EQ(vertex->second, static_cast<float>(z));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PicturesAndScales, TrueGeometryGridTest,
                         testing::Combine(testing::ValuesIn(kGridPictures),
                                          testing::ValuesIn(kGridScales)),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "ramp 3 x 2 at 0.1" becomes "ramp_3_x_2_at_0_1".
                             std::string name = std::string(std::get<0>(info.param).name) + " at " +
                                                std::get<1>(info.param);
                             for (char& c : name) {
                                 // std::isalnum needs a value in the range of unsigned char; a
                                 // negative char would be undefined behaviour.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

TEST_F(TrueGeometryTest, ProfilesTurnOnlyWhereThePictureDoes) {
    struct TCase {
        const char* name;
        TPicture8 picture;
        // Five stripes of alternating height make five flat pieces and the four upright ones
        // between them, 9 in all; a row of one height makes 1.
        std::size_t piecesPerProfile;  // 0: not all alike
        const char* depth = "50";
    };
    TPicture8 oneSum(2, 2);  // two colours, one sum: one height
    // 3 x 90 and 0 + 135 + 135 are both 270, so the change of colour must not produce a vertex.
    oneSum.At(0, 0) = oneSum.At(1, 1) = {90, 90, 90};
    oneSum.At(1, 0) = oneSum.At(0, 1) = {0, 135, 135};
    const TPicture8 stripes = test::GreyPicture({{0, 255, 0, 255, 0}, {255, 0, 255, 0, 255}});
    const TCase cases[] = {
        {"flat grey", test::GreyPicture({{100, 100, 100, 100}, {100, 100, 100, 100}}), 1},
        {"flat black", test::GreyPicture({{0, 0, 0}}), 1},
        {"colours of one sum", oneSum, 1},
        {"depth 0", stripes, 1, "0"},
        {"stripes", stripes, 9},
        {"grey levels", test::GreyPicture({{0, 100, 100, 200}, {50, 50, 255, 255}}), 0},
    };
    for (const TCase& c : cases) {
        for (const TProfileGeometry geometry :
             {TProfileGeometry::pgLines, TProfileGeometry::pgPolylines}) {
            SCOPED_TRACE(std::string(c.name) +
                         (geometry == TProfileGeometry::pgLines ? ", lines" : ", polylines"));
            TReliefSettings settings = Settings(c.picture, "0.56");
            settings.geometry = geometry;
            settings.maxDepth = c.depth;
            // Only the X of the right edge is wanted, so the plan is read with a height of 0.
            const double right = CoordinateValue(ReadReliefPlan(settings, c.picture.Width(), 0)
                                                     .pictureGrid.Get()
                                                     .X(c.picture.Width()));
            const std::vector<std::vector<TVertex>> profiles =
                Profiles(Export(c.picture, settings).entities);
            // Even profiles start at the left edge and odd ones at the right, so each begins on
            // the side where the one before it ended.
            for (std::size_t k = 0; k < profiles.size(); ++k) {
                const std::vector<TVertex>& profile = profiles[k];
                // Back and forth over the same columns.
                EXPECT_EQ(profile.front()[0], k % 2 == 0 ? 0 : right);
                EXPECT_EQ(profile.back()[0], k % 2 == 0 ? right : 0);
                if (c.piecesPerProfile != 0) {
                    // A profile of n vertices has n - 1 pieces.
                    EXPECT_EQ(profile.size() - 1, c.piecesPerProfile);
                }
                for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
                    const TVertex& a = profile[i];
                    const TVertex& b = profile[i + 1];
                    // A piece of no length is neither flat nor upright, and a slanted one is
                    // neither as well, so the check below rejects both.
                    const bool flat = a[2] == b[2] && a[0] != b[0];
                    const bool upright = a[0] == b[0] && a[2] != b[2];
                    EXPECT_TRUE(flat || upright) << "a piece of no length, or slanted";
                    // Pieces alternate: two flat ones in a row would be one.
                    if (i > 0) {
                        // The piece before is flat when its two ends share a height, so this
                        // demands that flat and upright take turns. Two upright pieces in a row
                        // fail just as two flat ones do.
                        EXPECT_NE(flat, profile[i - 1][2] == a[2]);
                    }
                }
            }
        }
    }
}

// Checks the positions of the profiles without exporting anything: for each profile, the row of
// pixels it samples and its Y.
TEST(TrueGeometryProfilesTest, EachSamplesTheRowWhoseSpanHoldsIt) {
    struct TCase {
        const char* name;
        const char* scale;
        const char* step;
        const char* bound;
        int height;
        // An edge between two rows belongs to the lower one: with two rows at scale 1, Y 1 samples
        // row 1. The picture's bottom edge still belongs to the last row, so Y 0 samples row 1
        // too.
        std::vector<std::int64_t> rows;
        // The first Y is the picture's top, not the bound: one row at scale 2 starts at 2 although
        // the bound is 3.
        std::vector<std::int64_t> ys;  // ten-thousandths
    };
    // The bound divided by the step, rounded down, plus one gives the number of profiles: 2.8 and
    // 1 give three, at 2.8, 1.8 and 0.8. At 0.56 the second row spans 2.24 to 1.68 and the fourth
    // 1.12 to 0.56, hence rows 1 and 3.
    const TCase cases[] = {
        {"on every top edge, then the bottom edge", "1", "1", "2", 2, {0, 1, 1}, {20000, 10000, 0}},
        {"half steps", "1", "0.5", "2", 2, {0, 0, 1, 1, 1}, {20000, 15000, 10000, 5000, 0}},
        {"a step that is not the scale", "0.56", "1", "2.8", 5, {0, 1, 3}, {28000, 18000, 8000}},
        {"past the picture: white", "2", "1", "3", 1, {0, 0, 0, 1}, {20000, 10000, 0, -10000}},
        {"a negative step goes down as well", "1", "-1", "1", 1, {0, 0}, {10000, 0}},
        {"no rows at all", "1", "1", "0", 0, {0}, {0}},
        {"a negative bound: no profile", "1", "1", "-1", 3, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefSettings settings;
        settings.trueGeometry = true;
        settings.scale = c.scale;
        settings.lineStep = c.step;
        settings.matrixHeight = c.bound;
        const TGridProfiles profiles = ReadReliefPlan(settings, 3, c.height).gridProfiles.Get();
        std::vector<std::int64_t> rows;
        std::vector<std::int64_t> ys;
        // A negative bound must give a count of 0, so that both lists stay empty.
        for (std::int64_t k = 0; k < profiles.Count(); ++k) {
            rows.push_back(profiles.Row(k));
            ys.push_back(profiles.Y(k));
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(ys, c.ys);
    }
}

// Runs each template through CopyTemplate and compares the whole copy, then checks that
// MeasureTemplate foretells its size.
TEST(TrueGeometryHeaderTest, VariablesGoAtTheStartOfTheHeader) {
    struct TCase {
        const char* name;
        std::string templateText;
        std::string copy;
    };
    // A plain marker takes the place of real header variables, so that its position in the copy is
    // easy to see; CopyTemplate is expected to insert it unchanged.
    const std::string vars = "[vars]\r\n";
    const std::string longText(100, 'x');
    // The copies also fix how lines are treated: LF becomes CR LF, a lone CR is dropped, and a
    // last line without an ending gets one. Group codes count with or without padding, and "
    // $INSUNITS " is recognised despite its blanks.
    const TCase cases[] = {
        {"a header",
         "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
         "  0\nSECTION\n  2\nENTITIES\n  0\n",
         "  0\r\nSECTION\r\n  2\r\nHEADER\r\n" + vars +
             "  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n  0\r\nENDSEC\r\n"
             "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\n"},
        {"no header: one of their own before the first section",
         "  0\nSECTION\n  2\nTABLES\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0",
         "  0\r\nSECTION\r\n  2\r\nHEADER\r\n" + vars +
             "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nENDSEC\r\n"
             "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\n"},
        {"the template's own extents and units are left out, values and all",
         "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$EXTMIN\r\n10\r\n1\r\n20\r\n2\r\n30\r\n3\r\n"
         "9\r\n$ACADVER\r\n1\r\nAC1009\r\n9\r\n $INSUNITS \r\n70\r\n1\r\n9\r\n$EXTMAX\r\n"
         "10\r\n" +
             longText + "\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\n",
         "0\r\nSECTION\r\n2\r\nHEADER\r\n" + vars +
             "9\r\n$ACADVER\r\n1\r\nAC1009\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n"
             "0\r\n"},
        {"long lines pass whole",
         "999\n" + longText + "\n  0\nSECTION\n  2\nHEADER\n  9\n$" + longText + "\n  1\n" +
             longText + "\n  0\nENDSEC\n  0\n",
         "999\r\n" + longText + "\r\n  0\r\nSECTION\r\n  2\r\nHEADER\r\n" + vars + "  9\r\n$" +
             longText + "\r\n  1\r\n" + longText + "\r\n  0\r\nENDSEC\r\n  0\r\n"},
        {"no sections: a copy as it stands", "HEAD\nLONE\rCR\r\n  0", "HEAD\r\nLONECR\r\n  0\r\n"},
        {"a Ctrl-Z ends the template", "  0\nSECTION\n  2\nHEADER\n\x1a  9\n$ACADVER\n",
         "  0\r\nSECTION\r\n  2\r\nHEADER\r\n" + vars},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TStringSink sink;
        // Only the template is copied here, so neither the height nor the scale enters the
        // expected text.
        TDxfWriter writer(sink, 0, TFixed4{10000});
        std::istringstream in(c.templateText);
        const bool placed = writer.CopyTemplate(in, "or.dxf", vars);
        writer.Flush();
        EXPECT_EQ(sink.text, c.copy);
        // The result must say whether the variables were placed; of these cases, only the one
        // without sections expects false.
        EXPECT_EQ(placed, c.copy.find(vars) != std::string::npos);
        // A second stream is needed because copying has already consumed the first.
        std::istringstream measured(c.templateText);
        const TTemplateCopySize size = MeasureTemplate(measured, "or.dxf");
        EXPECT_EQ(size.gridVariables, placed);
        // size.grid leaves out the variables themselves, so their 8 bytes are added when they were
        // placed. Without sections nothing is added, and the copy's 6 + 8 + 5 = 19 bytes must be
        // size.grid alone.
        EXPECT_EQ(size.grid + (placed ? static_cast<std::int64_t>(vars.size()) : 0),
                  static_cast<std::int64_t>(c.copy.size()));
    }
}

}  // namespace
}  // namespace relief
