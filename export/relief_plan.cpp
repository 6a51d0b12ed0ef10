#include "relief_plan.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "line_profiles.h"
#include "point_scans.h"

namespace relief {
namespace {

/// The line step in ten-thousandths, its absolute value, as the true geometry counts it. The
/// most negative count has no positive twin; one step that long ends the profiles alike.
std::int64_t StepCount(TFixed4 step) {
    if (step.count == std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::max();
    return std::abs(step.count);
}

/// The values each mode reads, in the order its export reads them.
class TPlanReader {
  public:
    TPlanReader(const TReliefSettings& settings, TReliefPlan& plan)
        : settings_(settings), plan_(plan) {}

    void Read() {
        const std::string& separator = settings_.decimalSeparator;
        plan_.maxDepth = TPlanned<TFixed4>::Of(
            [&] { return ParseFixed4(TSettingField::sfMaxDepth, settings_.maxDepth, separator); });
        plan_.scale = TPlanned<TFixed4>::Of(
            [&] { return ParseFixed4(TSettingField::sfScale, settings_.scale, separator); });
        plan_.profileScale = TPlanned<TFixed4>::Of([&] {
            TFixed4 scale;
            try {
                scale = plan_.scale.Get();
            } catch (const TConversionError& error) {
                throw TProgramMessage(kScaleMessage, error);
            }
            if (!scale.IsZero())
                return scale;
            // "0.00001" is not zero as typed: say why it counts as zero.
            if (RoundsToZero(settings_.scale, separator)) {
                const std::string quoted = QuotedText(settings_.scale);
                throw TProgramMessage(
                    kScaleMessage,
                    TConversionError("'" + quoted + "' rounds to zero at four decimals",
                                     {TSettingField::sfScale, TConversionProblem::cpRoundsToZero,
                                      quoted}));
            }
            throw TProgramMessage(kScaleMessage);
        });
        plan_.threshold = TPlanned<std::int64_t>::Of([&] {
            try {
                return ParseFixed4(TSettingField::sfThreshold, settings_.threshold, separator)
                    .Rounded();
            } catch (const TConversionError& error) {
                throw TProgramMessage(kThresholdMessage, error);
            }
        });
        if (settings_.trueGeometry)
            ReadGrid();
        else
            ReadProfiles();
        Fault();
        MeshFault();
        Problems();
    }

  private:
    /// The default geometry's profiles: the step converted, then checked against the bound
    /// (which only the scan itself reports) and the most profiles.
    void ReadProfiles() {
        plan_.matrixHeight = TPlanned<TReal64>::Of([&] {
            return ParseReal(TSettingField::sfMatrixHeight, settings_.matrixHeight,
                             settings_.decimalSeparator);
        });
        plan_.lineStep = TPlanned<double>::Of([&] {
            const TFixed4 typed = StepText();
            plan_.lineStepBelowZero = typed.count < 0;
            const double step = CheckedLineStep(typed, plan_.matrixHeight);
            CheckProfileCount(step, plan_.matrixHeight, settings_,
                              static_cast<int>(plan_.pictureWidth));
            return step;
        });
    }

    /// The true geometry: positions counted in ten-thousandths, the matrix height too.
    void ReadGrid() {
        const TPlanned<TFixed4> bound = TPlanned<TFixed4>::Of([&] {
            return ParseFixed4(TSettingField::sfMatrixHeight, settings_.matrixHeight,
                               settings_.decimalSeparator);
        });
        plan_.matrixHeight = bound.Ok() ? TPlanned<TReal64>::Of([&] {
            return ParseReal(TSettingField::sfMatrixHeight, settings_.matrixHeight,
                             settings_.decimalSeparator);
        })
                                        : TPlanned<TReal64>::Failed(bound.Error());
        std::int64_t stepCount = 0;
        plan_.lineStep = TPlanned<double>::Of([&] {
            const TFixed4 step = StepText();
            plan_.lineStepBelowZero = step.count < 0;
            if (step.IsZero())
                throw TProgramMessage(kLineStepMessage);
            stepCount = StepCount(step);
            if (bound.Ok()) {
                CheckProfileCount(static_cast<double>(stepCount) / 10000.0, plan_.matrixHeight,
                                  settings_, static_cast<int>(plan_.pictureWidth));
            }
            return std::fabs(step.ToDouble());
        });
        plan_.pictureGrid = TPlanned<TPictureGrid>::Of([&] {
            return TPictureGrid(plan_.profileScale.Get(), settings_.scale, plan_.pictureWidth,
                                plan_.pictureHeight);
        });
        if (!plan_.Lines())
            return;
        // In the order the export meets them: the step, the bound, then the grid.
        plan_.gridProfiles = TPlanned<TGridProfiles>::Of([&] {
            plan_.lineStep.Get();
            const TFixed4 last = bound.Get();
            return TGridProfiles(stepCount, last, plan_.pictureGrid.Get(), settings_.matrixHeight);
        });
    }

    TFixed4 StepText() const {
        return ParseFixed4(TSettingField::sfLineStep, settings_.lineStep,
                           settings_.decimalSeparator);
    }

    /// Sets the plan's fault to `value`'s error when none is set yet; says whether it did.
    template <typename T>
    bool First(TSettingField field, const TPlanned<T>& value,
               TPlanStage stage = TPlanStage::psBeforeEntities) {
        if (plan_.fault || value.Ok())
            return plan_.fault.has_value();
        plan_.fault = TPlanProblem{field, value.Error()};
        plan_.faultStage = stage;
        return true;
    }

    void Fault() {
        const TReliefPlan& p = plan_;
        if (p.Lines() && p.trueGeometry) {
            // The profiles' own order: the step, the bound, the grid, the last profile's reach.
            if (First(TSettingField::sfLineStep, p.lineStep) ||
                First(TSettingField::sfMatrixHeight, p.matrixHeight) ||
                First(TSettingField::sfScale, p.pictureGrid) ||
                First(TSettingField::sfMatrixHeight, p.gridProfiles) ||
                p.gridProfiles.Get().Count() == 0)
                return;
            First(TSettingField::sfMaxDepth, p.maxDepth);
            return;
        }
        if (p.Lines()) {
            if (First(TSettingField::sfLineStep, p.lineStep) ||
                First(TSettingField::sfMatrixHeight, p.matrixHeight) ||
                p.matrixHeight.Get().Compare(0.0) < 0)
                return;
            First(TSettingField::sfScale, p.profileScale) ||
                First(TSettingField::sfMaxDepth, p.maxDepth);
            return;
        }
        if (First(TSettingField::sfThreshold, p.threshold, TPlanStage::psBeforeFiles))
            return;
        if (p.mode == TExportMode::emPixelPoints && First(TSettingField::sfMaxDepth, p.maxDepth))
            return;
        if (p.trueGeometry) {
            First(TSettingField::sfScale, p.pictureGrid);
            return;
        }
        First(TSettingField::sfScale, p.scale,
              PointForEveryPixel(p.mode, p.threshold.Get()) ? TPlanStage::psBeforeEntities
                                                            : TPlanStage::psAtFirstPoint);
    }

    void MeshFault() {
        for (const std::exception_ptr& error :
             {plan_.profileScale.Error(), plan_.maxDepth.Error(),
              settings_.trueGeometry ? plan_.pictureGrid.Error() : nullptr}) {
            if (error) {
                plan_.meshFault = error;
                return;
            }
        }
    }

    template <typename T>
    void Problem(TSettingField field, const TPlanned<T>& value) {
        if (!value.Ok())
            plan_.problems.push_back({field, value.Error()});
    }

    void Problems() {
        const TReliefPlan& p = plan_;
        if (p.Lines() && p.trueGeometry) {
            Problem(TSettingField::sfLineStep, p.lineStep);
            Problem(TSettingField::sfMatrixHeight, p.matrixHeight);
            Problem(TSettingField::sfScale, p.pictureGrid);
            // What is left once every other box is right: the last profile's reach.
            if (p.problems.empty())
                Problem(TSettingField::sfMatrixHeight, p.gridProfiles);
            // Without a profile the export never reads the depth.
            if (!p.gridProfiles.Ok() || p.gridProfiles.Get().Count() > 0)
                Problem(TSettingField::sfMaxDepth, p.maxDepth);
        } else if (p.Lines()) {
            Problem(TSettingField::sfLineStep, p.lineStep);
            // A step the matrix height makes too small for y to grow is the height's fault
            // as much: any step that converts and is not zero.
            if (!p.lineStep.Ok()) {
                try {
                    if (!StepText().IsZero())
                        Problem(TSettingField::sfMatrixHeight, p.lineStep);
                } catch (const TConversionError&) {
                }
            }
            Problem(TSettingField::sfMatrixHeight, p.matrixHeight);
            Problem(TSettingField::sfScale, p.profileScale);
            Problem(TSettingField::sfMaxDepth, p.maxDepth);
        } else {
            Problem(TSettingField::sfThreshold, p.threshold);
            if (p.mode == TExportMode::emPixelPoints)
                Problem(TSettingField::sfMaxDepth, p.maxDepth);
            // The true geometry's points stand on the profiles' grid, which takes no zero
            // scale.
            if (p.trueGeometry)
                Problem(TSettingField::sfScale, p.pictureGrid);
            else
                Problem(TSettingField::sfScale, p.scale);
        }
    }

    const TReliefSettings& settings_;
    TReliefPlan& plan_;
};

}  // namespace

TReliefPlan ReadReliefPlan(const TReliefSettings& settings, std::int64_t pictureWidth,
                           std::int64_t pictureHeight) {
    TReliefPlan plan;
    plan.mode = settings.mode;
    plan.geometry = settings.geometry;
    plan.trueGeometry = settings.trueGeometry;
    plan.reliefSign = ReliefSign(settings);
    plan.separator = settings.decimalSeparator;
    plan.pictureWidth = pictureWidth;
    plan.pictureHeight = pictureHeight;
    plan.texts = settings;
    TPlanReader(settings, plan).Read();
    return plan;
}

}  // namespace relief
