#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace relief {

/// What an export's file holds.
enum class TWrittenItems { wiEntities, wiTriangles };

/// What an export wrote, for the status line: the file's name, its entities or triangles, its
/// size and the time it took ("Записан face+.dxf: 1203 примитива, 239,9 КБ, за 12 мс").
std::string ExportSummary(std::string_view fileName, std::int64_t count, TWrittenItems items,
                          std::int64_t bytes, double seconds, std::string_view separator);

/// The progress window's line while an export writes, `fraction` done after `elapsedSeconds`:
/// "Записано 12,3 МБ из 45,6 МБ, осталось около 1:05" (the whole and the time left once known).
std::string ExportProgressText(std::int64_t bytesWritten, std::optional<std::int64_t> drawingBytes,
                               double fraction, double elapsedSeconds, std::string_view separator);

/// The progress window's line while a picture is read.
inline constexpr const char* kReadingPictureText = "Чтение рисунка...";

/// The status line once the user cancelled the export to `fileName`; `earlierKept`: a drawing of
/// that name written before is still there, untouched.
std::string CancelledExportSummary(std::string_view fileName, bool earlierKept = false);

}  // namespace relief
