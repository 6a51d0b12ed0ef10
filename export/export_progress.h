#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace relief {

/// Thrown by a progress observer to stop an export; the output is then left as it was.
class TExportCancelled : public std::runtime_error {
  public:
    TExportCancelled() : std::runtime_error("The export was cancelled") {}
};

/// Told how far an export has come, between profiles or rows (never per entity).
class TExportProgress {
  public:
    virtual ~TExportProgress() = default;
    /// `fraction` of the scan done (0 to 1) and `bytesWritten` so far; may throw
    /// TExportCancelled.
    virtual void Advance(double fraction, std::int64_t bytesWritten) = 0;
    /// The whole drawing's size, told once before its first byte is written.
    virtual void Expect(std::int64_t /*drawingBytes*/) {}
};

/// Seconds left for a task `fraction` done after `elapsedSeconds`, at its pace so far; nothing
/// in its first few percent, when such an estimate jumps about.
inline std::optional<double> SecondsLeft(double fraction, double elapsedSeconds) {
    if (fraction <= 0.02)
        return std::nullopt;
    return elapsedSeconds * (1 - fraction) / fraction;
}

}  // namespace relief
