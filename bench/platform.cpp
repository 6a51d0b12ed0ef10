/*
 * Asks the system for what a measurement needs, and falls back to 0, to -1 or to doing nothing
 * where it has no answer. Two macros, set from the headers found, choose the branches; they are
 * separate because a POSIX system need not use glibc.
 */
#include "platform.h"

#include <cstdlib>

#if __has_include(<malloc.h>) && defined(__GLIBC__)
#include <malloc.h>
#define RELIEFDXF_GLIBC_MALLOC 1
#endif
#if __has_include(<sys/resource.h>) && __has_include(<unistd.h>) && __has_include(<spawn.h>)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#define RELIEFDXF_POSIX 1
extern char** environ;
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

bool RunQuietly(const std::vector<std::string>& arguments) {
#ifdef RELIEFDXF_POSIX
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only descriptor 1 is redirected, so the child's error messages still appear.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    pid_t child = 0;
    const int started =
        posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The wait comes only after a successful start, as `child` names no process otherwise. A child
    // ended by a signal counts as a failure.
    return started == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
#else
    // The command shell strips the outermost pair of quotes, which leaves the quotes around each
    // argument in place.
    std::string command = "\"";
    for (const std::string& argument : arguments)
        command += "\"" + argument + "\" ";
    return std::system((command + "> NUL\"").c_str()) == 0;
#endif
}

}  // namespace relief::bench
