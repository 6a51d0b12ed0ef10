/*
 * Turns a plan, and for a mesh its typed texts, into the settings the view draws or into a list of
 * the boxes at fault, then judges finished settings for warnings and notes. Both readers collect
 * problems first and return them without settings if there are any; only after that do they unwrap
 * the plan's values with Get. DrawingWarnings and SettingNotes work on settings already read and
 * keep nothing between calls.
 */
#include "view_settings.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace relief {
namespace {

/// The problems found so far, each told as a message box would tell it.
class TProblems {
  public:
    explicit TProblems(std::string separator) : separator_(std::move(separator)) {}

    /// Runs one conversion of the text typed for `field`; a failure becomes a problem of that
    /// box, and of the other box its error names.
    template <typename TConversion>
    void Convert(TSettingField field, TConversion&& conversion) {
        // Whatever the conversion throws is kept as the exception object itself, so one failing
        // box does not stop the next from being read.
        try {
            conversion();
        } catch (...) {
            Add({field, std::current_exception()});
        }
    }
    /// The plan's problem of a box, and of the other box its error names; none for a box
    /// without one.
    void Add(const TPlanProblem& problem) {
        if (!problem.error)
            return;
        const TSettingField field = problem.field;
        // An exception_ptr cannot be looked into, so the error is thrown again to choose the
        // wording by its type. An error of neither type below leaves this method, and Convert too.
        try {
            std::rethrow_exception(problem.error);
        } catch (const TProgramMessage& message) {
            Add(field, {field, message.what(), true, ProgramMessageText(message, separator_),
                        problem.error});
        } catch (const TConversionError& error) {
            const std::string text = ConversionMessage(error.Fault(), separator_);
            // One error can concern two boxes, the one being read and the one the error names. If
            // both are the same, the second Add finds the box already listed and does nothing.
            for (const TSettingField each : {field, error.Fault().field})
                Add(each, {each, error.what(), false, text, problem.error});
        }
    }
    bool Has(TSettingField field) const {
        for (const TViewProblem& problem : list_) {
            if (problem.field == field)
                return true;
        }
        return false;
    }
    bool Empty() const { return list_.empty(); }
    // Moves the list out, so this is the last call on the collector.
    std::vector<TViewProblem> Take() { return std::move(list_); }

  private:
    // Keeps the first problem of each box, in the order found. sfNone stands for no box and adds
    // nothing, which lets a caller without a box of its own leave the choice to the error.
    void Add(TSettingField field, TViewProblem problem) {
        if (field != TSettingField::sfNone && !Has(field))
            list_.push_back(std::move(problem));
    }

    std::string separator_;
    std::vector<TViewProblem> list_;
};

}  // namespace

TViewReading ReadViewSettings(const TReliefPlan& plan) {
    TProblems problems(plan.separator);
    for (const TPlanProblem& problem : plan.problems)
        problems.Add(problem);
    if (!problems.Empty())
        return {std::nullopt, problems.Take()};

    TViewSettings view;
    view.mode = plan.mode;
    view.reliefSign = plan.reliefSign;
    if (plan.Lines()) {
        // The sign of the step travels apart from its value, for the note that SettingNotes gives.
        view.lineStep = plan.lineStep.Get();
        view.lineStepBelowZero = plan.lineStepBelowZero;
        view.matrixHeight = plan.matrixHeight.Get();
        view.scale = plan.profileScale.Get();
        // Without a profile the export never needs the depth; the view draws it if it can.
        if (plan.maxDepth.Ok())
            view.maxDepth = plan.maxDepth.Get();
        // A set pictureGrid is how later code recognises the true geometry, so both grids stay
        // empty in the default one.
        if (plan.trueGeometry) {
            view.pictureGrid = plan.pictureGrid.Get();
            view.gridProfiles = plan.gridProfiles.Get();
        }
        return {view, {}};
    }
    view.threshold = plan.threshold.Get();
    // Black-and-white points lie flat, so their depth is not unwrapped and keeps its default.
    if (plan.mode == TExportMode::emPixelPoints)
        view.maxDepth = plan.maxDepth.Get();
    if (plan.trueGeometry) {
        view.scale = plan.profileScale.Get();
        view.pictureGrid = plan.pictureGrid.Get();
    } else {
        view.scale = plan.scale.Get();
    }
    return {view, {}};
}

TViewReading ReadMeshViewSettings(const TReliefPlan& plan, const TMeshTexts& mesh) {
    TViewSettings view;
    // A mesh is drawn as the surface of the pixel points, whatever mode the plan has.
    view.mode = TExportMode::emPixelPoints;
    view.reliefSign = plan.reliefSign;
    TMeshOptions options;
    TProblems problems(plan.separator);
    // Step, base, scale and depth are all tried before the first return, so that the user sees
    // every bad box at once.
    problems.Convert(TSettingField::sfMeshStep, [&] { options.step = ParseMeshStep(mesh.step); });
    problems.Convert(TSettingField::sfMeshBase,
                     [&] { options.base = ParseMeshBase(mesh.base, plan.separator); });
    problems.Add({TSettingField::sfScale, plan.profileScale.Error()});
    problems.Add({TSettingField::sfMaxDepth, plan.maxDepth.Error()});
    // PlanMesh works from these four values, so it runs only when each was read. Its result is
    // dropped: it is called for the errors it throws.
    if (!problems.Empty())
        return {std::nullopt, problems.Take()};
    // What the mesh can hold: its errors name their box (the scale, the step or the base).
    problems.Convert(TSettingField::sfNone, [&] { PlanMesh(plan, options); });
    if (!problems.Empty())
        return {std::nullopt, problems.Take()};
    view.scale = plan.profileScale.Get();
    view.maxDepth = plan.maxDepth.Get();
    view.mesh = options;
    if (plan.trueGeometry)
        view.pictureGrid = plan.pictureGrid.Get();
    return {view, {}};
}

std::vector<TDrawingWarning> DrawingWarnings(const TViewSettings& settings, int darkestSum) {
    std::vector<TDrawingWarning> warnings;
    const bool negativeScale = settings.scale.count < 0;
    switch (settings.mode) {
        // With no profiles there is nothing to mirror, so at most one of the two warnings is
        // given.
        case TExportMode::emLineProfiles:
            // The true geometry reads the matrix height to four decimals: -0.00001 is zero.
            if (settings.gridProfiles ? settings.gridProfiles->Count() == 0
                                      : settings.matrixHeight.Compare(0.0) < 0)
                warnings.push_back(TDrawingWarning::dwNoProfiles);
            else if (negativeScale)
                warnings.push_back(TDrawingWarning::dwMirroredProfiles);
            break;
        case TExportMode::emThresholdPoints:
            // Points are written for sums below the threshold: with a darkest sum of 100, a
            // threshold of 100 gives none and 101 gives some. Without points the scale warnings
            // would be pointless, hence the early break.
            if (settings.threshold <= darkestSum) {
                warnings.push_back(TDrawingWarning::dwNoPointBelowBorder);
                break;
            }
            [[fallthrough]];
        case TExportMode::emPixelPoints:
            if (negativeScale)
                warnings.push_back(TDrawingWarning::dwTurnedPoints);
            if (settings.scale.IsZero())
                warnings.push_back(TDrawingWarning::dwPointsOnOnePlace);
            break;
    }
    return warnings;
}

std::vector<TSettingNote> SettingNotes(const TViewSettings& settings, int pictureWidth,
                                       int pictureHeight,
                                       std::optional<std::int64_t> drawingBytes) {
    std::vector<TSettingNote> notes;
    // The black-and-white points lie flat whatever the depth.
    if (settings.mode != TExportMode::emThresholdPoints && settings.maxDepth.count < 0)
        notes.push_back(settings.reliefSign > 0 ? TSettingNote::snSunkRelief
                                                : TSettingNote::snRaisedRelief);
    if (settings.mode == TExportMode::emLineProfiles && settings.lineStepBelowZero)
        notes.push_back(TSettingNote::snStepSign);
    // The sign only turns the drawing, so the size is judged without it: a scale of -0.5 on a 4000
    // x 3000 picture gives 2000 mm.
    const double scale = std::fabs(settings.scale.ToDouble());
    const bool wideMatrix = scale * std::max(pictureWidth, pictureHeight) > kLargeMatrixMillimetres;
    // Either sign of size is enough, and the note appears once. Until the bytes are counted, the
    // width alone decides.
    if (wideMatrix || (drawingBytes && *drawingBytes > kLargeDrawingBytes))
        notes.push_back(TSettingNote::snLargeDrawing);
    return notes;
}

}  // namespace relief
