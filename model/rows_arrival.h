#pragma once

#include <atomic>
#include <exception>

namespace relief {

/// How many rows of a picture, from the top, a loader working on another thread has written:
/// a reader can take those while the rest are decoded.
class TRowsArrival {
  public:
    /// Loader: rows 0 to `rows` - 1 are written.
    void Arrive(int rows) {
        rows_.store(rows, std::memory_order_release);
        rows_.notify_all();
    }
    /// Loader: it stopped with `error`, which every reader waiting for more rows gets.
    void Fail(std::exception_ptr error) {
        error_ = std::move(error);
        rows_.store(kFailed, std::memory_order_release);
        rows_.notify_all();
    }
    /// Reader: waits until rows 0 to `rows` - 1 are written; throws the loader's error when it
    /// stopped before.
    void WaitFor(int rows) const {
        for (int arrived = rows_.load(std::memory_order_acquire); arrived < rows;
             arrived = rows_.load(std::memory_order_acquire)) {
            if (arrived == kFailed)
                std::rethrow_exception(error_);
            rows_.wait(arrived, std::memory_order_acquire);
        }
    }

  private:
    static constexpr int kFailed = -1;
    std::atomic<int> rows_{0};
    std::exception_ptr error_;  // written before the failure is published, read after
};

}  // namespace relief
