#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

namespace relief {

/// The box a setting is typed into, by its label, as sentences name it ("«масштаб»").
std::string BoxLabel(TSettingField field);

/// A text that did not convert: the box by its label, the text, and what the box expects
/// (numbers written with `separator`).
std::string ConversionMessage(const TConversionFault& fault, std::string_view separator);

/// One of the program's own messages, followed on the next line by what was wrong with the
/// text that caused it.
std::string ProgramMessageText(const TProgramMessage& message, std::string_view separator);

/// The line under the relief view naming the boxes whose texts it could not apply.
std::string UnappliedBoxesLine(const std::vector<TSettingField>& fields);

/// What the height preview shows while the max depth is not a number.
inline constexpr const char* kHeightWithoutDepth = "Высота: глубина?";

/// Settings that the export takes but whose drawing will not be what the user likely wants.
enum class TDrawingWarning {
    dwNoProfiles,          // lines: a matrix height below zero, so not one profile
    dwMirroredProfiles,    // lines: a negative scale mirrors the profiles and takes them off
                           // the picture
    dwTurnedPoints,        // points: a negative scale turns the drawing round
    dwPointsOnOnePlace,    // points: a zero scale puts every point in one place
    dwNoPointBelowBorder,  // bw: no pixel darker than the threshold
};

/// The warning as the line under the relief view says it.
std::string DrawingWarningText(TDrawingWarning warning);

}  // namespace relief
