#include <cstdint>
#include <filesystem>

#include "own_program.h"

// windows.h first: shellapi.h relies on its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "quoted_arguments_win32.h"
#include "system_error_win32.h"
#include "utf8_path.h"

namespace relief::platform {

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
        if (length < path.size()) {
            path.resize(length);
            return Utf8FromPath(std::filesystem::path(path).parent_path());
        }
        path.resize(path.size() * 2);
    }
}

std::wstring QuotedArguments(const std::vector<std::string>& arguments) {
    std::wstring line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += L' ';
        // Backslashes are literal except before a quote, where each pair stands for one.
        line += L'"';
        std::size_t slashes = 0;
        for (const wchar_t c : PathFromUtf8(argument).wstring()) {
            if (c == L'\\') {
                ++slashes;
            } else {
                line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
                slashes = 0;
            }
            line += c;
        }
        line.append(slashes, L'\\');
        line += L'"';
    }
    return line;
}

int RunInstead(const std::string& program, const std::vector<std::string>& arguments,
               std::string& failure) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = QuotedArguments(arguments);
    // Inherited, the standard handles reach it as they reach this process.
    if (!CreateProcessW(PathFromUtf8(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &process)) {
        failure = SystemMessage(GetLastError());
        return -1;
    }
    CloseHandle(process.hThread);
    // Windows cannot replace a process: this one waits, passing on the other's status.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace relief::platform
