#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "numbers.h"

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

/// What a setting the export takes without a word does to the drawing, or what would help.
enum class TSettingNote {
    snSunkRelief,    // a max depth below zero sinks a convex relief, as a concave one is
    snRaisedRelief,  // a max depth below zero raises a concave relief, as a convex one is
    snStepSign,      // a line step below zero is taken as the same step above zero
    snLargeDrawing,  // a matrix past a metre or a drawing past kLargeDrawingBytes
};

/// A drawing this large most likely comes of a scale left at one millimetre a pixel.
inline constexpr std::int64_t kLargeDrawingBytes = 100'000'000;
inline constexpr double kLargeMatrixMillimetres = 1000;

/// The note as the line under the relief view says it.
std::string SettingNoteText(TSettingNote note);

/// The box for the matrix width holds a number not applied yet: why it is marked.
inline constexpr const char* kMatrixWidthNotApplied =
    "Ширина не применена: нажмите Enter в этом поле, и масштаб пересчитается по ней.";

/// The line under the relief view while the matrix width holds a number not applied yet.
inline constexpr const char* kMatrixWidthNotAppliedLine =
    "«х» габаритов матрицы не применено: нажмите в нём Enter";

/// What the height preview's number for a colour sum is measured from, and the height the
/// drawing gives that colour (numbers written with `separator`).
std::string PreviewHeightTip(int colorSum, TFixed4 maxDepth, bool convex,
                             std::string_view separator);

}  // namespace relief
