#include "convert.h"

#include "errors.h"
#include "matrix_sizing.h"
#include "output_name.h"
#include "picture_loader.h"
#include "run_export.h"

namespace relief::cli {
namespace {

/// The settings as the window holds them after opening the picture, typing a matrix width
/// or height and pressing Enter (the scale follows), and typing the matrix height.
TReliefSettings SizedSettings(const TCliRequest& request, const TPicture8& picture) {
    TReliefSettings settings = request.settings;
    const std::string& separator = settings.decimalSeparator;
    if (request.fitWidth) settings.scale = ScaleForMatrixSide(*request.fitWidth, picture.Width(), separator);
    if (request.fitHeight) settings.scale = ScaleForMatrixSide(*request.fitHeight, picture.Height(), separator);
    // A scale that does not convert leaves the sizes the window showed on opening the picture
    // at its default scale, so the export reports the scale rather than the matrix height.
    const std::string openingScale = TReliefSettings{}.scale;
    settings.matrixWidth = MatrixSide(picture.Width(), settings.scale, separator)
                               .value_or(*MatrixSide(picture.Width(), openingScale, separator));
    settings.matrixHeight = MatrixSide(picture.Height(), settings.scale, separator)
                                .value_or(*MatrixSide(picture.Height(), openingScale, separator));
    if (request.matrixHeight) settings.matrixHeight = *request.matrixHeight;
    return settings;
}

}  // namespace

int ConvertPicture(const TCliRequest& request, const std::string& defaultTemplate, std::ostream& out,
                   std::ostream& err) {
    try {
        const TPicture8 picture = LoadPicture(request.picturePath);
        const TReliefSettings settings = SizedSettings(request, picture);
        const std::string output = request.outputPath.value_or(DeriveOutputPath(request.picturePath));
        const TExportResult result =
            RunExport(settings, picture, picture.Width(), picture.Height(), output,
                      request.templatePath.value_or(defaultTemplate));
        out << output << ": " << result.entities << " entities\n";
        return kExitSuccess;
    } catch (const TProgramMessage& message) {
        err << message.what() << '\n';
        return kExitProgramMessage;
    } catch (const std::exception& error) {
        err << "reliefdxf-cli: " << error.what() << '\n';
        return kExitError;
    }
}

}  // namespace relief::cli
