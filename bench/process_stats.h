#pragma once

#include <cstdint>

namespace relief::bench {

/// The most memory this process has held resident at once, in bytes; 0 where unknown.
std::int64_t PeakMemoryBytes();

/// The system's load average over the last minute; negative where unknown.
double LoadAverage();

}  // namespace relief::bench
