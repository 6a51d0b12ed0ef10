// Rows handed from a loader thread to a reader waiting for each: a wake-up lost between the
// reader looking at the count and going to sleep leaves it waiting for ever.
#include "rows_arrival.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

namespace relief {
namespace {

constexpr int kRows = 32;

/// One picture's rows: the loader arrives them one at a time, failing halfway when told, while
/// readers wait for each in turn. Returns the most rows a reader got before the failure
/// reached it.
int HandOver(bool failHalfway) {
    TRowsArrival arrival;
    std::thread loader([&] {
        for (int row = 1; row <= kRows; ++row) {
            if (failHalfway && row > kRows / 2) {
                arrival.Fail(std::make_exception_ptr(std::runtime_error("cut short")));
                return;
            }
            arrival.Arrive(row);
        }
    });
    auto read = [&](int& got) {
        try {
            for (int row = 1; row <= kRows; ++row, ++got)
                arrival.WaitFor(row);
        } catch (const std::runtime_error&) {
        }
    };
    int got[2] = {0, 0};
    std::thread other(read, std::ref(got[1]));
    read(got[0]);
    other.join();
    loader.join();
    return std::max(got[0], got[1]);
}

TEST(RowsArrivalTest, EveryRowAndEveryFailureReachesTheWaitingReader) {
    auto rounds = std::async(std::launch::async, [] {
        for (int round = 0; round < 2000; ++round) {
            const bool failHalfway = round % 4 == 3;
            const int got = HandOver(failHalfway);
            // A failure may reach the reader before rows that arrived ahead of it.
            if (failHalfway ? got > kRows / 2 : got != kRows)
                return round;
        }
        return -1;
    });
    if (rounds.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
        // Stuck threads cannot be stopped or left behind: end the suite here, failed.
        std::fprintf(stderr, "a reader still waits for rows that arrived long ago\n");
        std::_Exit(EXIT_FAILURE);
    }
    EXPECT_EQ(rounds.get(), -1) << "the round in which the reader got the wrong rows";
}

}  // namespace
}  // namespace relief
