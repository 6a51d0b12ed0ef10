/*
 * Draws one progress line for a batch of pictures on a terminal, overwriting it in place. Update,
 * Finish and Report take the same mutex, so pictures converted on different threads can share the
 * bar. Update stores a picture's progress and, at most every 100 ms, has Draw combine them all.
 */
#include "progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

#include "export_progress.h"

namespace relief::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string Megabytes(std::int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string Duration(double seconds) {
    // Rounding before splitting carries into the minutes: 59.6 seconds gives 1:00.
    const long total = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace

TProgressBar::TProgressBar(std::ostream& terminal, std::size_t pictures)
    : terminal_(terminal),
      fractions_(pictures, 0.0),
      bytes_(pictures, 0),
      start_(std::chrono::steady_clock::now()),
      lastDrawn_(start_) {}

void TProgressBar::Update(std::size_t index, double fraction, std::int64_t bytes) {
    const std::lock_guard lock(mutex_);
    // The clamp keeps `kBarWidth - filled` in Draw from going negative. Values are stored before
    // the interval check, so a skipped redraw loses nothing.
    fractions_[index] = std::clamp(fraction, 0.0, 1.0);
    bytes_[index] = bytes;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < kRedrawInterval)
        return;
    lastDrawn_ = now;
    Draw();
}

void TProgressBar::Draw() {
    const double done = std::accumulate(fractions_.begin(), fractions_.end(), 0.0) /
                        static_cast<double>(fractions_.size());
    const std::int64_t bytes = std::accumulate(bytes_.begin(), bytes_.end(), std::int64_t{0});
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const int filled = static_cast<int>(done * kBarWidth);
    std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] ";
    char percent[16];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(done * 100));
    line += percent;
    line += "  " + Megabytes(bytes);
    if (const std::optional<double> left = SecondsLeft(done, elapsed))
        line += "  " + Duration(*left) + " left";
    // Erases what a longer previous line left behind.
    line += "\x1b[K";
    terminal_ << line << std::flush;
    shown_ = true;
}

void TProgressBar::Finish(std::size_t index) {
    const std::lock_guard lock(mutex_);
    fractions_[index] = 1.0;
}

void TProgressBar::Report(std::ostream& out, const std::string& line) {
    const std::lock_guard lock(mutex_);
    // The bar is erased first so the line does not land on it; the next due Update draws it again.
    if (shown_) {
        terminal_ << "\r\x1b[K" << std::flush;
        shown_ = false;
    }
    out << line << std::endl;
}

}  // namespace relief::cli
