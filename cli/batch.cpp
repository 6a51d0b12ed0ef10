#include "batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "convert.h"
#include "progress_bar.h"

namespace relief::cli {
namespace {

/// The failure line: a lone picture's message stands as it is; in a batch it names its picture.
std::string FailureLine(const TCliRequest& request, const std::string& picture,
                        const TConversionOutcome& outcome) {
    const bool alone = request.picturePaths.size() == 1;
    if (outcome.exitCode == kExitProgramMessage)
        return alone ? outcome.report : picture + ": " + outcome.report;
    return "reliefdxf-cli: " + (alone ? outcome.report : picture + ": " + outcome.report);
}

/// One picture's share of the progress bar.
class TBarShare : public TExportProgress {
  public:
    TBarShare(TProgressBar& bar, std::size_t index) : bar_(bar), index_(index) {}
    void Advance(double fraction, std::int64_t bytesWritten) override {
        bar_.Update(index_, fraction, bytesWritten);
    }

  private:
    TProgressBar& bar_;
    std::size_t index_;
};

}  // namespace

int ConvertAll(const TCliRequest& request, const std::string& defaultTemplate, std::ostream& out,
               std::ostream& err, bool showProgress, TPendingDrawings* drawings) {
    const std::vector<std::string>& pictures = request.picturePaths;
    std::vector<std::optional<TConversionOutcome>> outcomes(pictures.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::optional<TProgressBar> bar;
    if (showProgress)
        bar.emplace(err, pictures.size());

    auto work = [&] {
        for (std::size_t i = next++; i < pictures.size(); i = next++) {
            std::optional<TBarShare> share;
            if (bar)
                share.emplace(*bar, i);
            TConversionOutcome outcome = ConvertPicture(request, pictures[i], defaultTemplate,
                                                        share ? &*share : nullptr, drawings);
            if (bar)
                bar->Finish(i);
            const std::lock_guard lock(mutex);
            outcomes[i] = std::move(outcome);
            finished.notify_all();
        }
    };
    const std::size_t workers =
        std::min<std::size_t>(static_cast<std::size_t>(request.jobs), pictures.size());
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < workers; ++i)
        threads.emplace_back(work);

    // Report in the order given, each line as soon as it and all before it are done.
    int status = kExitSuccess;
    std::optional<std::size_t> firstLost;  // the first success the standard output refused
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return outcomes[i].has_value(); });
        const TConversionOutcome outcome = *outcomes[i];
        lock.unlock();
        const bool succeeded = outcome.exitCode == kExitSuccess;
        const std::string line =
            succeeded ? outcome.report : FailureLine(request, pictures[i], outcome);
        std::ostream& stream = succeeded ? out : err;
        if (bar)
            bar->Report(stream, line);
        else
            stream << line << std::endl;
        for (const std::string& warning : outcome.warnings) {
            const std::string warningLine = "reliefdxf-cli: " + warning;
            if (bar)
                bar->Report(err, warningLine);
            else
                err << warningLine << std::endl;
        }
        if (succeeded && !out && !firstLost)
            firstLost = i;
        status = std::max(status, outcome.exitCode);
    }
    // A reader that went away (a pipe into `head`) loses the report, not the drawings: the
    // exit status still tells of them.
    if (firstLost) {
        err << "reliefdxf-cli: the standard output was closed: the report is lost from '"
            << pictures[*firstLost] << "' on" << std::endl;
    }
    return status;
}

}  // namespace relief::cli
