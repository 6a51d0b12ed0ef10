/*
 * Reads the program's arguments into a TCliRequest, or into a text with an exit status when there
 * is nothing to convert. ParseCommandLine lets the option parser split the arguments, answers help
 * and version, refuses combinations that contradict each other, and then reads the values,
 * returning at the first error. Depth, scale and their like stay text here, while the job count,
 * the mesh options and the view options are read as numbers. Last come the checks on --render
 * paths, which use RenderPathFor to learn what each picture's view will be called.
 */
#include "command_line.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <thread>

#include "errors.h"
#include "option_parser.h"
#include "utf8_path.h"

namespace relief::cli {
namespace {

std::optional<TExportMode> ModeByName(const std::string& name) {
    if (name == "lines")
        return TExportMode::emLineProfiles;
    if (name == "points")
        return TExportMode::emPixelPoints;
    if (name == "bw")
        return TExportMode::emThresholdPoints;
    return std::nullopt;
}

// No request comes with the text, so there is nothing to convert; the status sets it apart from
// help and version, which carry only a text as well.
TParsedCommandLine UsageError(const std::string& text) {
    return {std::nullopt, text + "\nTry 'reliefdxf-cli --help' for more information.\n",
            kExitUsage};
}

/// The usage error for a whole-number option given a number beyond `most`.
TParsedCommandLine TooLarge(const char* option, const std::string& text, std::int64_t most) {
    return UsageError("--" + std::string(option) + " needs a whole number from 1 to " +
                      std::to_string(most) + ": '" + QuotedText(text) + "' is too large.");
}

std::optional<TProfileGeometry> GeometryByName(const std::string& name) {
    if (name == "lines")
        return TProfileGeometry::pgLines;
    if (name == "polyline")
        return TProfileGeometry::pgPolylines;
    return std::nullopt;
}

/// The largest side of a rendered view: its buffers take 8 bytes a pixel.
constexpr int kMaxViewSide = 4096;

/// The text without the spaces around it, which numbers typed in a script often carry.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpaces = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos)
        return {};
    // A first character that is not a space was found, so a last one exists too: " 5 " gives
    // position 1 for both and a length of 1. The view points into the caller's text, which must
    // outlive it.
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

/// A number read whole, spaces around it and a leading "+" allowed.
template <class T>
std::optional<T> NumberIn(const std::string& text) {
    std::string_view digits = Trimmed(text);
    // std::from_chars takes no leading "+", so one is dropped here. Before a minus it stays, so
    // that "+-5" is refused instead of read as -5; a lone "+" stays too and is refused the same
    // way.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An `end` short of the last character means that something follows the number, as in "12px".
    // A value beyond the range of T comes back as an error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

/// Whether the text is a whole number above zero as NumberIn reads it, whatever its size.
bool PositiveDigits(const std::string& text) {
    // Tells a number that is merely too large from text that is no such number, once a read has
    // failed: "99999999999" passes, while "-5", "1.5" and "000" do not.
    std::string_view digits = Trimmed(text);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos &&
           digits.find_first_not_of('0') != std::string_view::npos;
}

std::optional<double> Degrees(const std::string& text) {
    const std::optional<double> degrees = NumberIn<double>(text);
    // std::from_chars also reads "inf" and "nan" as doubles, and neither is an angle.
    if (!degrees || !std::isfinite(*degrees))
        return std::nullopt;
    return degrees;
}

/// One side of "WIDTHxHEIGHT": one to five digits.
int ViewSide(std::string_view digits) {
    // The cap of five digits keeps std::stoi in range and still lets a side such as 5000 be read
    // and then refused by the caller's limit. Anything else gives 0, which the caller refuses as
    // below 1.
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    return std::stoi(std::string(digits));
}

/// The path with its links and dots resolved as far as it exists; as given when that fails.
std::string Resolved(const std::string& path) {
    // With an error code the call reports a file system failure instead of throwing. Parts of the
    // path that do not exist are kept, which matters for an output file that is yet to be written.
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(PathFromUtf8(path), error);
    return error ? path : Utf8FromPath(resolved);
}

// The long names are the keys ParseCommandLine asks for, so a renamed option must change in both
// places. The defaults in the help are plain text: an absent option leaves the value the request
// already has, so a changed default has to be changed in this text as well.
TOptionParser MakeParser() {
    return TOptionParser(
        "Turns a picture into relief geometry for CNC engraving and writes it as an ASCII DXF "
        "drawing.\nEach pixel's brightness (R + G + B) becomes a height: black gets the max "
        "depth, white zero.\nNumbers use '.' as the decimal separator.",
        {
            {{"h", "help"}, "Show this help and exit.", ""},
            {{"o", "output"},
             "The DXF file to write (default: PICTURE with its extension replaced by \"+.dxf\").",
             "PATH"},
            {{"template"},
             "The header template (default: \"or.dxf\" beside this program, else "
             "../share/reliefdxf/or.dxf relative to it).",
             "PATH"},
            {{"mode"},
             "Export mode: lines (\"3D line\" profiles), points (\"Pixel to 3D Point\") or bw "
             "(\"Poin to Point (ч/б)\", a flat point for each pixel darker than the threshold). "
             "Default: lines.",
             "MODE"},
            {{"depth"}, "Max depth: the height of a black pixel (default: 50).", "TEXT"},
            {{"scale"}, "Drawing units per pixel (default: 1).", "TEXT"},
            {{"step"}, "Distance between line profiles (default: 1).", "TEXT"},
            {{"threshold"},
             "The bw mode writes a point for each colour sum below it (default: 750).",
             "TEXT"},
            {{"concave"}, "Sink the relief (default: convex, raised).", ""},
            {{"matrix-height"},
             "Where the line profiles stop, in drawing units (default: picture height x "
             "scale).",
             "TEXT"},
            {{"fit-width"},
             "Derive the scale from this matrix width (default: use --scale).",
             "TEXT"},
            {{"fit-height"},
             "Derive the scale from this matrix height (default: use --scale).",
             "TEXT"},
            {{"j", "jobs"}, "Pictures converted at once (default: the number of cores).", "N"},
            {{"quiet"}, "No progress bar (default: one on a terminal).", ""},
            {{"geometry"},
             "How the lines mode writes a profile: lines (a staircase of LINEs) or polyline "
             "(one 3D POLYLINE through the points where the staircase turns). Default: lines.",
             "KIND"},
            {{"true-geometry"},
             "Place every output (profiles, points, mesh) on one grid true to the picture: "
             "pixel column c spans X from c x scale to (c + 1) x scale, the picture's "
             "lower-left corner at the origin; both profile directions over the same columns, "
             "without pieces of no length; points and mesh vertices at the pixel corners; "
             "numbers in their shortest form; the drawing's extents and millimetres in its "
             "header (default: off).",
             ""},
            {{"mesh"},
             "Write the relief as a binary STL mesh to PATH instead of a drawing: a vertex at "
             "each pixel corner, two triangles a pixel (one PICTURE only).",
             "PATH"},
            {{"mesh-base"},
             "Close the mesh into a solid whose flat bottom lies DEPTH below the relief's "
             "lowest level (default: the surface alone).",
             "DEPTH"},
            {{"mesh-step"},
             "Keep every Nth row and column of pixel corners in the mesh (default: 1).",
             "N"},
            {{"render"},
             "Write a PNG picture of the relief view instead of the drawing (with --output as "
             "well, both); with several PICTUREs, each one's name is added before the "
             "extension.",
             "PATH"},
            {{"view-size"}, "Size of the --render picture (default: 1200x900).", "WxH"},
            {{"azimuth"},
             "Degrees the viewer of --render walks round the relief to the left, from its "
             "bottom edge (default: 30).",
             "DEG"},
            {{"elevation"},
             "Degrees above the horizon the --render viewer looks from, 0 to 90; 90 gives a "
             "map (default: 40).",
             "DEG"},
            {{"version"}, "Show the program's version and exit.", ""},
        },
        "PICTURE...",
        "The pictures to convert (BMP, PNG, JPEG or any other format recognised by its "
        "content); each drawing is written beside its picture.");
}

}  // namespace

// The request must have its `render` part set. With several pictures, "out/view.png" and the
// picture "in/cat.bmp" give "out/view-cat.png".
std::string RenderPathFor(const TCliRequest& request, const std::string& picturePath) {
    const std::string& path = request.render->path;
    if (request.picturePaths.size() == 1)
        return path;
    // Built as paths from UTF-8: a narrow path is in the system's code page on Windows.
    const std::filesystem::path base = PathFromUtf8(path);
    // The folder and the extension come from the --render path; a picture adds only its bare name,
    // so pictures from different folders can end up with the same view name.
    std::filesystem::path named = base.stem();
    named += u8"-";
    named += PathFromUtf8(picturePath).stem();
    named += base.extension();
    return Utf8FromPath(base.parent_path() / named);
}

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TOptionParser parser = MakeParser();
    if (!parser.Parse(arguments))
        return UsageError(parser.ErrorText());
    // Answered before the check for pictures, so that asking for help needs no PICTURE. With both
    // options given, help wins over version.
    if (parser.IsSet("help"))
        return {std::nullopt, parser.HelpText(arguments.front()), kExitSuccess};
    if (parser.IsSet("version"))
        return {std::nullopt, "reliefdxf-cli " RELIEFDXF_VERSION "\n", kExitSuccess};
    const std::vector<std::string>& pictures = parser.Positional();
    if (pictures.empty())
        return UsageError("No PICTURE given.");
    if (pictures.size() > 1 && parser.IsSet("output"))
        return UsageError("--output names one drawing: give one PICTURE with it.");
    if (parser.IsSet("fit-width") && parser.IsSet("fit-height"))
        return UsageError("Give --fit-width or --fit-height, not both.");
    if (parser.IsSet("mesh")) {
        if (pictures.size() > 1)
            return UsageError("--mesh names one mesh: give one PICTURE with it.");
        // An option that concerns drawings alone belongs in this list. --depth, --scale, --concave
        // and the two fit options are not in it and may go with --mesh.
        for (const char* drawingOnly :
             {"output", "template", "mode", "geometry", "step", "threshold", "matrix-height"}) {
            if (parser.IsSet(drawingOnly)) {
                return UsageError("--mesh writes a mesh instead of a drawing: leave out --" +
                                  std::string(drawingOnly) + ".");
            }
        }
    } else {
        for (const char* meshOnly : {"mesh-base", "mesh-step"}) {
            if (parser.IsSet(meshOnly))
                return UsageError("--" + std::string(meshOnly) + " needs --mesh.");
        }
    }

    TCliRequest request;
    request.picturePaths = pictures;
    // hardware_concurrency gives 0 when the number is unknown. ConvertAll starts as many workers
    // as there are jobs, and with none it would wait for ever for its first outcome.
    request.jobs = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    if (const std::optional<std::string> jobs = parser.Value("jobs")) {
        const std::optional<int> count = NumberIn<int>(*jobs);
        // Asked first, so that 3000000000, a whole number beyond a 32-bit int, is answered with
        // the upper limit. "abc" fails here and falls to the next check, together with 0 and -3,
        // which do read as int.
        if (!count && PositiveDigits(*jobs))
            return TooLarge("jobs", *jobs, std::numeric_limits<int>::max());
        if (!count || *count < 1) {
            return UsageError("--jobs needs a whole number of at least 1, not '" + *jobs + "'.");
        }
        request.jobs = *count;
    }
    request.quiet = parser.IsSet("quiet");
    request.outputPath = parser.Value("output");
    request.templatePath = parser.Value("template");
    if (const std::optional<std::string> mode = parser.Value("mode")) {
        const std::optional<TExportMode> chosen = ModeByName(*mode);
        if (!chosen)
            return UsageError("Unknown mode '" + *mode + "': use lines, points or bw.");
        request.settings.mode = *chosen;
    }
    if (const std::optional<std::string> geometry = parser.Value("geometry")) {
        const std::optional<TProfileGeometry> chosen = GeometryByName(*geometry);
        if (!chosen)
            return UsageError("Unknown geometry '" + *geometry + "': use lines or polyline.");
        // Looks at the mode stored just above, so --mode has to be handled before --geometry;
        // without --mode the settings' own mode counts. Asking for lines passes with any mode.
        if (*chosen == TProfileGeometry::pgPolylines &&
            request.settings.mode != TExportMode::emLineProfiles)
            return UsageError("--geometry polyline applies to the lines mode only.");
        request.settings.geometry = *chosen;
    }
    request.meshPath = parser.Value("mesh");
    if (const std::optional<std::string> step = parser.Value("mesh-step")) {
        try {
            request.mesh.step = ParseMeshStep(*step);
        } catch (const TConversionError& error) {
            // The same split as for --jobs: a whole number that is out of range is told the limit,
            // and other faults get the general message.
            if (error.Fault().problem == TConversionProblem::cpOutOfRange && PositiveDigits(*step))
                return TooLarge("mesh-step", *step, std::numeric_limits<std::int64_t>::max());
            return UsageError("--mesh-step needs a whole number of at least 1, not '" +
                              QuotedText(*step) + "'.");
        }
    }
    if (const std::optional<std::string> base = parser.Value("mesh-base")) {
        // A blank text means no base, which naming the option cannot: both are refused here.
        try {
            request.mesh.base = ParseMeshBase(*base, ".");
        } catch (const TConversionError&) {
            // A refused text is made to look like a blank one, so that the single test below
            // answers both.
            request.mesh.base.reset();
        }
        if (!request.mesh.base)
            return UsageError("--mesh-base needs a number above zero, not '" + QuotedText(*base) +
                              "'.");
    }
    TReliefSettings& settings = request.settings;
    // The texts go in as typed: value_or keeps the settings' own value when the option is absent,
    // and no number is read from them at this point.
    settings.maxDepth = parser.Value("depth").value_or(settings.maxDepth);
    settings.scale = parser.Value("scale").value_or(settings.scale);
    settings.lineStep = parser.Value("step").value_or(settings.lineStep);
    settings.threshold = parser.Value("threshold").value_or(settings.threshold);
    settings.concave = parser.IsSet("concave");
    settings.trueGeometry = parser.IsSet("true-geometry");
    request.matrixHeight = parser.Value("matrix-height");
    request.fitWidth = parser.Value("fit-width");
    request.fitHeight = parser.Value("fit-height");

    const std::optional<std::string> render = parser.Value("render");
    if (!render) {
        if (parser.IsSet("view-size") || parser.IsSet("azimuth") || parser.IsSet("elevation"))
            return UsageError(
                "--view-size, --azimuth and --elevation shape a --render picture: "
                "give --render with them.");
        // All that follows concerns the view, so a request without one is complete here.
        return {std::move(request), "", kExitSuccess};
    }
    // Created before the path checks below, because RenderPathFor reads `request.render`. View
    // options that are not given leave the values it starts with.
    TRenderRequest& view = request.render.emplace();
    view.path = *render;
    if (const std::optional<std::string> size = parser.Value("view-size")) {
        // Split at the first 'x': "800x600" gives 800 and 600. In "800x600x2" the second half,
        // "600x2", is not all digits and becomes 0; without an 'x' both sides become 0, and the
        // check below refuses them.
        const std::size_t cross = size->find('x');
        view.width =
            cross == std::string::npos ? 0 : ViewSide(std::string_view(*size).substr(0, cross));
        view.height =
            cross == std::string::npos ? 0 : ViewSide(std::string_view(*size).substr(cross + 1));
        if (view.width < 1 || view.height < 1 || view.width > kMaxViewSide ||
            view.height > kMaxViewSide) {
            return UsageError("--view-size needs WIDTHxHEIGHT, each from 1 to " +
                              std::to_string(kMaxViewSide) + ", not '" + QuotedText(*size) + "'.");
        }
    }
    if (const std::optional<std::string> azimuth = parser.Value("azimuth")) {
        // Any finite number passes, a negative one or one above 360 too; only the elevation has
        // limits.
        const std::optional<double> degrees = Degrees(*azimuth);
        if (!degrees)
            return UsageError("--azimuth needs a number of degrees, not '" + QuotedText(*azimuth) +
                              "'.");
        view.angles.azimuth = *degrees;
    }
    if (const std::optional<std::string> elevation = parser.Value("elevation")) {
        const std::optional<double> degrees = Degrees(*elevation);
        if (!degrees || *degrees < 0 || *degrees > 90)
            return UsageError("--elevation needs degrees from 0 to 90, not '" +
                              QuotedText(*elevation) + "'.");
        view.angles.elevation = *degrees;
    }
    // Two views written to one file, or a view over a picture, would lose one of them.
    std::set<std::string> views;
    // Several pictures can lead to one name: with --render view.png, "a/cat.bmp" and "b/cat.png"
    // both give "view-cat.png", and the second insert reports that it is already there. Resolved
    // paths are compared so that a link or dots in an existing folder do not hide a match.
    for (const std::string& picture : request.picturePaths) {
        const std::string path = RenderPathFor(request, picture);
        if (!views.insert(Resolved(path)).second)
            return UsageError("--render would write '" + path +
                              "' twice: give the pictures different names.");
        // The view is compared with every picture, not just its own: in a batch, one picture's
        // view could land on another that is still to be read.
        for (const std::string& other : request.picturePaths) {
            if (Resolved(path) == Resolved(other))
                return UsageError("--render would write over the picture '" + other + "'.");
        }
        if (request.outputPath && Resolved(path) == Resolved(*request.outputPath))
            return UsageError("--render and --output name the same file.");
        if (request.meshPath && Resolved(path) == Resolved(*request.meshPath))
            return UsageError("--render and --mesh name the same file.");
    }
    return {std::move(request), "", kExitSuccess};
}

}  // namespace relief::cli
