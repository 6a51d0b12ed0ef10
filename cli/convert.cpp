#include "convert.h"

#include "errors.h"
#include "matrix_sizing.h"
#include "output_name.h"
#include "picture_loader.h"
#include "render_view.h"
#include "run_export.h"

namespace relief::cli {
namespace {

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

}  // namespace

TConversionOutcome ConvertPicture(const TCliRequest& request, const std::string& picturePath,
                                  const std::string& defaultTemplate, TExportProgress* progress) {
    try {
        const TPicture8 picture = LoadPicture(picturePath);
        const TReliefSettings settings = SizedSettings(request, picture);
        std::string viewReport;
        if (request.render) {
            viewReport = RenderPictureView(*request.render, RenderPathFor(request, picturePath),
                                           picture, settings);
            if (!request.outputPath)
                return {kExitSuccess, viewReport};
            viewReport = "; " + viewReport;
        }
        const std::string output = request.outputPath.value_or(DeriveOutputPath(picturePath));
        const TExportResult result =
            RunExport(settings, picture, picture.Width(), picture.Height(), output,
                      request.templatePath.value_or(defaultTemplate), progress);
        return {kExitSuccess,
                output + ": " + std::to_string(result.entities) + " entities" + viewReport};
    } catch (const TProgramMessage& message) {
        return {kExitProgramMessage, message.what()};
    } catch (const std::exception& error) {
        return {kExitError, error.what()};
    }
}

}  // namespace relief::cli
