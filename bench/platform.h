#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace relief::bench {

/// The most memory this process has held resident at once, in bytes; 0 where unknown.
std::int64_t PeakMemoryBytes();

/// The system's load average over the last minute; negative where unknown.
double LoadAverage();

/// Writes every file's pending data to its disk, so that one measurement does not pay for the
/// writing of the one before.
void SettleDisks();

/// Gives every large block fresh memory from the system, as a program that reads one picture
/// gets: otherwise a buffer freed by one run is reused by the next, and whichever side of a
/// pair allocates less than what the heap kept pays nothing for its memory.
void UseFreshMemoryForLargeBlocks();

/// Runs the program `arguments[0]` with the rest as its arguments, its output thrown away, and
/// waits for it; true when it ends with status 0. Started directly, not through a shell, so
/// that only the program's own time is measured.
bool RunQuietly(const std::vector<std::string>& arguments);

}  // namespace relief::bench
