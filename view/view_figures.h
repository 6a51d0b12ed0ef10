#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "relief_grid.h"
#include "relief_render.h"
#include "view_settings.h"

namespace relief {

/// The extent of the relief and the heights it spans, in drawing units, as the line under
/// the view gives them (the separator: the user's).
std::string ReliefFigures(const TReliefGrid& grid, const TViewSettings& settings,
                          const TReliefFrame& frame, std::string_view separator);

/// What the export would write: its entities and its size in bytes, "не более" when the
/// figures are an upper bound.
std::string ExportFigures(TExportMode mode, std::int64_t entities, std::int64_t bytes, bool exact,
                          std::string_view separator,
                          TProfileGeometry geometry = TProfileGeometry::pgLines);

/// The bytes the template's copy takes at the start of a drawing; throws TFileError naming the
/// template when it cannot be read.
std::int64_t TemplateCopyBytes(const std::string& templatePath);

/// A byte count in decimal units with one decimal ("79,2 КБ", "4,6 ГБ"), or in bytes below
/// a thousand.
std::string ByteSize(std::int64_t bytes, std::string_view separator);

}  // namespace relief
