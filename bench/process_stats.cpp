/*
 * Reads this process's peak resident memory and the system's load from the operating system, and
 * gives 0 and -1 where the resource header is absent or the call fails.
 */
#include "process_stats.h"

#include <cstdlib>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#define RELIEFDXF_HAS_RUSAGE 1
#endif

namespace relief::bench {

std::int64_t PeakMemoryBytes() {
#ifdef RELIEFDXF_HAS_RUSAGE
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
#ifdef __APPLE__
    return usage.ru_maxrss;  // bytes there
#else
    return std::int64_t{usage.ru_maxrss} * 1024;  // kibibytes elsewhere
#endif
#else
    return 0;
#endif
}

double LoadAverage() {
#ifdef RELIEFDXF_HAS_RUSAGE
    double averages[1];
    if (getloadavg(averages, 1) == 1)
        return averages[0];
#endif
    return -1;
}

}  // namespace relief::bench
