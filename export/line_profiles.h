#pragma once

#include <optional>

#include "dxf_writer.h"
#include "errors.h"
#include "export_progress.h"
#include "picture.h"
#include "planned.h"
#include "relief_plan.h"
#include "relief_settings.h"

namespace relief {

/// The message shown when the scale cannot place a profile on a pixel row.
inline constexpr const char* kScaleMessage = "маштаб не должен быть равен нулю!";
/// The message shown when the line step cannot carry the profiles to the bound.
inline constexpr const char* kLineStepMessage = "шаг между строками не должен быть равен нулю!";

/// The pixel row of profile position y: Round(y / scale), divided at extended precision (in
/// TExtended, or either of its forms); throws TProgramMessage (kScaleMessage) when the
/// quotient lies beyond any row number.
template <typename TReal = TExtended>
std::int64_t ProfileRow(double y, TFixed4 scale) {
    const std::optional<std::int64_t> row = RoundHalfEven(TReal(y) / scale.ToExtended<TReal>());
    if (!row)
        throw TProgramMessage(kScaleMessage);
    return *row;
}

/// The line step (the absolute value of `lineStep`) after checking that it carries y past
/// the bound; throws TProgramMessage with kLineStepMessage when it cannot. A bound that did
/// not convert is left to the scan, which reports it at its turn.
double CheckedLineStep(TFixed4 lineStep, const TPlanned<TReal64>& bound);

/// The most profiles, and pixel moves over all profiles, that one export may scan: more would
/// run for hours and fill disks with profiles of white.
inline constexpr std::int64_t kMaxProfiles = std::int64_t{1} << 24;
inline constexpr std::int64_t kMaxProfileMoves = std::int64_t{1} << 36;

/// Checks that the profiles from 0 to the bound, `lineStep` apart, with pictureWidth + 1 moves
/// each, stay within kMaxProfiles and kMaxProfileMoves; throws TConversionError naming the
/// bound and the step as the settings' texts give them when they do not.
void CheckProfileCount(double lineStep, const TPlanned<TReal64>& bound,
                       const TReliefSettings& texts, int pictureWidth);

/// Writes one staircase of LINEs (or one 3D POLYLINE, as the plan's geometry asks) per
/// profile, y = 0, step, 2 step... while y does not exceed the matrix height; consecutive
/// profiles run in opposite directions. Throws the plan's errors where the scan meets them:
/// the step, the bound, then at the first profile the scale and the depth; TProgramMessage
/// (kScaleMessage) for a row beyond any row number.
void ExportLineProfiles(TDxfWriter& writer, const TReliefPlan& plan, const TPicture8& picture,
                        TExportProgress* progress = nullptr);

}  // namespace relief
