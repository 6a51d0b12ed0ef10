#include "command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <filesystem>
#include <set>

#include "errors.h"
#include "render_view.h"

namespace relief::cli {
namespace {

std::optional<TExportMode> ModeByName(const QString& name) {
    if (name == "lines")
        return TExportMode::emLineProfiles;
    if (name == "points")
        return TExportMode::emPixelPoints;
    if (name == "bw")
        return TExportMode::emThresholdPoints;
    return std::nullopt;
}

/// A text the user gave, quoted by at most its start: a long one would bury the message.
QString Shown(const QString& text) {
    return QString::fromStdString(QuotedText(text.toStdString()));
}

TParsedCommandLine UsageError(const QString& text) {
    return {std::nullopt,
            (text + "\nTry 'reliefdxf-cli --help' for more information.\n").toStdString(),
            kExitUsage};
}

std::optional<TProfileGeometry> GeometryByName(const QString& name) {
    if (name == "lines")
        return TProfileGeometry::pgLines;
    if (name == "polyline")
        return TProfileGeometry::pgPolylines;
    return std::nullopt;
}

std::optional<std::string> Value(const QCommandLineParser& parser,
                                 const QCommandLineOption& option) {
    if (!parser.isSet(option))
        return std::nullopt;
    return parser.value(option).toStdString();
}

/// The largest side of a rendered view: its buffers take 8 bytes a pixel.
constexpr int kMaxViewSide = 4096;

std::optional<double> Degrees(const QString& text) {
    bool isNumber = false;
    const double degrees = text.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(degrees))
        return std::nullopt;
    return degrees;
}

/// The path with its links and dots resolved as far as it exists; as given when that fails.
std::string Resolved(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

}  // namespace

TParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Turns a picture into relief geometry for CNC engraving and writes it as an ASCII DXF "
        "drawing.\nEach pixel's brightness (R + G + B) becomes a height: black gets the max "
        "depth, white zero.\nNumbers use '.' as the decimal separator.");
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version("version", "Show the program's version and exit.");
    const QCommandLineOption output({"o", "output"},
                                    "The DXF file to write (default: PICTURE with its extension "
                                    "replaced by \"+.dxf\").",
                                    "PATH");
    const QCommandLineOption templatePath(
        "template",
        "The header template (default: \"or.dxf\" beside this program, else "
        "../share/reliefdxf/or.dxf relative to it).",
        "PATH");
    const QCommandLineOption mode(
        "mode",
        "Export mode: lines (\"3D line\" profiles), points (\"Pixel to 3D Point\") or bw "
        "(\"Poin to Point (ч/б)\", a flat point for each pixel darker than the threshold). "
        "Default: lines.",
        "MODE");
    const QCommandLineOption depth("depth", "Max depth: the height of a black pixel (default: 50).",
                                   "TEXT");
    const QCommandLineOption scale("scale", "Drawing units per pixel (default: 1).", "TEXT");
    const QCommandLineOption step("step", "Distance between line profiles (default: 1).", "TEXT");
    const QCommandLineOption threshold(
        "threshold", "The bw mode writes a point for each colour sum below it (default: 750).",
        "TEXT");
    const QCommandLineOption concave("concave", "Sink the relief (default: convex, raised).");
    const QCommandLineOption matrixHeight(
        "matrix-height",
        "Where the line profiles stop, in drawing units (default: picture height x scale).",
        "TEXT");
    const QCommandLineOption fitWidth(
        "fit-width", "Derive the scale from this matrix width (default: use --scale).", "TEXT");
    const QCommandLineOption fitHeight(
        "fit-height", "Derive the scale from this matrix height (default: use --scale).", "TEXT");
    const QCommandLineOption jobs(
        {"j", "jobs"}, "Pictures converted at once (default: the number of cores).", "N");
    const QCommandLineOption quiet("quiet", "No progress bar (default: one on a terminal).");
    const QCommandLineOption geometry(
        "geometry",
        "How the lines mode writes a profile: lines (a staircase of LINEs) or polyline (one 3D "
        "POLYLINE through the points where the staircase turns). Default: lines.",
        "KIND");
    const QCommandLineOption mesh(
        "mesh",
        "Write the relief as a binary STL mesh to PATH instead of a drawing: a vertex at each "
        "pixel corner, two triangles a pixel (one PICTURE only).",
        "PATH");
    const QCommandLineOption meshBase("mesh-base",
                                      "Close the mesh into a solid whose flat bottom lies DEPTH "
                                      "below the relief's lowest level (default: the surface "
                                      "alone).",
                                      "DEPTH");
    const QCommandLineOption meshStep(
        "mesh-step", "Keep every Nth row and column of pixel corners in the mesh (default: 1).",
        "N");
    const QCommandLineOption render(
        "render",
        "Write a PNG picture of the relief view instead of the drawing (with --output as well, "
        "both); with several PICTUREs, each one's name is added before the extension.",
        "PATH");
    const QCommandLineOption viewSize("view-size",
                                      "Size of the --render picture (default: 1200x900).", "WxH");
    const QCommandLineOption azimuth(
        "azimuth",
        "Degrees the viewer of --render walks round the relief to the left, from its bottom edge "
        "(default: 30).",
        "DEG");
    const QCommandLineOption elevation(
        "elevation",
        "Degrees above the horizon the --render viewer looks from, 0 to 90; 90 gives a map "
        "(default: 40).",
        "DEG");
    parser.addOptions({help,   output,    templatePath, mode,         depth,    scale,
                       step,   threshold, concave,      matrixHeight, fitWidth, fitHeight,
                       jobs,   quiet,     geometry,     mesh,         meshBase, meshStep,
                       render, viewSize,  azimuth,      elevation});
    parser.addOption(version);
    parser.addPositionalArgument(
        "PICTURE...",
        "The pictures to convert (BMP, PNG, JPEG or any other format recognised by its content); "
        "each drawing is written beside its picture.");

    if (!parser.parse(arguments))
        return UsageError(parser.errorText());
    if (parser.isSet(help)) {
        return {std::nullopt, parser.helpText().toStdString(), kExitSuccess};
    }
    if (parser.isSet(version))
        return {std::nullopt, "reliefdxf-cli " RELIEFDXF_VERSION "\n", kExitSuccess};
    const QStringList pictures = parser.positionalArguments();
    if (pictures.isEmpty())
        return UsageError("No PICTURE given.");
    if (pictures.size() > 1 && parser.isSet(output)) {
        return UsageError("--output names one drawing: give one PICTURE with it.");
    }
    if (parser.isSet(fitWidth) && parser.isSet(fitHeight)) {
        return UsageError("Give --fit-width or --fit-height, not both.");
    }
    if (parser.isSet(mesh)) {
        if (pictures.size() > 1)
            return UsageError("--mesh names one mesh: give one PICTURE with it.");
        for (const QCommandLineOption* drawingOnly :
             {&output, &templatePath, &mode, &geometry, &step, &threshold, &matrixHeight}) {
            if (parser.isSet(*drawingOnly)) {
                return UsageError("--mesh writes a mesh instead of a drawing: leave out --" +
                                  drawingOnly->names().constLast() + ".");
            }
        }
    } else {
        for (const QCommandLineOption* meshOnly : {&meshBase, &meshStep}) {
            if (parser.isSet(*meshOnly))
                return UsageError("--" + meshOnly->names().constFirst() + " needs --mesh.");
        }
    }

    TCliRequest request;
    for (const QString& picture : pictures)
        request.picturePaths.push_back(picture.toStdString());
    request.jobs = QThread::idealThreadCount();
    if (parser.isSet(jobs)) {
        bool isNumber = false;
        request.jobs = parser.value(jobs).toInt(&isNumber);
        if (!isNumber || request.jobs < 1) {
            return UsageError("--jobs needs a whole number of at least 1, not '" +
                              parser.value(jobs) + "'.");
        }
    }
    request.quiet = parser.isSet(quiet);
    request.outputPath = Value(parser, output);
    request.templatePath = Value(parser, templatePath);
    if (parser.isSet(mode)) {
        const std::optional<TExportMode> chosen = ModeByName(parser.value(mode));
        if (!chosen)
            return UsageError("Unknown mode '" + parser.value(mode) +
                              "': use lines, points or bw.");
        request.settings.mode = *chosen;
    }
    if (parser.isSet(geometry)) {
        const std::optional<TProfileGeometry> chosen = GeometryByName(parser.value(geometry));
        if (!chosen) {
            return UsageError("Unknown geometry '" + parser.value(geometry) +
                              "': use lines or polyline.");
        }
        if (*chosen == TProfileGeometry::pgPolylines &&
            request.settings.mode != TExportMode::emLineProfiles)
            return UsageError("--geometry polyline applies to the lines mode only.");
        request.settings.geometry = *chosen;
    }
    request.meshPath = Value(parser, mesh);
    if (parser.isSet(meshStep)) {
        try {
            request.mesh.step = ParseMeshStep(parser.value(meshStep).toStdString());
        } catch (const TConversionError&) {
            return UsageError("--mesh-step needs a whole number of at least 1, not '" +
                              Shown(parser.value(meshStep)) + "'.");
        }
    }
    if (parser.isSet(meshBase)) {
        const QString text = parser.value(meshBase);
        // A blank text means no base, which naming the option cannot: both are refused here.
        try {
            request.mesh.base = ParseMeshBase(text.toStdString(), ".");
        } catch (const TConversionError&) {
            request.mesh.base.reset();
        }
        if (!request.mesh.base)
            return UsageError("--mesh-base needs a number above zero, not '" + Shown(text) + "'.");
    }
    TReliefSettings& settings = request.settings;
    settings.maxDepth = Value(parser, depth).value_or(settings.maxDepth);
    settings.scale = Value(parser, scale).value_or(settings.scale);
    settings.lineStep = Value(parser, step).value_or(settings.lineStep);
    settings.threshold = Value(parser, threshold).value_or(settings.threshold);
    settings.concave = parser.isSet(concave);
    request.matrixHeight = Value(parser, matrixHeight);
    request.fitWidth = Value(parser, fitWidth);
    request.fitHeight = Value(parser, fitHeight);

    if (!parser.isSet(render)) {
        if (parser.isSet(viewSize) || parser.isSet(azimuth) || parser.isSet(elevation))
            return UsageError(
                "--view-size, --azimuth and --elevation shape a --render picture: "
                "give --render with them.");
        return {std::move(request), "", kExitSuccess};
    }
    TRenderRequest& view = request.render.emplace();
    view.path = parser.value(render).toStdString();
    if (parser.isSet(viewSize)) {
        const QRegularExpressionMatch size =
            QRegularExpression("^([0-9]{1,5})x([0-9]{1,5})$").match(parser.value(viewSize));
        view.width = size.hasMatch() ? size.captured(1).toInt() : 0;
        view.height = size.hasMatch() ? size.captured(2).toInt() : 0;
        if (view.width < 1 || view.height < 1 || view.width > kMaxViewSide ||
            view.height > kMaxViewSide) {
            return UsageError(
                QString("--view-size needs WIDTHxHEIGHT, each from 1 to %1, not '%2'.")
                    .arg(kMaxViewSide)
                    .arg(Shown(parser.value(viewSize))));
        }
    }
    if (parser.isSet(azimuth)) {
        const std::optional<double> degrees = Degrees(parser.value(azimuth));
        if (!degrees)
            return UsageError("--azimuth needs a number of degrees, not '" +
                              Shown(parser.value(azimuth)) + "'.");
        view.angles.azimuth = *degrees;
    }
    if (parser.isSet(elevation)) {
        const std::optional<double> degrees = Degrees(parser.value(elevation));
        if (!degrees || *degrees < 0 || *degrees > 90)
            return UsageError("--elevation needs degrees from 0 to 90, not '" +
                              Shown(parser.value(elevation)) + "'.");
        view.angles.elevation = *degrees;
    }
    // Two views written to one file, or a view over a picture, would lose one of them.
    std::set<std::string> views;
    for (const std::string& picture : request.picturePaths) {
        const std::string path = RenderPathFor(request, picture);
        if (!views.insert(Resolved(path)).second)
            return UsageError("--render would write '" + QString::fromStdString(path) +
                              "' twice: give the pictures different names.");
        for (const std::string& other : request.picturePaths) {
            if (Resolved(path) == Resolved(other))
                return UsageError("--render would write over the picture '" +
                                  QString::fromStdString(other) + "'.");
        }
        if (request.outputPath && Resolved(path) == Resolved(*request.outputPath))
            return UsageError("--render and --output name the same file.");
        if (request.meshPath && Resolved(path) == Resolved(*request.meshPath))
            return UsageError("--render and --mesh name the same file.");
    }
    return {std::move(request), "", kExitSuccess};
}

}  // namespace relief::cli
