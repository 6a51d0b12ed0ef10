#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace relief {

/// What an export's file holds.
enum class TWrittenItems { wiEntities, wiTriangles };

/// What an export wrote, for the status line: the file's name, its entities or triangles, its
/// size and the time it took ("Записан face+.dxf: 1203 примитива, 239,9 КБ, за 12 мс").
std::string ExportSummary(std::string_view fileName, std::int64_t count, TWrittenItems items,
                          std::int64_t bytes, double seconds, std::string_view separator);

/// The status line once the user cancelled the export to `fileName`.
std::string CancelledExportSummary(std::string_view fileName);

}  // namespace relief
