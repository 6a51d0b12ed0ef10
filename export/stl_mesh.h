#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "export_files.h"
#include "export_progress.h"
#include "numbers.h"
#include "picture.h"
#include "relief_plan.h"
#include "run_export.h"

namespace relief {

/// How a mesh is cut from a picture.
struct TMeshOptions {
    /// Every step-th row and column of pixel corners is kept, and the last of each.
    std::int64_t step = 1;
    /// How far the flat bottom of a closed solid lies below the lowest level the relief can
    /// reach; none: the surface alone.
    std::optional<TFixed4> base;
};

/// The mesh step from its text: a whole number of at least 1, blanks around it and a leading
/// "+" allowed; throws TConversionError naming the text (out of range when too large).
std::int64_t ParseMeshStep(const std::string& text);
/// The mesh base from its text, with `separator` as the decimal separator: none for a blank
/// text, else a number above zero; throws TConversionError naming the text.
std::optional<TFixed4> ParseMeshBase(const std::string& text, const std::string& separator);

/// The most triangles one STL file can count.
inline constexpr std::uint64_t kMaxMeshTriangles = 0xFFFFFFFF;

/// The triangles of the mesh of a width x height picture: two per kept cell, and with a base
/// two per wall segment and the bottom's.
std::uint64_t MeshTriangleCount(std::int64_t width, std::int64_t height,
                                const TMeshOptions& options);

/// The bytes of a binary STL file of `triangles` triangles.
std::int64_t StlFileBytes(std::uint64_t triangles);

/// What the mesh of a width x height picture holds.
struct TMeshPlan {
    std::uint64_t triangles = 0;
    /// The level of the flat bottom; none without a base.
    std::optional<double> bottom;
};

/// The mesh RunMeshExport would write for the plan's picture, after the same checks of the
/// plan and options; throws as it would (TProgramMessage, TConversionError).
TMeshPlan PlanMesh(const TReliefPlan& plan, const TMeshOptions& options);

/// Writes the picture's height field as a binary STL to `outputPath`. A vertex stands at every
/// kept pixel corner (column c, row r) where the point export puts its point: X = scale x c,
/// Y = picture height - scale x r, Z = the height of pixel (c, r), white beyond the edges; two
/// triangles a cell face up. With a base, walls and a flat bottom close it into a solid. The
/// mesh replaces the output only when complete. Throws the plan's errors as the mesh meets
/// them (the scale message, TConversionError), TFileError, or what `progress` throws; a
/// previous output is then kept.
TExportResult RunMeshExport(const TReliefPlan& plan, const TMeshOptions& options,
                            const TPicture8& picture, const std::string& outputPath,
                            TExportProgress* progress = nullptr,
                            TPendingDrawings* drawings = nullptr);

}  // namespace relief
