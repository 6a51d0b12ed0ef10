#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "numbers.h"
#include "picture_grid.h"
#include "relief_plan.h"
#include "setting_messages.h"
#include "stl_mesh.h"

namespace relief {

/// A box the export of the chosen mode could not use, and why.
struct TViewProblem {
    TSettingField field;
    std::string message;          // in the export's own words
    bool programMessage = false;  // one of the program's own messages, not a conversion error
    std::string text;             // what a message box says of it, in Russian
    std::exception_ptr error;     // the error itself, as the export would throw it
};

/// The plan's numbers the view draws, and how it draws them.
struct TViewSettings {
    TExportMode mode = TExportMode::emLineProfiles;
    TFixed4 maxDepth;
    int reliefSign = 1;
    TFixed4 scale;
    double lineStep = 1;             // lines: its absolute value
    bool lineStepBelowZero = false;  // lines: as typed
    TReal64 matrixHeight;            // lines: where the profiles stop
    std::int64_t threshold = 0;      // bw: a point for each colour sum below it
    /// An STL mesh of the point export's surface, with its own step and base.
    std::optional<TMeshOptions> mesh;
    /// The true geometry's corners, from the origin, with no paper beyond the picture; none
    /// in the default geometry.
    std::optional<TPictureGrid> pictureGrid;
    /// Lines in the true geometry: where each profile lies and the row it follows.
    std::optional<TGridProfiles> gridProfiles;
    /// Heights are drawn this many times as high as the export writes them.
    double exaggeration = 1;
};

/// Either settings to draw or the boxes at fault.
struct TViewReading {
    std::optional<TViewSettings> settings;
    std::vector<TViewProblem> problems;
};

/// The plan as the view draws it, or every box the export of the plan's mode would refuse, in
/// the export's order (the plan's problems), each said as a message box says it.
TViewReading ReadViewSettings(const TReliefPlan& plan);

/// The texts of the mesh export's own boxes.
struct TMeshTexts {
    std::string step = "1";
    std::string base;  // blank: no base
};

/// The boxes an STL mesh of the plan's picture needs, as its export reads them: its step and
/// base, then the scale (not zero) and depth, then what the mesh can hold.
TViewReading ReadMeshViewSettings(const TReliefPlan& plan, const TMeshTexts& mesh);

/// What is doubtful about settings the export takes, given the picture's darkest colour sum.
std::vector<TDrawingWarning> DrawingWarnings(const TViewSettings& settings, int darkestSum);

/// What settings the export takes without a word do to the drawing of a width x height picture,
/// and whether it is so large (`drawingBytes`, once counted) that a stock's width would help.
std::vector<TSettingNote> SettingNotes(const TViewSettings& settings, int pictureWidth,
                                       int pictureHeight, std::optional<std::int64_t> drawingBytes);

}  // namespace relief
