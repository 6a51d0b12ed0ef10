/*
 * Gives the program its arguments, its own folder (from a macOS call or the /proc link) and a way
 * to hand its process over to another program.
 */
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "own_program.h"

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif
#include <unistd.h>

#include "utf8_path.h"

namespace relief::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::string ExecutableFolder() {
    std::filesystem::path path;
#ifdef __APPLE__
    std::uint32_t size = 0;
    // With no room given the call fails, but sets size to what the path needs, its ending null
    // included.
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        return {};
    path = buffer.c_str();
#else
    std::error_code unread;
    path = std::filesystem::read_symlink("/proc/self/exe", unread);
    if (unread)
        return {};
#endif
    std::error_code unresolved;
    const std::filesystem::path resolved = std::filesystem::canonical(path, unresolved);
    // A path that cannot be resolved is used as it was found.
    return Utf8FromPath((unresolved ? path : resolved).parent_path());
}

int RunInstead(const std::string& program, const std::vector<std::string>& arguments,
               std::string& failure) {
    std::vector<char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    execv(program.c_str(), pointers.data());
    // Reached only when execv has failed: on success it does not return.
    failure = std::strerror(errno);
    return -1;
}

}  // namespace relief::platform
