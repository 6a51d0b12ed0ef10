/*
 * Gets the process's arguments as strings, finds the folder its executable lies in, and hands
 * control to another program. The preprocessor picks one of two sets of the same three functions,
 * for Windows or for other systems. Failures come back as values: an empty list or folder, or -1.
 * RunInstead differs between them: on Windows it waits for the child and returns its status,
 * elsewhere a successful call never returns.
 */
#include "own_program.h"

#include <cstdint>
#include <filesystem>

#include "utf8_path.h"

#ifdef _WIN32
#include <process.h>
#include <shellapi.h>
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#include <unistd.h>
#else
#include <unistd.h>
#endif

namespace relief::platform {

#ifdef _WIN32

// The narrow argv is ignored and the wide command line split anew, so characters outside the ANSI
// code page survive. A failed split leaves `wide` null and gives an empty list.
std::vector<std::string> CommandLineArguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i)
        arguments.push_back(Utf8FromPath(std::filesystem::path(wide[i])));
    LocalFree(wide);
    return arguments;
}

std::string ExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that did not fit comes back cut, with length equal to the buffer size, so only a
        // smaller length is whole. Otherwise the buffer doubles: 260, 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            return Utf8FromPath(std::filesystem::path(path).parent_path());
        }
        path.resize(path.size() * 2);
    }
}

int RunInstead(const std::string& program, const std::vector<std::string>& arguments) {
    // Each argument is quoted for the child's own command-line reader.
    std::vector<std::wstring> quoted;
    for (const std::string& argument : arguments) {
        std::wstring text = L"\"";
        std::size_t slashes = 0;
        for (const wchar_t c : PathFromUtf8(argument).wstring()) {
            if (c == L'\\') {
                ++slashes;
            } else {
                text.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
                slashes = 0;
            }
            text += c;
        }
        text.append(slashes, L'\\');
        quoted.push_back(text + L"\"");
    }
    // Taken only once `quoted` is complete, since its growth could move the strings these pointers
    // refer to.
    std::vector<const wchar_t*> pointers;
    for (const std::wstring& argument : quoted)
        pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    const intptr_t status = _wspawnv(_P_WAIT, PathFromUtf8(program).c_str(), pointers.data());
    return status < 0 ? -1 : static_cast<int>(status);
}

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::string ExecutableFolder() {
    std::filesystem::path path;
#ifdef __APPLE__
    std::uint32_t size = 0;
    // With size 0 this only stores the needed length, terminator included.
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
    // Follows symbolic links, so a linked program yields the folder of the real file; if that
    // fails, the path stands as found.
    const std::filesystem::path resolved = std::filesystem::canonical(path, unresolved);
    return Utf8FromPath((unresolved ? path : resolved).parent_path());
}

int RunInstead(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    execv(program.c_str(), pointers.data());
    return -1;
}

#endif

}  // namespace relief::platform
