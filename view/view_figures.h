#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dxf_writer.h"
#include "grid_header.h"
#include "relief_grid.h"
#include "relief_render.h"
#include "view_settings.h"

namespace relief {

/// The extent of the relief and the heights it spans, in drawing units, and how many times
/// higher the view draws them; for the line profiles, on a line of their own, how many there
/// are and every how many the view draws (the separator: the user's). In the true geometry,
/// where the drawing lies and the heights it spans: `box`, the drawing's extents as the
/// export's count found them, or while there is none (and for a mesh) the picture's corners,
/// or its profiles', and the heights of its darkest and lightest pixels. An STL solid's base
/// adds the heights from its bottom up.
std::string ReliefFigures(const TReliefGrid& grid, const TViewSettings& settings,
                          const TReliefFrame& frame, std::string_view separator,
                          const TDrawingBox* box = nullptr);

/// The exaggeration that draws the heights the relief spans as a tenth of its longer side, to
/// two significant digits, when that is more than 1; otherwise (and for a flat relief) 1.
double AutoExaggeration(const TReliefGrid& grid, const TViewSettings& settings);

/// What the export would write: its entities and its size in bytes, "не более" when the
/// figures are an upper bound.
std::string ExportFigures(TExportMode mode, std::int64_t entities, std::int64_t bytes, bool exact,
                          std::string_view separator,
                          TProfileGeometry geometry = TProfileGeometry::pgLines);

/// What an STL export would write: its triangles and its size in bytes.
std::string MeshFigures(std::uint64_t triangles, std::int64_t bytes, std::string_view separator);

/// The bytes the template's copy takes at the start of a drawing, in either geometry; throws
/// TFileError naming the template when it cannot be read.
TTemplateCopySize TemplateCopySize(const std::string& templatePath);

}  // namespace relief
