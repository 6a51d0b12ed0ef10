#include "view_figures.h"

#include <cmath>

#include "counts.h"
#include "dxf_writer.h"
#include "export_files.h"
#include "heights.h"

namespace relief {
namespace {

/// A length for the eye: two decimals at most.
std::string Short(double value, std::string_view separator) {
    const std::optional<std::int64_t> hundredths = RoundHalfEven(TExtended(value) * 100);
    if (!hundredths)
        return FormatGeneral(value, separator);
    // Adding zero turns a negative zero into a plain one.
    return FormatGeneral(TExtended(*hundredths) / 100 + 0.0, separator);
}

/// A coordinate of the true geometry as it is written, in ten-thousandths: exact.
std::string Coordinate(std::int64_t count, std::string_view separator) {
    std::string text = CoordinateText(count);
    if (const std::size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separator);
    return text;
}

/// Where the true geometry's drawing lies, as its header says, and the heights it spans.
std::string ExtentFigures(const TDrawingBox& box, bool flat, std::string_view separator) {
    if (box.empty)
        return "габариты: чертёж пуст";
    std::string text = "габариты от (" + Coordinate(box.minX, separator) + "; " +
                       Coordinate(box.minY, separator) + ") до (" +
                       Coordinate(box.maxX, separator) + "; " + Coordinate(box.maxY, separator) +
                       ") мм";
    if (flat)
        return text + ", точки плоские";
    return text + ", высоты " + Short(box.minZ, separator) + " … " + Short(box.maxZ, separator) +
           " мм";
}

/// Where the true geometry's outputs lie as the view sees them: the corners of the picture, or
/// of its profiles, and the heights of its darkest and lightest pixels. A mesh lies so; a
/// drawing, until the export's count of its entities gives their own extents.
TDrawingBox ViewBox(const TReliefGrid& grid, const TViewSettings& settings) {
    const TPictureGrid& corners = *settings.pictureGrid;
    std::int64_t top = corners.Y(0);
    std::int64_t bottom = corners.Y(corners.Height());
    if (settings.gridProfiles) {
        if (settings.gridProfiles->Count() == 0)
            return {};
        top = settings.gridProfiles->Y(0);
        bottom = settings.gridProfiles->Y(settings.gridProfiles->Count() - 1);
    }
    TDrawingBox box;
    for (const int sum : {grid.DarkestSum(), grid.LightestSum()}) {
        const double z = PixelHeight(sum, settings.maxDepth, settings.reliefSign);
        box.Add(corners.X(0), top, z);
        box.Add(corners.X(corners.Width()), bottom, z);
    }
    return box;
}

/// The heights an STL solid spans, from its flat bottom under the lowest height any colour
/// gives to the highest.
std::string SolidHeights(const TViewSettings& settings, std::string_view separator) {
    const double black = PixelHeight(0, settings.maxDepth, settings.reliefSign);
    const double white = PixelHeight(kWhiteSum, settings.maxDepth, settings.reliefSign);
    // In the single precision the file holds it in.
    const float bottom =
        static_cast<float>(std::min(black, white) - settings.mesh->base->ToDouble());
    return Short(bottom, separator) + " … " + Short(std::max(black, white), separator) + " мм";
}

}  // namespace

std::string ReliefFigures(const TReliefGrid& grid, const TViewSettings& settings,
                          const TReliefFrame& frame, std::string_view separator,
                          const TDrawingBox* box) {
    const bool lines = settings.mode == TExportMode::emLineProfiles;
    const bool flat = settings.mode == TExportMode::emThresholdPoints;
    std::string text;
    if (settings.pictureGrid) {
        text =
            ExtentFigures(box && !settings.mesh ? *box : ViewBox(grid, settings), flat, separator);
    } else {
        // Signed as the boxes are: a negative scale or matrix height shows as typed, and the
        // warning under it says what the drawing makes of it.
        const double width = ScaledCoordinate(settings.scale, grid.PictureWidth());
        const bool noProfiles = lines && settings.matrixHeight.Compare(0.0) < 0;
        const double height = noProfiles ? static_cast<double>(settings.matrixHeight.ToLongDouble())
                              : lines    ? frame.lastProfile
                                         : ScaledCoordinate(settings.scale, grid.PictureHeight());
        text = "матрица " + Short(width, separator) + " x " + Short(height, separator) + " мм";
        if (flat) {
            text += ", точки плоские";
        } else {
            const double darkest =
                PixelHeight(grid.DarkestSum(), settings.maxDepth, settings.reliefSign);
            const double white = PixelHeight(kWhiteSum, settings.maxDepth, settings.reliefSign);
            text += ", высоты " + Short(std::min(darkest, white), separator) + " … " +
                    Short(std::max(darkest, white), separator) + " мм";
        }
    }
    if (settings.mesh && settings.mesh->base)
        text += ", с основанием " + SolidHeights(settings, separator);
    if (!flat && settings.exaggeration != 1)
        text += ", в рельефе ×" + FormatGeneral(settings.exaggeration, separator);
    if (lines) {
        text += "\nпрофилей " + std::to_string(frame.profiles);
        if (frame.profileEvery > 1 && frame.profiles > 1)
            text += " (показан каждый " + std::to_string(frame.profileEvery) + "-й)";
    }
    return text;
}

std::string ExportFigures(TExportMode mode, std::int64_t entities, std::int64_t bytes, bool exact,
                          std::string_view separator, TProfileGeometry geometry) {
    const std::string bound = exact ? "" : "не более ";
    const bool lines = mode == TExportMode::emLineProfiles;
    const char* entity = !lines                                      ? " POINT"
                         : geometry == TProfileGeometry::pgPolylines ? " POLYLINE"
                                                                     : " LINE";
    return "экспорт: " + bound + std::to_string(entities) + entity + ", " + bound +
           ByteSize(bytes, separator);
}

double AutoExaggeration(const TReliefGrid& grid, const TViewSettings& settings) {
    // Deep enough to read the shape at once, yet plainly a relief rather than a tower.
    constexpr double kShareOfLongerSide = 0.1;
    const double span =
        std::fabs(PixelHeight(grid.DarkestSum(), settings.maxDepth, 1) -
                  PixelHeight(LightestReached(grid, settings), settings.maxDepth, 1));
    const double side = std::fabs(
        ScaledCoordinate(settings.scale, std::max(grid.PictureWidth(), grid.PictureHeight())));
    if (!(span > 0) || !(side > 0))
        return 1;
    // Deep reliefs are drawn as they are: only flat ones are worth exaggerating.
    const double exact = std::max(1.0, kShareOfLongerSide * side / span);
    // Two significant digits: the figure shown is the one used.
    const double unit = std::pow(10.0, std::floor(std::log10(exact)) - 1);
    return std::round(exact / unit) * unit;
}

std::string MeshFigures(std::uint64_t triangles, std::int64_t bytes, std::string_view separator) {
    return "экспорт: STL, треугольников: " + std::to_string(triangles) + ", " +
           ByteSize(bytes, separator);
}

TTemplateCopySize TemplateCopySize(const std::string& templatePath) {
    TTemplateFile file(templatePath);
    return MeasureTemplate(file.Stream(), file.Path());
}

}  // namespace relief
