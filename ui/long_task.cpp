#include "long_task.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "export_messages.h"

namespace relief::ui {

namespace {

// Often enough to repaint smoothly, rarely enough to cost nothing beside the export.
constexpr auto kPumpInterval = std::chrono::milliseconds(50);

}  // namespace

TLongTask::TLongTask(TDialogs& dialogs, QString title, std::chrono::milliseconds showAfter)
    : dialogs_(dialogs),
      title_(std::move(title)),
      showAfter_(showAfter),
      start_(std::chrono::steady_clock::now()),
      lastPumped_(start_ - kPumpInterval) {}

void TLongTask::Advance(double fraction, std::int64_t bytesWritten) {
    // Called for every profile or row: the text is made only when it is shown.
    if (!Due())
        return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    Pump(fraction,
         QString::fromStdString(ExportProgressText(bytesWritten, expectedBytes_, fraction, elapsed,
                                                   QLocale().decimalPoint().toStdString())));
}

void TLongTask::Wait(double fraction) {
    if (Due())
        Pump(std::min(fraction, 1.0), QString::fromUtf8(kReadingPictureText));
}

bool TLongTask::Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPumped_ < kPumpInterval)
        return false;
    lastPumped_ = now;
    return true;
}

void TLongTask::Pump(double fraction, const QString& text) {
    if (cancelRequested_)
        throw TExportCancelled();
    const auto now = std::chrono::steady_clock::now();
    if (!window_ && now - start_ >= showAfter_)
        window_ = dialogs_.OpenProgress(title_);
    if (!window_) {
        // Repaint, but keep the user's clicks and keys for when the task is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    const int percent = fraction < 0 ? -1 : static_cast<int>(fraction * 100);
    // Closing the window during the update may have asked to stop too.
    if (!window_->Update(percent, text) || cancelRequested_)
        throw TExportCancelled();
}

}  // namespace relief::ui
