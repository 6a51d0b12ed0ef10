/*
 * Words what the user reads during and after an export: the running progress, the summary of a
 * finished file and the note on a cancelled one. The functions only format the values they are
 * given; number and noun forms come from counts.h, and the estimate of the time left from
 * SecondsLeft.
 */
#include "export_messages.h"

#include <cmath>

#include "counts.h"
#include "export_progress.h"

namespace relief {

std::string ExportSummary(std::string_view fileName, std::int64_t count, TWrittenItems items,
                          std::int64_t bytes, double seconds, std::string_view separator) {
    const std::string what = items == TWrittenItems::wiTriangles
                                 ? CountOf(count, "треугольник", "треугольника", "треугольников")
                                 : CountOf(count, "примитив", "примитива", "примитивов");
    return "Записан " + std::string(fileName) + ": " + what + ", " + ByteSize(bytes, separator) +
           ", за " + Duration(seconds, separator);
}

namespace {

std::string Megabytes(std::int64_t bytes, std::string_view separator) {
    // The unit is fixed, so the written and whole sizes can be compared at a glance; 40 000 bytes
    // read "0,0 МБ".
    return FixedDecimals(static_cast<double>(bytes) / 1e6, 1, separator) + " МБ";
}

/// Minutes and seconds, as a clock shows them ("1:05").
std::string ClockTime(double seconds) {
    // Rounding before the split carries into the minutes: 59.6 seconds become 60 and read "1:00",
    // not "0:60".
    const long total = std::lround(seconds);
    const long rest = total % 60;
    return std::to_string(total / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace

std::string ExportProgressText(std::int64_t bytesWritten, std::optional<std::int64_t> drawingBytes,
                               double fraction, double elapsedSeconds, std::string_view separator) {
    std::string text = "Записано " + Megabytes(bytesWritten, separator);
    if (drawingBytes)
        text += " из " + Megabytes(*drawingBytes, separator);
    // Without an estimate the line simply ends after the sizes.
    if (const std::optional<double> left = SecondsLeft(fraction, elapsedSeconds))
        text += ", осталось около " + ClockTime(*left);
    return text;
}

std::string CancelledExportSummary(std::string_view fileName, bool earlierKept) {
    const std::string text = "Отменено: " + std::string(fileName) + " не записан";
    return earlierKept ? text + ", прежний чертёж с этим именем сохранён" : text;
}

}  // namespace relief
