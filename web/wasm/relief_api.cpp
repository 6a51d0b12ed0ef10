// The core as the page's worker calls it: plain functions over JavaScript values. Each worker
// holds at most one picture and the grid reduced from it.
#include "relief_api.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "browser_drawing.h"
#include "counts.h"
#include "drawing_size.h"
#include "error_messages.h"
#include "errors.h"
#include "heights.h"
#include "matrix_sizing.h"
#include "other_pictures.h"
#include "output_name.h"
#include "picture_loader.h"
#include "relief_grid.h"
#include "relief_render.h"
#include "run_export.h"
#include "scan_heights.h"
#include "stl_mesh.h"
#include "view_figures.h"
#include "view_settings.h"

using emscripten::val;

namespace relief::web {
namespace {

// The template the export copies, embedded in the module.
const char* const kTemplatePath = "/or.dxf";
// What failed, as the window's error reports name it.
const char* const kCommandFailed = "Команда не выполнена";
const char* const kCountFailed = "Подсчёт не выполнен";

std::optional<TPicture8> picture;
std::shared_ptr<const TReliefGrid> grid;
std::optional<TViewSettings> viewSettings;  // the last settings the view could draw
TRenderBuffers renderBuffers;               // kept from frame to frame, as the window keeps them

/// A picture in a format only the browser decodes.
struct TOtherFormat {};

TPicture8 RefuseOtherFormat(TByteSource&, const std::string&) {
    throw TOtherFormat{};
}

std::string Text(const val& object, const char* key) {
    return object[key].as<std::string>();
}

TReliefSettings SettingsFrom(const val& from) {
    TReliefSettings settings;
    settings.maxDepth = Text(from, "maxDepth");
    settings.scale = Text(from, "scale");
    settings.matrixWidth = Text(from, "matrixWidth");
    settings.matrixHeight = Text(from, "matrixHeight");
    settings.lineStep = Text(from, "lineStep");
    settings.threshold = Text(from, "threshold");
    settings.concave = from["concave"].as<bool>();
    const std::string mode = Text(from, "mode");
    settings.mode = mode == "points" ? TExportMode::emPixelPoints
                    : mode == "bw"   ? TExportMode::emThresholdPoints
                                     : TExportMode::emLineProfiles;
    if (from["polylines"].as<bool>())
        settings.geometry = TProfileGeometry::pgPolylines;
    settings.trueGeometry = from["trueGeometry"].as<bool>();
    settings.decimalSeparator = Text(from, "separator");
    return settings;
}

}  // namespace

val Failure(std::exception_ptr failure, std::string_view separator, std::string_view command) {
    val result = val::object();
    result.set("ok", false);
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        const TErrorText shown = ErrorText(error, separator, command);
        result.set("kind", std::string(shown.programMessage ? "message" : "error"));
        result.set("text", shown.text);
    }
    return result;
}

namespace {

val Success() {
    val result = val::object();
    result.set("ok", true);
    return result;
}

template <typename T>
val Copy(const T* data, std::size_t count) {
    return val(emscripten::typed_memory_view(count, data)).call<val>("slice");
}

}  // namespace

val Opened(TPicture8 loaded) {
    picture = std::move(loaded);
    grid.reset();
    val result = Success();
    result.set("width", picture->Width());
    result.set("height", picture->Height());
    return result;
}

namespace {

/// Opens the picture in `bytes` if it is a BMP; `other` says the browser must decode it (see
/// OtherPicture).
val OpenBmp(std::string bytes, std::string name) {
    try {
        UseOtherPictureFormats(RefuseOtherFormat);
        try {
            return Opened(DecodePicture(bytes, name));
        } catch (const TOtherFormat&) {
            return OtherPicture(bytes, name);
        }
    } catch (...) {
        return Failure(std::current_exception(), ".", "Рисунок " + name + " не открыт");
    }
}

/// Takes the picture the browser decoded, as red, green, blue and alpha bytes, transparency
/// laid over white as the program's own readers lay it, and turns it upright.
val OpenRgba(std::string rgba, int width, int height) {
    try {
        TPicture8 loaded = TPicture8::ForOverwrite(width, height);
        const auto* in = reinterpret_cast<const unsigned char*>(rgba.data());
        for (int y = 0; y < height; ++y) {
            TRgb* row = loaded.Row(y);
            for (int x = 0; x < width; ++x, in += 4)
                row[x] = {OverWhite(in[0], in[3]), OverWhite(in[1], in[3]),
                          OverWhite(in[2], in[3])};
        }
        return Opened(Upright(std::move(loaded)));
    } catch (...) {
        return Failure(std::current_exception(), ".", kCommandFailed);
    }
}

/// Takes a picture's pixels as PixelsOf gave them.
val OpenRgb(std::string rgb, int width, int height) {
    try {
        TPicture8 loaded = TPicture8::ForOverwrite(width, height);
        if (width > 0 && height > 0)
            std::memcpy(loaded.Row(0), rgb.data(), rgb.size());
        return Opened(std::move(loaded));
    } catch (...) {
        return Failure(std::current_exception(), ".", kCommandFailed);
    }
}

/// The picture's pixels, red, green and blue bytes row after row from the top.
val PixelsOf() {
    if (!picture || picture->IsEmpty())
        return val(emscripten::typed_memory_view(0, static_cast<const unsigned char*>(nullptr)));
    const auto* bytes = reinterpret_cast<const unsigned char*>(picture->Row(0));
    return Copy(bytes, static_cast<std::size_t>(picture->Width()) * picture->Height() * 3);
}

/// The picture's pixels as red, green, blue and opaque alpha bytes, as a canvas shows them.
val RgbaPixels() {
    if (!picture || picture->IsEmpty())
        return val::null();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(picture->Width()) * picture->Height() *
                                    4);
    std::size_t at = 0;
    for (int y = 0; y < picture->Height(); ++y) {
        const TRgb* row = picture->Row(y);
        for (int x = 0; x < picture->Width(); ++x, at += 4) {
            rgba[at] = row[x].r;
            rgba[at + 1] = row[x].g;
            rgba[at + 2] = row[x].b;
            rgba[at + 3] = 255;
        }
    }
    return Copy(rgba.data(), rgba.size());
}

/// The colour of the picture's pixel (x, y); null outside the picture.
val PixelAt(int x, int y) {
    if (!picture || x < 0 || y < 0 || x >= picture->Width() || y >= picture->Height())
        return val::null();
    const TRgb pixel = picture->Row(y)[x];
    val result = val::object();
    result.set("r", static_cast<int>(pixel.r));
    result.set("g", static_cast<int>(pixel.g));
    result.set("b", static_cast<int>(pixel.b));
    return result;
}

/// Reduces the picture for the view; its sums as arrays.
val BuildGrid() {
    if (!picture)
        return val::null();
    grid = std::make_shared<const TReliefGrid>(*picture);
    const int columns = grid->Columns(), rows = grid->Rows();
    std::vector<std::uint16_t> means, darkest, rowSums;
    means.reserve(static_cast<std::size_t>(columns) * rows);
    darkest.reserve(means.capacity());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            means.push_back(static_cast<std::uint16_t>(grid->MeanSum(column, row)));
            darkest.push_back(static_cast<std::uint16_t>(grid->MinSum(column, row)));
        }
    }
    rowSums.reserve(static_cast<std::size_t>(columns) * grid->PictureHeight());
    for (int pixelRow = 0; pixelRow < grid->PictureHeight(); ++pixelRow) {
        for (int column = 0; column < columns; ++column)
            rowSums.push_back(static_cast<std::uint16_t>(grid->RowSum(pixelRow, column)));
    }
    val result = val::object();
    result.set("pictureWidth", grid->PictureWidth());
    result.set("pictureHeight", grid->PictureHeight());
    result.set("block", grid->Block());
    result.set("columns", columns);
    result.set("rows", rows);
    result.set("darkestSum", grid->DarkestSum());
    result.set("meanSums", Copy(means.data(), means.size()));
    result.set("minSums", Copy(darkest.data(), darkest.size()));
    result.set("rowSums", Copy(rowSums.data(), rowSums.size()));
    return result;
}

const char* FieldName(TSettingField field) {
    switch (field) {
        case TSettingField::sfMaxDepth:
            return "maxDepth";
        case TSettingField::sfScale:
            return "scale";
        case TSettingField::sfMatrixWidth:
            return "matrixWidth";
        case TSettingField::sfMatrixHeight:
            return "matrixHeight";
        case TSettingField::sfLineStep:
            return "lineStep";
        case TSettingField::sfThreshold:
            return "threshold";
        case TSettingField::sfMeshStep:
            return "meshStep";
        case TSettingField::sfMeshBase:
            return "meshBase";
        case TSettingField::sfNone:
            break;
    }
    return "";
}

}  // namespace

TSettingField FieldNamed(const std::string& name) {
    for (const TSettingField field :
         {TSettingField::sfMaxDepth, TSettingField::sfScale, TSettingField::sfMatrixWidth,
          TSettingField::sfMatrixHeight, TSettingField::sfLineStep, TSettingField::sfThreshold,
          TSettingField::sfMeshStep, TSettingField::sfMeshBase}) {
        if (name == FieldName(field))
            return field;
    }
    return TSettingField::sfNone;
}

namespace {

TMeshOptions MeshOptionsFrom(const val& from, const std::string& separator) {
    return {ParseMeshStep(Text(from, "meshStep")),
            ParseMeshBase(Text(from, "meshBase"), separator)};
}

/// The settings' plan, as the export reads it, for the view: numbers it draws with,
/// or the boxes at fault and why (in Russian); with `mesh`, the STL export's own boxes too.
/// `exaggeration` null: the view picks one.
val ReadView(val from) {
    const TReliefSettings settings = SettingsFrom(from);
    const int width = picture ? picture->Width() : 0;
    const int height = picture ? picture->Height() : 0;
    const TReliefPlan plan = ReadReliefPlan(settings, width, height);
    const TViewReading reading =
        from["mesh"].as<bool>()
            ? ReadMeshViewSettings(plan, {Text(from, "meshStep"), Text(from, "meshBase")})
            : ReadViewSettings(plan);
    val result = val::object();
    val problems = val::array();
    for (const TViewProblem& problem : reading.problems) {
        val each = val::object();
        each.set("field", std::string(FieldName(problem.field)));
        each.set("message", problem.text);
        problems.call<void>("push", each);
    }
    result.set("problems", problems);
    if (!reading.settings || !grid)
        return result;
    TViewSettings view = *reading.settings;
    view.exaggeration = from["exaggeration"].isNull() ? AutoExaggeration(*grid, view)
                                                      : from["exaggeration"].as<double>();
    viewSettings = view;
    const TDrawnHeights heights(view, view.mode == TExportMode::emThresholdPoints);
    std::vector<double> drawnHeights(kWhiteSum + 1);
    for (int sum = 0; sum <= kWhiteSum; ++sum)
        drawnHeights[static_cast<std::size_t>(sum)] = heights[sum];
    val drawn = val::object();
    drawn.set("scale", view.scale.ToDouble());
    drawn.set("lineStep", view.lineStep);
    drawn.set("lastProfileBound", view.matrixHeight.LargestDoubleNotAbove());
    drawn.set("threshold", static_cast<double>(view.threshold));
    if (view.pictureGrid) {
        // The true geometry in exact ten-thousandths, which the page turns into the doubles the
        // export writes.
        drawn.set("scaleCount", static_cast<double>(view.pictureGrid->Scale().count));
        if (view.gridProfiles) {
            const TGridProfiles& profiles = *view.gridProfiles;
            drawn.set("profileCount", static_cast<double>(profiles.Count()));
            drawn.set("profileTop", static_cast<double>(profiles.Y(0)));
            drawn.set("profileStep", static_cast<double>(profiles.Y(0) - profiles.Y(1)));
        }
    }
    if (view.mode == TExportMode::emLineProfiles) {
        // The rows the profiles follow, as the export picks them: the page's own arithmetic
        // would pick the other row where a profile's position lies on a tie between two.
        std::vector<double> firsts;
        std::vector<double> rows;
        for (const TProfileRowRun& run : ProfileRowRuns(height, view)) {
            firsts.push_back(static_cast<double>(run.first));
            rows.push_back(static_cast<double>(run.row));
        }
        drawn.set("profileRunFirsts", Copy(firsts.data(), firsts.size()));
        drawn.set("profileRunRows", Copy(rows.data(), rows.size()));
    }
    drawn.set("heights", Copy(drawnHeights.data(), drawnHeights.size()));
    if (heights.Bottom())
        drawn.set("bottom", *heights.Bottom());
    result.set("view", drawn);
    return result;
}

}  // namespace

std::string ReliefFiguresText(double profiles, double profileEvery, double lastProfile,
                              std::string separator) {
    if (!grid || !viewSettings)
        return "";
    TReliefFrame frame;
    frame.profiles = static_cast<std::int64_t>(profiles);
    frame.profileEvery = static_cast<std::int64_t>(profileEvery);
    frame.lastProfile = lastProfile;
    return ReliefFigures(*grid, *viewSettings, frame, separator);
}

std::vector<TDrawingWarning> ViewWarnings() {
    if (!grid || !viewSettings)
        return {};
    return DrawingWarnings(*viewSettings, grid->DarkestSum());
}

namespace {

/// A failure of a count, as the figures under the view say it: on one line.
val CountFailure(std::exception_ptr failure, const std::string& separator) {
    val result = Failure(failure, separator, kCountFailed);
    std::string text = "экспорт: " + result["text"].as<std::string>();
    std::replace(text.begin(), text.end(), '\n', ' ');
    result.set("figures", text);
    return result;
}

/// What the export of these settings would write: its figures and its size in bytes.
val MeasureExport(val from) {
    const TReliefSettings settings = SettingsFrom(from);
    try {
        const TPicture8 none;
        const TPicture8& shown = picture ? *picture : none;
        const TDrawingSize size =
            MeasureDrawing(ReadReliefPlan(settings, shown.Width(), shown.Height()), shown,
                           shown.Width(), shown.Height(), TemplateCopySize(kTemplatePath));
        val result = Success();
        result.set("bytes", static_cast<double>(size.bytes));
        result.set("exact", size.exact);
        result.set("text", ExportFigures(settings.mode, size.entities, size.bytes, size.exact,
                                         settings.decimalSeparator, settings.geometry));
        return result;
    } catch (...) {
        return CountFailure(std::current_exception(), settings.decimalSeparator);
    }
}

/// What the mesh export of these settings would write: its triangles and bytes.
val MeasureMesh(val from) {
    const std::string separator = Text(from, "separator");
    try {
        const std::uint64_t triangles =
            MeshTriangleCount(picture ? picture->Width() : 0, picture ? picture->Height() : 0,
                              MeshOptionsFrom(from, separator));
        const std::int64_t bytes = StlFileBytes(triangles);
        val result = Success();
        result.set("bytes", static_cast<double>(bytes));
        result.set("exact", true);
        result.set("text", MeshFigures(triangles, bytes, separator));
        return result;
    } catch (...) {
        return CountFailure(std::current_exception(), separator);
    }
}

/// Writes the drawing (or with `mesh` set, the STL mesh) of the picture through `sink`,
/// telling `report` how far it has come; named after `pictureName`.
val Export(val from, bool mesh, std::string pictureName, val sink, val report) {
    const TReliefSettings settings = SettingsFrom(from);
    try {
        const TPicture8 none;
        const TPicture8& shown = picture ? *picture : none;
        TBrowserDrawings drawings(sink);
        TBrowserProgress progress(report);
        // A file picked in the browser has a name but no folder: the output is its sibling.
        const std::string output = pictureName.empty() ? std::string()
                                   : mesh              ? DeriveMeshPath("/" + pictureName)
                                                       : DeriveOutputPath("/" + pictureName);
        const TReliefPlan plan = ReadReliefPlan(settings, shown.Width(), shown.Height());
        TExportResult written;
        if (mesh) {
            written = RunMeshExport(plan, MeshOptionsFrom(from, settings.decimalSeparator), shown,
                                    output, &progress, &drawings);
        } else {
            written = RunExport(plan, shown, shown.Width(), shown.Height(), output, kTemplatePath,
                                &progress, &drawings);
        }
        val result = Success();
        result.set("name", output.empty() ? output : output.substr(1));
        result.set("entities", static_cast<double>(written.entities));
        result.set("bytes", static_cast<double>(written.bytes));
        return result;
    } catch (...) {
        return Failure(std::current_exception(), settings.decimalSeparator, kCommandFailed);
    }
}

/// The relief drawn by the core's renderer for a browser without WebGL 2, with the last
/// settings the view could draw: red, green, blue and alpha bytes row by row from the top, and
/// the profiles' figures. Null before there is anything to draw.
val RenderView(double azimuth, double elevation, double zoom, int width, int height) {
    if (!grid || !viewSettings)
        return val::null();
    const TReliefFrame frame = RenderRelief(*grid, *viewSettings, {azimuth, elevation, zoom}, width,
                                            height, &renderBuffers);
    std::vector<unsigned char> rgba(frame.pixels.size() * 4);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint32_t pixel = frame.pixels[i];
        rgba[i * 4] = static_cast<unsigned char>(pixel >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(pixel >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(pixel);
        rgba[i * 4 + 3] = static_cast<unsigned char>(pixel >> 24);
    }
    val result = val::object();
    result.set("width", frame.width);
    result.set("height", frame.height);
    result.set("rgba", Copy(rgba.data(), rgba.size()));
    result.set("profiles", static_cast<double>(frame.profiles));
    result.set("profileEvery", static_cast<double>(frame.profileEvery));
    result.set("lastProfile", frame.lastProfile);
    return result;
}

/// The matrix side a scale gives a picture side of `pixels`; null when the scale does not
/// convert.
val MatrixSideText(int pixels, std::string scale, std::string separator) {
    const std::optional<std::string> side = MatrixSide(pixels, scale, separator);
    return side ? val(*side) : val::null();
}

/// The scale a typed matrix side gives.
val ScaleForSide(std::string side, int pixels, std::string separator) {
    try {
        val result = Success();
        result.set("scale", ScaleForMatrixSide(side, pixels, separator));
        return result;
    } catch (...) {
        return Failure(std::current_exception(), separator, kCommandFailed);
    }
}

/// Whether the scale's text converts, as Enter in its box checks it.
val CheckScale(std::string scale, std::string separator) {
    try {
        ParseFixed4(TSettingField::sfScale, scale, separator);
        return Success();
    } catch (...) {
        return Failure(std::current_exception(), separator, kCommandFailed);
    }
}

}  // namespace

/// The height preview's number for a colour sum, in the window's notation.
val PreviewNumber(int colorSum, std::string maxDepth, bool convex, std::string separator) {
    try {
        const TFixed4 depth = ParseFixed4(TSettingField::sfMaxDepth, maxDepth, separator);
        val result = Success();
        result.set("height", FormatGeneral(PreviewHeight(colorSum, depth, convex), separator));
        result.set("tip", PreviewHeightTip(colorSum, depth, convex, separator));
        return result;
    } catch (...) {
        return Failure(std::current_exception(), separator, kCommandFailed);
    }
}

}  // namespace relief::web

EMSCRIPTEN_BINDINGS(reliefdxf) {
    using namespace relief::web;
    emscripten::function("openBmp", &OpenBmp);
    emscripten::function("openRgba", &OpenRgba);
    emscripten::function("openRgb", &OpenRgb);
    emscripten::function("pixels", &PixelsOf);
    emscripten::function("rgbaPixels", &RgbaPixels);
    emscripten::function("pixelAt", &PixelAt);
    emscripten::function("buildGrid", &BuildGrid);
    emscripten::function("readView", &ReadView);
    emscripten::function("reliefFigures", &ReliefFiguresText);
    emscripten::function("measureExport", &MeasureExport);
    emscripten::function("measureMesh", &MeasureMesh);
    emscripten::function("exportDrawing", &Export);
    emscripten::function("renderView", &RenderView);
    emscripten::function("matrixSide", &MatrixSideText);
    emscripten::function("scaleForSide", &ScaleForSide);
    emscripten::function("checkScale", &CheckScale);
    emscripten::function("previewNumber", &PreviewNumber);
}
