#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "dialogs.h"
#include "export_progress.h"

namespace relief::ui {

/// Keeps the window alive during a long export or load on its thread: repaints it, opens a
/// progress window once the task has run for a while (short tasks show nothing), and stops
/// the task with TExportCancelled when the user cancels.
class TLongTask : public TExportProgress {
  public:
    TLongTask(TDialogs& dialogs, QString title, std::chrono::milliseconds showAfter);

    /// The export's progress: `fraction` done, bytes written so far.
    void Advance(double fraction, std::int64_t bytesWritten) override;
    /// The drawing's whole size, shown beside what is written.
    void Expect(std::int64_t drawingBytes) override { expectedBytes_ = drawingBytes; }
    /// Progress of a picture's reading: `fraction` done, or negative when it cannot tell.
    void Wait(double fraction = -1);
    /// Stops the task at its next progress, as Cancel in the progress window does.
    void RequestCancel() { cancelRequested_ = true; }

  private:
    /// True, at most once per pump interval, when the window is to be repainted.
    bool Due();
    void Pump(double fraction, const QString& text);

    TDialogs& dialogs_;
    QString title_;
    std::chrono::milliseconds showAfter_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastPumped_;
    std::unique_ptr<TProgressWindow> window_;
    bool cancelRequested_ = false;
    std::optional<std::int64_t> expectedBytes_;
};

}  // namespace relief::ui
