#include "drawing_size.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>

#include "dxf_writer.h"
#include "errors.h"
#include "run_export.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

using test::GreyPicture;

struct TPictureCase {
    const char* name;
    TPicture8 picture;
};

struct TSettingsCase {
    const char* name;
    std::function<void(TReliefSettings&)> change;
};

/// The bytes the template's copy adds: line ends become CR LF, a lone CR goes.
std::int64_t TemplateCopyBytes(const std::string& templateText) {
    test::TStringSink sink;
    TDxfWriter writer(sink, 0, "1", ".");
    std::istringstream in(templateText);
    writer.CopyTemplate(in, "or.dxf");
    writer.Flush();
    return writer.BytesWritten();
}

TEST(DrawingSizeTest, MatchesWhatTheExportWrites) {
    // Stripes break every profile at every column, the grey ramp at every other; equal sums
    // in a row and pictures narrower than the point scan's size test the edges.
    const TPictureCase pictures[] = {
        {"stripes 6 x 3",
         GreyPicture(
             {{0, 255, 0, 255, 0, 255}, {255, 0, 255, 0, 255, 0}, {0, 0, 0, 255, 255, 255}})},
        {"ramp 5 x 2", GreyPicture({{0, 0, 100, 100, 200}, {250, 249, 248, 255, 255}})},
        {"black 1 x 1", GreyPicture({{0}})},
        {"white 3 x 2", GreyPicture({{255, 255, 255}, {255, 255, 255}})},
        {"one row with a dark edge", GreyPicture({{10, 255, 255, 255}})},
        // A polyline does not repeat the point where a profile steps at its end column.
        {"white edges beside dark", GreyPicture({{255, 0, 0}, {0, 0, 255}, {255, 0, 255}})},
        {"empty", TPicture8()},
    };
    const TSettingsCase settings[] = {
        {"lines", [](TReliefSettings&) {}},
        {"lines, step 0.3, bound past the picture",
         [](TReliefSettings& s) {
             s.lineStep = "0.3";
             s.matrixHeight = "7.1";
         }},
        {"lines, scale 0.5, step -0.25",
         [](TReliefSettings& s) {
             s.scale = "0.5";
             s.lineStep = "-0.25";
         }},
        {"lines, concave, depth 0.0001",
         [](TReliefSettings& s) {
             s.concave = true;
             s.maxDepth = "0.0001";
         }},
        {"lines, depth 0: one height", [](TReliefSettings& s) { s.maxDepth = "0"; }},
        {"lines, negative bound", [](TReliefSettings& s) { s.matrixHeight = "-1"; }},
        {"polylines", [](TReliefSettings& s) { s.geometry = TProfileGeometry::pgPolylines; }},
        {"polylines, concave, step 0.3, bound past the picture",
         [](TReliefSettings& s) {
             s.geometry = TProfileGeometry::pgPolylines;
             s.concave = true;
             s.lineStep = "0.3";
             s.matrixHeight = "7.1";
         }},
        {"polylines, depth 0: one height",
         [](TReliefSettings& s) {
             s.geometry = TProfileGeometry::pgPolylines;
             s.maxDepth = "0";
         }},
        {"points", [](TReliefSettings& s) { s.mode = TExportMode::emPixelPoints; }},
        {"bw 750", [](TReliefSettings& s) { s.mode = TExportMode::emThresholdPoints; }},
        {"bw 766: white too",
         [](TReliefSettings& s) {
             s.mode = TExportMode::emThresholdPoints;
             s.threshold = "766";
         }},
        {"bw 0: nothing, whatever the scale",
         [](TReliefSettings& s) {
             s.mode = TExportMode::emThresholdPoints;
             s.threshold = "0";
             s.scale = "abc";
         }},
    };
    const std::string templateText = "HEAD\nLONE\rCR\r\n  0";
    test::TTempFolder folder;
    test::WriteFile(folder / "or.dxf", templateText);
    const std::int64_t templateBytes = TemplateCopyBytes(templateText);
    for (const TPictureCase& picture : pictures) {
        for (const TSettingsCase& setting : settings) {
            SCOPED_TRACE(std::string(picture.name) + ", " + setting.name);
            TReliefSettings s;
            s.matrixHeight = std::to_string(picture.picture.Height());
            setting.change(s);
            const int width = picture.picture.Width();
            const int height = picture.picture.Height();
            const TDrawingSize size =
                MeasureDrawing(s, picture.picture, width, height, templateBytes);
            const TExportResult written =
                RunExport(s, picture.picture, width, height, (folder / "out.dxf").string(),
                          (folder / "or.dxf").string());
            EXPECT_TRUE(size.exact);
            EXPECT_EQ(size.entities, written.entities);
            EXPECT_EQ(size.bytes, written.bytes);
            EXPECT_EQ(size.bytes, static_cast<std::int64_t>(fs::file_size(folder / "out.dxf")));
        }
    }
}

TEST(DrawingSizeTest, PointScanSizesBeyondThePicture) {
    // The sizes remembered at loading bound the point scans, white past the picture.
    TReliefSettings s;
    s.mode = TExportMode::emPixelPoints;
    const TDrawingSize size = MeasureDrawing(s, GreyPicture({{0}}), 999, 99, 0);
    EXPECT_EQ(size.entities, 1000 * 100);
    // Sizes no real picture has saturate rather than overflow.
    const TDrawingSize huge = MeasureDrawing(s, GreyPicture({{0}}), 2147483647, 2147483647, 0);
    EXPECT_FALSE(huge.exact);
    EXPECT_EQ(huge.bytes, std::numeric_limits<std::int64_t>::max());
}

TEST(DrawingSizeTest, ThrowsWhatTheExportThrowsBeforeItsFirstEntity) {
    struct TCase {
        const char* name;
        std::function<void(TReliefSettings&)> change;
    };
    const TCase cases[] = {
        {"scale zero", [](TReliefSettings& s) { s.scale = "0"; }},
        {"step zero", [](TReliefSettings& s) { s.lineStep = "0"; }},
        {"step", [](TReliefSettings& s) { s.lineStep = "x"; }},
        {"depth", [](TReliefSettings& s) { s.maxDepth = "5 0"; }},
        {"bound", [](TReliefSettings& s) { s.matrixHeight = "Edit4"; }},
        {"too many profiles", [](TReliefSettings& s) { s.matrixHeight = "1e12"; }},
        {"threshold in points",
         [](TReliefSettings& s) {
             s.mode = TExportMode::emPixelPoints;
             s.threshold = "x";
         }},
        {"points depth",
         [](TReliefSettings& s) {
             s.mode = TExportMode::emPixelPoints;
             s.maxDepth = "x";
         }},
        {"bw scale with a dark pixel",
         [](TReliefSettings& s) {
             s.mode = TExportMode::emThresholdPoints;
             s.scale = "x";
         }},
    };
    const TPicture8 picture = GreyPicture({{0, 255}});
    test::TTempFolder folder;
    test::WriteFile(folder / "or.dxf", "  0\n");
    auto messageOf = [](const std::function<void()>& action) -> std::string {
        try {
            action();
        } catch (const TProgramMessage& error) {
            return std::string("message: ") + error.what();
        } catch (const TConversionError& error) {
            return std::string("conversion: ") + error.what();
        }
        return "nothing thrown";
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefSettings s;
        s.matrixHeight = "1";
        c.change(s);
        const std::string measured = messageOf([&] { MeasureDrawing(s, picture, 2, 1, 4); });
        const std::string exported = messageOf([&] {
            RunExport(s, picture, 2, 1, (folder / "out.dxf").string(),
                      (folder / "or.dxf").string());
        });
        EXPECT_NE(measured, "nothing thrown");
        EXPECT_EQ(measured, exported);
    }
}

}  // namespace
}  // namespace relief
