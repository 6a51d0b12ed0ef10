/*
 * Checks that the size predicted for a drawing equals what the export then writes for the same
 * plan, picture and template. The first test crosses templates, pictures and settings, and
 * compares entities and bytes with both the export's result and the file on disk. The second
 * measures without exporting, with sizes far larger than the picture, up to the point where the
 * byte total saturates. The third asks that measuring and exporting fail with the same error and
 * text. The export reads its template from disk, while measuring takes the sizes counted from it.
 */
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

// The name goes into the failure trace; width, height and the default bound are taken from the
// picture itself.
struct TPictureCase {
    const char* name;
    TPicture8 picture;
};

// The change works on fresh settings whose matrixHeight is already filled in, so a case states
// just what differs and may replace that bound.
struct TSettingsCase {
    const char* name;
    std::function<void(TReliefSettings&)> change;
};

/// The bytes the template's copy adds in either geometry: line ends become CR LF, a lone CR
/// goes.
TTemplateCopySize TemplateCopy(const std::string& templateText) {
    std::istringstream in(templateText);
    return MeasureTemplate(in, "or.dxf");
}

// 4 templates, 7 pictures and 20 settings make 560 exports. They cross fully because the length of
// a record, the template's header and the number of entities may depend on one another, above all
// in the true geometry.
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
    // Numbers are held as text in the settings, so a case can also carry text that is no number,
    // such as the scale abc further down.
    const TSettingsCase settings[] = {
        {"lines", [](TReliefSettings&) {}},
        {"lines, step 0.3, bound past the picture",
         [](TReliefSettings& s) {
             s.lineStep = "0.3";
             // No picture here has more than 3 rows, so 7.1 lies past them all. 7.1 / 0.3 is about
             // 23.7, so the bound is also no whole number of steps.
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
             // A white pixel sums to 3 x 255 = 765, so 766 is the lowest whole threshold that lies
             // above white.
             s.threshold = "766";
         }},
        {"bw 0: nothing, whatever the scale",
         [](TReliefSettings& s) {
             s.mode = TExportMode::emThresholdPoints;
             s.threshold = "0";
             // With no pixel to draw, the unreadable scale must not raise an error in either the
             // measure or the export. The case with a dark pixel in the last test is the
             // counterpart, where it must.
             s.scale = "abc";
         }},
        // The true geometry's numbers have no fixed width, and its header holds the extents.
        {"true lines", [](TReliefSettings& s) { s.trueGeometry = true; }},
        {"true lines, concave, scale 0.56, step 0.3, bound past the picture",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.concave = true;
             s.scale = "0.56";
             s.lineStep = "0.3";
             s.matrixHeight = "7.1";
         }},
        {"true polylines, depth 12.3456",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.geometry = TProfileGeometry::pgPolylines;
             s.maxDepth = "12.3456";
         }},
        {"true polylines, negative scale",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.geometry = TProfileGeometry::pgPolylines;
             // A negative scale can turn coordinates negative, and where numbers have no fixed
             // width a minus sign is one more byte to count.
             s.scale = "-2";
         }},
        {"true points, scale 0.1",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.mode = TExportMode::emPixelPoints;
             s.scale = "0.1";
         }},
        {"true bw 750",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.mode = TExportMode::emThresholdPoints;
         }},
        {"true bw 0: nothing",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.mode = TExportMode::emThresholdPoints;
             s.threshold = "0";
         }},
    };
    // Templates whose header the true geometry fills or makes, one with a lone CR and no last
    // line break.
    const std::string templates[] = {
        "999\nLONE\rCR\r\n  0\nSECTION\n  2\nENTITIES\n  0",
        test::ShippedTemplate(),
        "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n1\n 20\n2\n 30\n3\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n  0\n",
        "  0\nSECTION\n  2\nENTITIES\n  0\n",
    };
    // One folder serves all the runs, so out.dxf is written again by each export and its size has
    // to be read before the next one.
    test::TTempFolder folder;
    for (const std::string& templateText : templates) {
        test::WriteFile(folder / "or.dxf", templateText);
        // Neither the file nor its measured copy depends on the picture or the settings, so both
        // are made once per template, from the same text.
        const TTemplateCopySize templateCopy = TemplateCopy(templateText);
        for (const TPictureCase& picture : pictures) {
            for (const TSettingsCase& setting : settings) {
                // Thirty characters are enough to tell the last two templates apart: they differ
                // from the 17th on, HEADER against ENTITIES.
                SCOPED_TRACE(std::string(picture.name) + ", " + setting.name + ", template " +
                             templateText.substr(0, 30));
                TReliefSettings s;
                // Must come before the change, or the cases that set a bound of 7.1 or -1 would
                // lose it. The empty picture gets the bound 0.
                s.matrixHeight = std::to_string(picture.picture.Height());
                setting.change(s);
                // The sizes are passed apart from the picture. Here they agree with it; the next
                // test lets them differ.
                const int width = picture.picture.Width();
                const int height = picture.picture.Height();
                const TDrawingSize size = MeasureDrawing(
                    test::PlanOf(s, picture.picture), picture.picture, width, height, templateCopy);
                const TExportResult written =
                    RunExport(test::PlanOf(s, picture.picture), picture.picture, width, height,
                              (folder / "out.dxf").string(), (folder / "or.dxf").string());
                EXPECT_TRUE(size.exact);
                EXPECT_EQ(size.entities, written.entities);
                EXPECT_EQ(size.bytes, written.bytes);
                // The export's own byte count is not enough, since it could share a mistake with
                // the measure; the file shows what reached the disk. The cast avoids comparing
                // signed with unsigned.
                EXPECT_EQ(size.bytes, static_cast<std::int64_t>(fs::file_size(folder / "out.dxf")));
            }
        }
    }
}

TEST(DrawingSizeTest, PointScanSizesBeyondThePicture) {
    // The sizes remembered at loading bound the point scans, white past the picture.
    TReliefSettings s;
    s.mode = TExportMode::emPixelPoints;
    const TDrawingSize size =
        MeasureDrawing(test::PlanOf(s, GreyPicture({{0}})), GreyPicture({{0}}), 999, 99, 0);
    // The count is one more than the size in both directions: 999 gives 1000 columns and 99 gives
    // 100 rows, although the picture holds a single pixel.
    EXPECT_EQ(size.entities, 1000 * 100);
    // Sizes no real picture has saturate rather than overflow.
    const TDrawingSize huge = MeasureDrawing(test::PlanOf(s, GreyPicture({{0}})),
                                             GreyPicture({{0}}), 2147483647, 2147483647, 0);
    EXPECT_FALSE(huge.exact);
    // One more than 2147483647 is 2^31, so the scan would have 2^62 points, which a signed 64-bit
    // count still holds. At two bytes a point the total would already be 2^63, one past the
    // largest value.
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
             // Text that is no number is refused as a threshold outside the threshold mode too.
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
             // The picture's first pixel is 0, so there is a point to draw and the scale is
             // needed.
             s.scale = "x";
         }},
        {"true: scale zero",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.scale = "0";
         }},
        {"true: step zero",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.lineStep = "0";
         }},
        {"true: depth",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.maxDepth = "x";
         }},
        {"true: a bound that is no fixed-four number",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             // In ten-thousandths 1e20 is 1e24, more than 64 bits can hold, while the 3e11 of the
             // last case is 3e15 and fits.
             s.matrixHeight = "1e20";
         }},
        {"true: a picture reaching past exact coordinates",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.mode = TExportMode::emPixelPoints;
             s.scale = "1e11";
         }},
        {"true: profiles reaching past exact coordinates",
         [](TReliefSettings& s) {
             s.trueGeometry = true;
             s.lineStep = "1e11";
             // 3e11 / 1e11 is just three steps, so this case turns on the size of the coordinates,
             // unlike the bound of 1e12 above, which asks for too many profiles.
             s.matrixHeight = "3e11";
         }},
    };
    const TPicture8 picture = GreyPicture({{0, 255}});
    test::TTempFolder folder;
    test::WriteFile(folder / "or.dxf", test::kEntitiesTemplate);
    // The prefix keeps the two error types apart, so equal text from different types still fails
    // the comparison. An exception of another type passes through and fails the test.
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
        // The plan is built inside the action, so an error raised while planning is caught as well
        // as one raised while measuring. The returned size is dropped.
        const std::string measured = messageOf([&] {
            MeasureDrawing(test::PlanOf(s, picture), picture, 2, 1, TTemplateCopySize{5, 5});
        });
        const std::string exported = messageOf([&] {
            RunExport(test::PlanOf(s, picture), picture, 2, 1, (folder / "out.dxf").string(),
                      (folder / "or.dxf").string());
        });
        // Without this check, a case where neither side throws would pass, because both strings
        // would be equal.
        EXPECT_NE(measured, "nothing thrown");
        EXPECT_EQ(measured, exported);
    }
}

}  // namespace
}  // namespace relief
