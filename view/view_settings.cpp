#include "view_settings.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "line_profiles.h"
#include "point_scans.h"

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
        try {
            conversion();
        } catch (const TProgramMessage& message) {
            Add(field, {field, message.what(), true, ProgramMessageText(message, separator_),
                        std::current_exception()});
        } catch (const TConversionError& error) {
            const std::string text = ConversionMessage(error.Fault(), separator_);
            for (const TSettingField each : {field, error.Fault().field})
                Add(each, {each, error.what(), false, text, std::current_exception()});
        }
    }
    /// The problem of `field` belongs to `also` as well.
    void Share(TSettingField field, TSettingField also) {
        for (const TViewProblem& problem : list_) {
            if (problem.field == field) {
                TViewProblem shared = problem;
                shared.field = also;
                Add(also, std::move(shared));
                return;
            }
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
    std::vector<TViewProblem> Take() { return std::move(list_); }

  private:
    void Add(TSettingField field, TViewProblem problem) {
        if (field != TSettingField::sfNone && !Has(field))
            list_.push_back(std::move(problem));
    }

    std::string separator_;
    std::vector<TViewProblem> list_;
};

/// The line profiles of the true geometry, converted in the order TGridProfiles converts them.
void ReadGridProfiles(const TReliefSettings& settings, int pictureWidth, int pictureHeight,
                      TViewSettings& view, TProblems& problems) {
    const std::string& separator = settings.decimalSeparator;
    problems.Convert(TSettingField::sfLineStep, [&] {
        const TFixed4 step = ParseFixed4(TSettingField::sfLineStep, settings.lineStep, separator);
        if (step.IsZero())
            throw TProgramMessage(kLineStepMessage);
        view.lineStep = std::fabs(step.ToDouble());
        view.lineStepBelowZero = step.count < 0;
    });
    problems.Convert(TSettingField::sfMatrixHeight, [&] {
        ParseFixed4(TSettingField::sfMatrixHeight, settings.matrixHeight, separator);
        // For a front end that walks the profiles itself, as the default geometry's are.
        view.matrixHeight =
            ParseReal(TSettingField::sfMatrixHeight, settings.matrixHeight, separator);
    });
    if (!problems.Has(TSettingField::sfLineStep) && !problems.Has(TSettingField::sfMatrixHeight)) {
        problems.Convert(TSettingField::sfLineStep,
                         [&] { CheckProfileCount(view.lineStep, settings, pictureWidth); });
    }
    problems.Convert(TSettingField::sfScale, [&] {
        view.scale = ProfileScale(settings);
        view.pictureGrid.emplace(settings, pictureWidth, pictureHeight);
    });
    // Every other check has passed: what is left is the last profile's reach.
    if (problems.Empty()) {
        problems.Convert(TSettingField::sfMatrixHeight,
                         [&] { view.gridProfiles.emplace(settings, pictureWidth, pictureHeight); });
    }
    // Without a profile the export never converts the depth; the view draws it if it can.
    if (view.gridProfiles && view.gridProfiles->Count() == 0) {
        try {
            view.maxDepth = ParseFixed4(settings.maxDepth, separator);
        } catch (const TConversionError&) {
        }
        return;
    }
    problems.Convert(TSettingField::sfMaxDepth, [&] {
        view.maxDepth = ParseFixed4(TSettingField::sfMaxDepth, settings.maxDepth, separator);
    });
}

}  // namespace

TViewReading ReadViewSettings(const TReliefSettings& settings, int pictureWidth,
                              int pictureHeight) {
    const std::string& separator = settings.decimalSeparator;
    const bool lines = settings.mode == TExportMode::emLineProfiles;
    TViewSettings view;
    view.mode = settings.mode;
    view.reliefSign = ReliefSign(settings);
    TProblems problems(separator);
    auto convertDepth = [&] {
        problems.Convert(TSettingField::sfMaxDepth, [&] {
            view.maxDepth = ParseFixed4(TSettingField::sfMaxDepth, settings.maxDepth, separator);
        });
    };

    if (lines && settings.trueGeometry) {
        ReadGridProfiles(settings, pictureWidth, pictureHeight, view, problems);
    } else if (lines) {
        problems.Convert(TSettingField::sfLineStep, [&] {
            const TFixed4 step =
                ParseFixed4(TSettingField::sfLineStep, settings.lineStep, separator);
            view.lineStep = CheckedLineStep(step, settings);
            view.lineStepBelowZero = step.count < 0;
            CheckProfileCount(view.lineStep, settings, pictureWidth);
        });
        // A step the matrix height makes too small for y to grow is the height's fault as much.
        if (problems.Has(TSettingField::sfLineStep)) {
            try {
                if (!ParseFixed4(settings.lineStep, separator).IsZero())
                    problems.Share(TSettingField::sfLineStep, TSettingField::sfMatrixHeight);
            } catch (const TConversionError&) {
            }
        }
        problems.Convert(TSettingField::sfMatrixHeight, [&] {
            view.matrixHeight =
                ParseReal(TSettingField::sfMatrixHeight, settings.matrixHeight, separator);
        });
        problems.Convert(TSettingField::sfScale, [&] { view.scale = ProfileScale(settings); });
        convertDepth();
    } else {
        problems.Convert(TSettingField::sfThreshold,
                         [&] { view.threshold = ConvertThreshold(settings); });
        if (settings.mode == TExportMode::emPixelPoints)
            convertDepth();
        problems.Convert(TSettingField::sfScale, [&] {
            if (!settings.trueGeometry) {
                view.scale = ParseFixed4(TSettingField::sfScale, settings.scale, separator);
                return;
            }
            // The true geometry's points stand on the profiles' grid, which takes no zero scale.
            view.scale = ProfileScale(settings);
            view.pictureGrid.emplace(settings, pictureWidth, pictureHeight);
        });
    }
    if (!problems.Empty())
        return {std::nullopt, problems.Take()};
    return {view, {}};
}

TViewReading ReadMeshViewSettings(const TReliefSettings& settings, const TMeshTexts& mesh,
                                  int pictureWidth, int pictureHeight) {
    const std::string& separator = settings.decimalSeparator;
    TViewSettings view;
    view.mode = TExportMode::emPixelPoints;
    view.reliefSign = ReliefSign(settings);
    TMeshOptions options;
    TProblems problems(separator);
    problems.Convert(TSettingField::sfMeshStep, [&] { options.step = ParseMeshStep(mesh.step); });
    problems.Convert(TSettingField::sfMeshBase,
                     [&] { options.base = ParseMeshBase(mesh.base, separator); });
    problems.Convert(TSettingField::sfScale, [&] { view.scale = ProfileScale(settings); });
    problems.Convert(TSettingField::sfMaxDepth, [&] {
        view.maxDepth = ParseFixed4(TSettingField::sfMaxDepth, settings.maxDepth, separator);
    });
    if (!problems.Empty())
        return {std::nullopt, problems.Take()};
    // What the mesh can hold: its errors name their box (the scale, the step or the base).
    problems.Convert(TSettingField::sfNone,
                     [&] { PlanMesh(settings, options, pictureWidth, pictureHeight); });
    if (!problems.Empty())
        return {std::nullopt, problems.Take()};
    view.mesh = options;
    if (settings.trueGeometry)
        view.pictureGrid.emplace(settings, pictureWidth, pictureHeight);
    return {view, {}};
}

std::vector<TDrawingWarning> DrawingWarnings(const TViewSettings& settings, int darkestSum) {
    std::vector<TDrawingWarning> warnings;
    const bool negativeScale = settings.scale.count < 0;
    switch (settings.mode) {
        case TExportMode::emLineProfiles:
            // The true geometry reads the matrix height to four decimals: -0.00001 is zero.
            if (settings.gridProfiles ? settings.gridProfiles->Count() == 0
                                      : settings.matrixHeight.Compare(0.0) < 0)
                warnings.push_back(TDrawingWarning::dwNoProfiles);
            else if (negativeScale)
                warnings.push_back(TDrawingWarning::dwMirroredProfiles);
            break;
        case TExportMode::emThresholdPoints:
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
    const double scale = std::fabs(settings.scale.ToDouble());
    const bool wideMatrix = scale * std::max(pictureWidth, pictureHeight) > kLargeMatrixMillimetres;
    if (wideMatrix || (drawingBytes && *drawingBytes > kLargeDrawingBytes))
        notes.push_back(TSettingNote::snLargeDrawing);
    return notes;
}

}  // namespace relief
