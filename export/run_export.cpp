#include "run_export.h"

#include "drawing_size.h"
#include "dxf_writer.h"
#include "export_files.h"
#include "grid_points.h"
#include "grid_profiles.h"
#include "line_profiles.h"
#include "point_scans.h"
#include "template_check.h"

namespace relief {

TExportResult RunExport(const TReliefSettings& settings, const TPicture8& picture, int pictureWidth,
                        int pictureHeight, const std::string& outputPath,
                        const std::string& templatePath, TExportProgress* progress,
                        TPendingDrawings* drawings, const TRowsArrival* arrival) {
    const bool lines = settings.mode == TExportMode::emLineProfiles;
    // The point modes check the threshold before any file is opened.
    const std::int64_t threshold = lines ? 0 : ConvertThreshold(settings);
    // Only a point for every pixel makes a drawing whose size the pixels do not change, written
    // row by row from the top: it takes each row as it arrives. Every other scan measures the
    // whole picture first, as does the true geometry, whose heights have texts of any length.
    if (arrival && (settings.trueGeometry || !PointForEveryPixel(settings.mode, threshold)))
        arrival->WaitFor(picture.Height());

    TTemplateFile templateFile(templatePath);
    CheckTemplateLeadsToEntities(templateFile.Stream(), templateFile.Path());
    const TOutputTarget target = ResolveOutput(outputPath);
    // A drawing that cannot be made, or cannot fit, is refused before its output is touched.
    const TDrawingSize size =
        MeasureDrawing(settings, picture, pictureWidth, pictureHeight,
                       MeasureTemplate(templateFile.Stream(), templateFile.Path()));
    TOutputFile output(target, size.bytes, drawings);
    if (progress)
        progress->Expect(size.bytes);
    TDxfWriter writer(output, picture.Height(), settings.scale, settings.decimalSeparator);
    if (settings.trueGeometry) {
        writer.CopyTemplate(templateFile.Stream(), templateFile.Path(),
                            GridHeaderVariables(size.box));
        if (lines) {
            ExportGridProfiles(writer, TGridProfiles(settings, picture.Width(), picture.Height()),
                               settings, picture, progress);
        } else {
            ExportGridPoints(writer, settings, picture, threshold, progress);
        }
    } else if (lines) {
        const double step = CheckedLineStep(
            ParseFixed4(TSettingField::sfLineStep, settings.lineStep, settings.decimalSeparator),
            settings);
        CheckProfileCount(step, settings, picture.Width());
        writer.CopyTemplate(templateFile.Stream(), templateFile.Path());
        ExportLineProfiles(writer, settings, picture, step, progress);
    } else {
        writer.CopyTemplate(templateFile.Stream(), templateFile.Path());
        ExportPoints(writer, settings, picture, pictureWidth, pictureHeight, threshold, progress,
                     arrival);
    }
    writer.WriteTrailer();
    writer.Flush();
    output.Commit();
    return {writer.EntityCount(), writer.BytesWritten()};
}

}  // namespace relief
