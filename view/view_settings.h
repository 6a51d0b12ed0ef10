#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numbers.h"
#include "relief_settings.h"

namespace relief {

/// The boxes whose texts the view converts.
enum class TViewField { vfMaxDepth, vfScale, vfMatrixHeight, vfLineStep, vfThreshold };

/// A box the export of the chosen mode could not use, and why, in the export's own words.
struct TViewProblem {
    TViewField field;
    std::string message;
    bool programMessage = false;  // one of the program's own messages, not a conversion error
};

/// The settings converted as the export of their mode converts them.
struct TViewSettings {
    TExportMode mode = TExportMode::emLineProfiles;
    TFixed4 maxDepth;
    int reliefSign = 1;
    TFixed4 scale;
    double lineStep = 1;         // lines: its absolute value
    TReal64 matrixHeight;        // lines: where the profiles stop
    std::int64_t threshold = 0;  // bw: a point for each colour sum below it
};

/// Either settings to draw or the boxes at fault.
struct TViewReading {
    std::optional<TViewSettings> settings;
    std::vector<TViewProblem> problems;
};

/// Converts every box the export of the settings' mode needs, in the export's order (lines:
/// step, matrix height, scale, depth; points: threshold, depth, scale; bw: threshold, scale),
/// listing each one the export would refuse: a text that does not convert, a zero scale or
/// step for the profiles, more profiles than an export may write.
TViewReading ReadViewSettings(const TReliefSettings& settings, int pictureWidth);

}  // namespace relief
