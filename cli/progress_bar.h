#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace relief::cli {

/// One line on a terminal redrawn in place: percentage, bytes written, time left, for one
/// picture or a whole batch converted by several threads at once.
class TProgressBar {
  public:
    /// A bar for `pictures` conversions, drawn on `terminal`.
    TProgressBar(std::ostream& terminal, std::size_t pictures);

    /// Picture `index` has done `fraction` of its work and written `bytes`; redraws at most
    /// ten times a second. Safe to call from any thread.
    void Update(std::size_t index, double fraction, std::int64_t bytes);
    /// Picture `index` is over, done or failed.
    void Finish(std::size_t index);
    /// Writes a line to `out` where the bar stands; the bar comes back at the next update.
    void Report(std::ostream& out, const std::string& line);

  private:
    void Draw();

    std::ostream& terminal_;
    std::mutex mutex_;
    std::vector<double> fractions_;
    std::vector<std::int64_t> bytes_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
    bool shown_ = false;
};

}  // namespace relief::cli
