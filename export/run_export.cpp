#include "run_export.h"

#include "dxf_writer.h"
#include "export_files.h"
#include "line_profiles.h"
#include "point_scans.h"

namespace relief {

TExportResult RunExport(const TReliefSettings& settings, const TPicture8& picture, int pictureWidth,
                        int pictureHeight, const std::string& outputPath,
                        const std::string& templatePath, TExportProgress* progress) {
    const bool lines = settings.mode == TExportMode::emLineProfiles;
    // The point modes check the threshold before any file is opened.
    const std::int64_t threshold = lines ? 0 : ConvertThreshold(settings);

    TTemplateFile templateFile(templatePath);
    TOutputFile output(outputPath);
    TDxfWriter writer(output, picture.Height(), settings.scale, settings.decimalSeparator);
    if (lines) {
        const double step = CheckedLineStep(
            ParseFixed4(TSettingField::sfLineStep, settings.lineStep, settings.decimalSeparator),
            settings);
        CheckProfileCount(step, settings, picture.Width());
        writer.CopyTemplate(templateFile.Stream(), templateFile.Path());
        ExportLineProfiles(writer, settings, picture, step, progress);
    } else {
        writer.CopyTemplate(templateFile.Stream(), templateFile.Path());
        ExportPoints(writer, settings, picture, pictureWidth, pictureHeight, threshold, progress);
    }
    writer.WriteTrailer();
    writer.Flush();
    output.Commit();
    return {writer.EntityCount(), writer.BytesWritten()};
}

}  // namespace relief
