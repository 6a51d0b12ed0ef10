#pragma once

#include "dxf_writer.h"
#include "picture.h"
#include "relief_settings.h"

namespace relief {

/// The message shown when the scale cannot place a profile on a pixel row.
inline constexpr const char* kScaleMessage = "маштаб не должен быть равен нулю!";
/// The message shown when the line step cannot carry the profiles to the bound.
inline constexpr const char* kLineStepMessage = "шаг между строками не должен быть равен нулю!";

/// The line step (the absolute value of `lineStep`) after checking that it carries y past
/// the bound text; throws TProgramMessage with kLineStepMessage when it cannot.
double CheckedLineStep(TFixed4 lineStep, const TReliefSettings& settings);

/// Writes one staircase of LINEs per profile, y = 0, step, 2 step... while y does not exceed
/// the matrix height; consecutive profiles run in opposite directions. Throws TProgramMessage
/// (kScaleMessage) or TConversionError.
void ExportLineProfiles(TDxfWriter& writer, const TReliefSettings& settings,
                        const TPicture8& picture, double lineStep);

}  // namespace relief
