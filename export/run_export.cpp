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

TExportResult RunExport(const TReliefPlan& plan, const TPicture8& picture, int pictureWidth,
                        int pictureHeight, const std::string& outputPath,
                        const std::string& templatePath, TExportProgress* progress,
                        TPendingDrawings* drawings, const TRowsArrival* arrival) {
    // The point modes check the threshold before any file is opened.
    plan.Raise(TPlanStage::psBeforeFiles);
    const std::int64_t threshold = plan.Lines() ? 0 : plan.threshold.Get();
    // Only a point for every pixel makes a drawing whose size the pixels do not change, written
    // row by row from the top: it takes each row as it arrives. Every other scan measures the
    // whole picture first, as does the true geometry, whose heights have texts of any length.
    if (arrival && (plan.trueGeometry || !PointForEveryPixel(plan.mode, threshold)))
        arrival->WaitFor(picture.Height());

    TTemplateFile templateFile(templatePath);
    CheckTemplateLeadsToEntities(templateFile.Stream(), templateFile.Path());
    const TOutputTarget target = ResolveOutput(outputPath);
    // A drawing that cannot be made, or cannot fit, is refused before its output is touched.
    const TDrawingSize size =
        MeasureDrawing(plan, picture, pictureWidth, pictureHeight,
                       MeasureTemplate(templateFile.Stream(), templateFile.Path()));
    TOutputFile output(target, size.bytes, drawings);
    if (progress)
        progress->Expect(size.bytes);
    TDxfWriter writer(output, picture.Height(), plan.scale);
    if (plan.trueGeometry) {
        writer.CopyTemplate(templateFile.Stream(), templateFile.Path(),
                            GridHeaderVariables(size.box));
        if (plan.Lines())
            ExportGridProfiles(writer, plan, picture, progress);
        else
            ExportGridPoints(writer, plan, picture, progress);
    } else {
        writer.CopyTemplate(templateFile.Stream(), templateFile.Path());
        if (plan.Lines()) {
            ExportLineProfiles(writer, plan, picture, progress);
        } else {
            ExportPoints(writer, plan, picture, pictureWidth, pictureHeight, progress, arrival);
        }
    }
    writer.WriteTrailer();
    writer.Flush();
    output.Commit();
    return {writer.EntityCount(), writer.BytesWritten()};
}

}  // namespace relief
