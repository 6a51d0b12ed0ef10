#pragma once

#include <QString>
#include <chrono>
#include <memory>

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
    /// Progress of a picture's reading: `fraction` done, or negative when it cannot tell.
    void Wait(double fraction = -1);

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
};

}  // namespace relief::ui
