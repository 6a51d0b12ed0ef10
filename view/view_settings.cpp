#include "view_settings.h"

#include <exception>

#include "errors.h"
#include "line_profiles.h"
#include "point_scans.h"

namespace relief {
namespace {

/// Runs one conversion; a failure becomes a problem of `field`.
template <typename TConversion>
void Convert(std::vector<TViewProblem>& problems, TViewField field, TConversion&& conversion) {
    try {
        conversion();
    } catch (const TProgramMessage& message) {
        problems.push_back({field, message.what(), true});
    } catch (const std::exception& error) {
        problems.push_back({field, error.what(), false});
    }
}

}  // namespace

TViewReading ReadViewSettings(const TReliefSettings& settings, int pictureWidth) {
    const std::string& separator = settings.decimalSeparator;
    const bool lines = settings.mode == TExportMode::emLineProfiles;
    TViewSettings view;
    view.mode = settings.mode;
    view.reliefSign = ReliefSign(settings);
    std::vector<TViewProblem> problems;
    auto convertDepth = [&] {
        Convert(problems, TViewField::vfMaxDepth,
                [&] { view.maxDepth = ParseFixed4(settings.maxDepth, separator); });
    };
    auto convertScale = [&] {
        Convert(problems, TViewField::vfScale, [&] {
            view.scale = ParseFixed4(settings.scale, separator);
            // The profiles place each on the pixel row y / scale.
            if (lines && view.scale.IsZero())
                throw TProgramMessage(kScaleMessage);
        });
    };

    if (lines) {
        Convert(problems, TViewField::vfLineStep, [&] {
            view.lineStep = CheckedLineStep(ParseFixed4(settings.lineStep, separator), settings);
            CheckProfileCount(view.lineStep, settings, pictureWidth);
        });
        Convert(problems, TViewField::vfMatrixHeight,
                [&] { view.matrixHeight = ParseReal(settings.matrixHeight, separator); });
        convertScale();
        convertDepth();
    } else {
        Convert(problems, TViewField::vfThreshold,
                [&] { view.threshold = ConvertThreshold(settings); });
        if (settings.mode == TExportMode::emPixelPoints)
            convertDepth();
        convertScale();
    }
    if (!problems.empty())
        return {std::nullopt, std::move(problems)};
    return {view, {}};
}

}  // namespace relief
