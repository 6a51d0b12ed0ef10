#include "convert.h"

#include <atomic>
#include <stdexcept>

#include "errors.h"
#include "export_files.h"
#include "matrix_sizing.h"
#include "output_name.h"
#include "picture_loader.h"
#include "run_export.h"
#include "stl_mesh.h"
#include "view_settings.h"

namespace relief::cli {
namespace {

std::atomic<TViewRenderer> viewRenderer{nullptr};

std::string RenderView(const TRenderRequest& render, const std::string& path,
                       const TPicture8& picture, const TReliefPlan& plan) {
    const TViewRenderer renderer = viewRenderer.load();
    if (!renderer)
        throw std::runtime_error("this build of the program cannot write --render views");
    return renderer(render, path, picture, plan);
}

/// The settings as the window holds them after opening the picture, typing a matrix width
/// or height and pressing Enter (the scale follows), and typing the matrix height.
TReliefSettings SizedSettings(const TCliRequest& request, const TPicture8& picture) {
    TReliefSettings settings = request.settings;
    const std::string& separator = settings.decimalSeparator;
    if (request.fitWidth)
        settings.scale = ScaleForMatrixSide(*request.fitWidth, picture.Width(), separator);
    if (request.fitHeight)
        settings.scale = ScaleForMatrixSide(*request.fitHeight, picture.Height(), separator);
    // A scale that does not convert leaves the sizes the window showed on opening the picture
    // at its default scale, so the export reports the scale rather than the matrix height.
    const std::string openingScale = TReliefSettings{}.scale;
    settings.matrixWidth = MatrixSide(picture.Width(), settings.scale, separator)
                               .value_or(*MatrixSide(picture.Width(), openingScale, separator));
    settings.matrixHeight = MatrixSide(picture.Height(), settings.scale, separator)
                                .value_or(*MatrixSide(picture.Height(), openingScale, separator));
    if (request.matrixHeight)
        settings.matrixHeight = *request.matrixHeight;
    return settings;
}

/// The option a setting's text was given with.
const char* OptionOf(TSettingField field) {
    switch (field) {
        case TSettingField::sfMaxDepth:
            return "--depth";
        case TSettingField::sfScale:
            return "--scale";
        case TSettingField::sfMatrixWidth:
            return "--fit-width";
        case TSettingField::sfMatrixHeight:
            return "--matrix-height";
        case TSettingField::sfLineStep:
            return "--step";
        case TSettingField::sfThreshold:
            return "--threshold";
        case TSettingField::sfMeshStep:
            return "--mesh-step";
        case TSettingField::sfMeshBase:
            return "--mesh-base";
        case TSettingField::sfNone:
            break;
    }
    return nullptr;
}

/// The warning as the command line says it.
const char* WarningText(TDrawingWarning warning) {
    switch (warning) {
        case TDrawingWarning::dwNoProfiles:
            return "the drawing is empty: the matrix height is below zero";
        case TDrawingWarning::dwMirroredProfiles:
            return "the scale is below zero: the drawing is mirrored, and every profile but the "
                   "first lies off the picture, flat";
        case TDrawingWarning::dwTurnedPoints:
            return "the scale is below zero: the drawing is turned through 180 degrees";
        case TDrawingWarning::dwPointsOnOnePlace:
            return "the scale is zero: every point of the drawing lies in one place";
        case TDrawingWarning::dwNoPointBelowBorder:
            return "the drawing is empty: no pixel is darker than the threshold";
    }
    return "";
}

/// What is doubtful about the drawing `output` of `entities` written with `plan`, as the
/// window's relief view warns of it.
std::vector<std::string> DrawingWarningLines(const std::string& output, const TReliefPlan& plan,
                                             std::int64_t entities) {
    const TViewReading reading = ReadViewSettings(plan);
    if (!reading.settings)
        return {};
    // No point written means no pixel, the white border's included, was darker than the
    // threshold; one written means one was, so that no threshold is at or below the darkest.
    const int darkestSum = entities == 0 ? kWhiteSum : 0;
    std::vector<std::string> lines;
    for (const TDrawingWarning warning : DrawingWarnings(*reading.settings, darkestSum))
        lines.push_back(output + ": warning: " + WarningText(warning));
    return lines;
}

std::string NamingOption(const TConversionError& error) {
    const char* option = OptionOf(error.Fault().field);
    return option ? std::string(option) + ": " + error.what() : std::string(error.what());
}

}  // namespace

void UseViewRenderer(TViewRenderer renderer) {
    viewRenderer.store(renderer);
}

TConversionOutcome ConvertPicture(const TCliRequest& request, const std::string& picturePath,
                                  const std::string& defaultTemplate, TExportProgress* progress,
                                  TPendingDrawings* drawings) {
    try {
        const std::string output =
            request.meshPath.value_or(request.outputPath.value_or(DeriveOutputPath(picturePath)));
        // A view alone writes no drawing.
        const bool writesOutput = !request.render || request.outputPath || request.meshPath;
        // Replacing the picture with what is made from it would lose the picture.
        if (writesOutput)
            CheckOutputIsNotPicture(picturePath, output);
        // A drawing can start while the picture's lower rows are still being decoded.
        const TArrivingPicture arriving(picturePath);
        const TPicture8& picture = arriving.Picture();
        const TReliefPlan plan =
            ReadReliefPlan(SizedSettings(request, picture), picture.Width(), picture.Height());
        std::string viewReport;
        if (request.render) {
            viewReport = RenderView(*request.render, RenderPathFor(request, picturePath),
                                    arriving.Whole(), plan);
            if (!writesOutput)
                return {kExitSuccess, viewReport};
            viewReport = "; " + viewReport;
        }
        if (request.meshPath) {
            const TExportResult result =
                RunMeshExport(plan, request.mesh, arriving.Whole(), output, progress, drawings);
            return {kExitSuccess,
                    output + ": " + std::to_string(result.entities) + " triangles" + viewReport};
        }
        const TExportResult result =
            RunExport(plan, picture, picture.Width(), picture.Height(), output,
                      request.templatePath.value_or(defaultTemplate), progress, drawings,
                      &arriving.Arrival());
        return {kExitSuccess,
                output + ": " + std::to_string(result.entities) + " entities" + viewReport,
                DrawingWarningLines(output, plan, result.entities)};
    } catch (const TProgramMessage& message) {
        if (const TConversionError* cause = message.Cause())
            return {kExitProgramMessage, message.what() + std::string("\n") + NamingOption(*cause)};
        return {kExitProgramMessage, message.what()};
    } catch (const TConversionError& error) {
        return {kExitError, NamingOption(error)};
    } catch (const std::exception& error) {
        return {kExitError, error.what()};
    }
}

}  // namespace relief::cli
