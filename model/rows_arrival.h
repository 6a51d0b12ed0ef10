#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace relief {

/// How many rows of a picture, from the top, a loader working on another thread has written:
/// a reader can take those while the rest are decoded.
class TRowsArrival {
  public:
    /// Loader: rows 0 to `rows` - 1 are written.
    void Arrive(int rows) { Publish(rows); }
    /// Loader: it stopped with `error`, which every reader waiting for more rows gets.
    void Fail(std::exception_ptr error) {
        error_ = std::move(error);
        Publish(kFailed);
    }
    /// Reader: waits until rows 0 to `rows` - 1 are written; throws the loader's error when it
    /// stopped before.
    void WaitFor(int rows) const {
        int arrived = rows_.load(std::memory_order_acquire);
        if (arrived < rows) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                arrived = rows_.load(std::memory_order_acquire);
                return arrived >= rows || arrived == kFailed;
            });
        }
        if (arrived < rows)
            std::rethrow_exception(error_);
    }

  private:
    static constexpr int kFailed = -1;

    // The count changes under the lock that a waiter holds between looking at it and going to
    // sleep, so no change can fall between the two and leave it asleep. std::atomic's own
    // wait does not promise that everywhere: MinGW's C++ library lost wake-ups.
    void Publish(int rows) {
        {
            const std::lock_guard lock(mutex_);
            rows_.store(rows, std::memory_order_release);
        }
        changed_.notify_all();
    }

    std::atomic<int> rows_{0};  // read without the lock by a reader whose rows are there
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::exception_ptr error_;  // written before the failure is published, read after
};

}  // namespace relief
