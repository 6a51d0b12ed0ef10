#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace relief::bench {

/// Medians of a task and of its baseline timed in pairs, the ratio of their best times (the
/// runs the rest of the system disturbed least), and the median of each pair's ratio.
struct TMeasurement {
    double seconds = 0;
    double baselineSeconds = 0;
    double bestRatio = 0;
    double ratio = 0;
};

/// Something to time, and what to do after the clock stops.
struct TTimed {
    std::function<void()> run;
    std::function<void()> cleanUp = [] {};
};

double Median(std::vector<double> values);
double Mebibytes(std::int64_t bytes);

/// Times `task` and `baseline` `repeat` times each, in pairs whose order alternates, every run
/// after the disks have settled; with `untilOnDisk` the clock runs until the bytes are on the
/// disk.
TMeasurement MeasurePairs(int repeat, const TTimed& task, const TTimed& baseline, bool untilOnDisk);

/// Writes `bytes` bytes of text to a new file in large buffered writes and closes it. With
/// `newBytes` each mebibyte is set anew before it goes, as a writer whose every byte is new
/// must, where the plain write copies one unchanging mebibyte.
void WritePlainFile(const std::filesystem::path& path, std::int64_t bytes, bool newBytes = false);
/// Reads the whole file into memory.
void ReadAllBytes(const std::filesystem::path& path);

/// A table's heading, and one row of it: the task's bytes, times, speed, peak memory, ratios.
void PrintHeader(const char* what, const char* seconds);
void PrintRow(const char* name, std::int64_t bytes, const TMeasurement& measured);

}  // namespace relief::bench
