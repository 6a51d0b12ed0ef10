#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "numbers.h"
#include "picture_grid.h"
#include "planned.h"
#include "real64.h"
#include "relief_settings.h"

namespace relief {

/// Where a command meets a value it cannot use. The point modes read the threshold before
/// any file is opened; every other value is met before the drawing's first entity, except
/// the threshold scan's scale, met only at the first point written (a scan that writes none
/// never needs it).
enum class TPlanStage { psBeforeFiles, psBeforeEntities, psAtFirstPoint };

/// A box the command cannot use and the error it gives.
struct TPlanProblem {
    TSettingField field;
    std::exception_ptr error;
};

/// The settings read once into numbers for a width x height picture. Each value is read as
/// the export reads it and keeps its own error; `fault` is the first one the export of the
/// mode meets, so that every command says of the same settings what the export says.
struct TReliefPlan {
    TExportMode mode = TExportMode::emLineProfiles;
    TProfileGeometry geometry = TProfileGeometry::pgLines;
    bool trueGeometry = false;
    int reliefSign = 1;
    std::string separator = ".";
    std::int64_t pictureWidth = 0;
    std::int64_t pictureHeight = 0;
    /// The texts as typed, for the messages that quote them; never converted again.
    TReliefSettings texts;

    TPlanned<TFixed4> maxDepth;
    /// The coordinates' scale: any number, zero included.
    TPlanned<TFixed4> scale;
    /// The scale that places profiles on pixel rows, and the true geometry's: not zero.
    TPlanned<TFixed4> profileScale;
    /// Where the profiles stop, at extended precision; the true geometry reads it to four
    /// decimals first.
    TPlanned<TReal64> matrixHeight;
    /// The distance between profiles, its absolute value, checked against the matrix height
    /// and the most profiles an export takes.
    TPlanned<double> lineStep;
    /// Whether the step was typed below zero, which the profiles take as its absolute value.
    bool lineStepBelowZero = false;
    /// The point modes' threshold, rounded to an integer.
    TPlanned<std::int64_t> threshold;
    /// The true geometry's grid and profiles (the latter in the line mode).
    TPlanned<TPictureGrid> pictureGrid;
    TPlanned<TGridProfiles> gridProfiles;

    /// The export's first error and where it meets it; none when the export takes the
    /// settings.
    std::optional<TPlanProblem> fault;
    TPlanStage faultStage = TPlanStage::psBeforeEntities;
    /// The mesh export's first error (it reads the profiles' scale, the depth and, in the true
    /// geometry, the grid).
    std::exception_ptr meshFault;
    /// Every box the export of the mode reads that it could not use, in the order it reads
    /// them, also those it would not reach past an earlier error: what a front end marks. The
    /// default geometry's lines mark the scale and depth even when no profile needs them; the
    /// true geometry's, the depth only when there is a profile or no grid to count them on. A
    /// step the matrix height makes too small is both boxes' fault.
    std::vector<TPlanProblem> problems;

    /// Throws the export's first error when the export meets it at `stage`.
    void Raise(TPlanStage stage) const {
        if (fault && faultStage == stage)
            std::rethrow_exception(fault->error);
    }
    /// Throws the mesh export's first error.
    void RaiseForMesh() const {
        if (meshFault)
            std::rethrow_exception(meshFault);
    }
    bool Lines() const { return mode == TExportMode::emLineProfiles; }
};

/// Reads every number of `settings` for a picture of pictureWidth x pictureHeight pixels (the
/// picture itself: the profiles' count and the true geometry's reach depend on it).
TReliefPlan ReadReliefPlan(const TReliefSettings& settings, std::int64_t pictureWidth,
                           std::int64_t pictureHeight);

}  // namespace relief
