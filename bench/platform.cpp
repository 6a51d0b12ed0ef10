#include "platform.h"

#include <cstdlib>

#if __has_include(<malloc.h>) && defined(__GLIBC__)
#include <malloc.h>
#define RELIEFDXF_GLIBC_MALLOC 1
#endif
#if __has_include(<sys/resource.h>) && __has_include(<unistd.h>)
#include <sys/resource.h>
#include <unistd.h>
#define RELIEFDXF_POSIX 1
#endif

namespace relief::bench {

std::int64_t PeakMemoryBytes() {
#ifdef RELIEFDXF_POSIX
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
#ifdef RELIEFDXF_POSIX
    double averages[1];
    if (getloadavg(averages, 1) == 1)
        return averages[0];
#endif
    return -1;
}

void SettleDisks() {
#ifdef RELIEFDXF_POSIX
    sync();
#endif
}

void UseFreshMemoryForLargeBlocks() {
#ifdef RELIEFDXF_GLIBC_MALLOC
    // A fixed threshold also stops the allocator from raising it after each free.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace relief::bench
