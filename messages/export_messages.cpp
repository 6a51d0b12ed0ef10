#include "export_messages.h"

#include "counts.h"

namespace relief {

std::string ExportSummary(std::string_view fileName, std::int64_t count, TWrittenItems items,
                          std::int64_t bytes, double seconds, std::string_view separator) {
    const std::string what = items == TWrittenItems::wiTriangles
                                 ? CountOf(count, "треугольник", "треугольника", "треугольников")
                                 : CountOf(count, "примитив", "примитива", "примитивов");
    return "Записан " + std::string(fileName) + ": " + what + ", " + ByteSize(bytes, separator) +
           ", за " + Duration(seconds, separator);
}

std::string CancelledExportSummary(std::string_view fileName) {
    return "Отменено: " + std::string(fileName) + " не записан";
}

}  // namespace relief
