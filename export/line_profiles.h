#pragma once

#include <optional>

#include "dxf_writer.h"
#include "errors.h"
#include "export_progress.h"
#include "picture.h"
#include "relief_settings.h"

namespace relief {

/// The message shown when the scale cannot place a profile on a pixel row.
inline constexpr const char* kScaleMessage = "маштаб не должен быть равен нулю!";
/// The message shown when the line step cannot carry the profiles to the bound.
inline constexpr const char* kLineStepMessage = "шаг между строками не должен быть равен нулю!";

/// The scale that places profiles on pixel rows; throws TProgramMessage (kScaleMessage) when
/// it does not convert or is zero.
TFixed4 ProfileScale(const TReliefSettings& settings);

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
/// the bound text; throws TProgramMessage with kLineStepMessage when it cannot.
double CheckedLineStep(TFixed4 lineStep, const TReliefSettings& settings);

/// The most profiles, and pixel moves over all profiles, that one export may scan: more would
/// run for hours and fill disks with profiles of white.
inline constexpr std::int64_t kMaxProfiles = std::int64_t{1} << 24;
inline constexpr std::int64_t kMaxProfileMoves = std::int64_t{1} << 36;

/// Checks that the profiles from 0 to the bound, `lineStep` apart, with pictureWidth + 1 moves
/// each, stay within kMaxProfiles and kMaxProfileMoves; throws TConversionError naming the
/// bound and the step when they do not.
void CheckProfileCount(double lineStep, const TReliefSettings& settings, int pictureWidth);

/// Writes one staircase of LINEs (or one 3D POLYLINE, as the settings' geometry asks) per
/// profile, y = 0, step, 2 step... while y does not exceed the matrix height; consecutive
/// profiles run in opposite directions. Throws TProgramMessage
/// (kScaleMessage) or TConversionError.
void ExportLineProfiles(TDxfWriter& writer, const TReliefSettings& settings,
                        const TPicture8& picture, double lineStep,
                        TExportProgress* progress = nullptr);

}  // namespace relief
