#pragma once

#include <string>

namespace relief {

enum class TExportMode { emLineProfiles, emPixelPoints, emThresholdPoints };

/// How a line profile is written: a staircase of LINEs, or one 3D POLYLINE through its turns.
enum class TProfileGeometry { pgLines, pgPolylines };

/// The settings of one command, as the window's controls hold them. Numbers stay text:
/// each is converted when a command first needs it, and that order decides which error
/// a bad entry produces.
struct TReliefSettings {
    std::string maxDepth = "50";         // Edit2
    std::string scale = "1";             // Edit5
    std::string matrixWidth = "Edit3";   // Edit3
    std::string matrixHeight = "Edit4";  // Edit4: also the bound of the line-profile scan
    std::string lineStep = "1";          // Edit6
    std::string threshold = "750";       // Edit7
    bool concave = false;                // RadioButton1 "вогнутый" checked
    TExportMode mode = TExportMode::emLineProfiles;
    TProfileGeometry geometry = TProfileGeometry::pgLines;  // "полилинии" checked: pgPolylines
    // "точная геометрия": every output on one grid with the picture's lower-left corner at the
    // origin, numbers in their shortest form, the drawing's extents and units in its header.
    bool trueGeometry = false;
    std::string decimalSeparator = ".";  // the user's locale separator for every number above
};

/// +1 for a convex relief, -1 for a concave one.
inline int ReliefSign(const TReliefSettings& settings) {
    return settings.concave ? -1 : 1;
}

}  // namespace relief
