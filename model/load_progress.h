#pragma once

#include <atomic>
#include <stdexcept>

namespace relief {

/// Shared between a picture load and whoever watches it, on another thread.
struct TLoadProgress {
    /// The share of the picture read so far (0 to 1); negative while the format cannot tell.
    std::atomic<double> fraction{-1};
    /// Set by the watcher to stop the load, which then throws TLoadCancelled.
    std::atomic<bool> cancelled{false};
};

/// A load stopped because its watcher asked it to.
class TLoadCancelled : public std::runtime_error {
  public:
    TLoadCancelled() : std::runtime_error("The picture's load was cancelled") {}
};

}  // namespace relief
