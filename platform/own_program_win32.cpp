#include <cstdint>
#include <filesystem>

#include "own_program.h"

// windows.h first: shellapi.h relies on its types.
#include <process.h>
#include <shellapi.h>
#include <windows.h>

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
    std::vector<const wchar_t*> pointers;
    for (const std::wstring& argument : quoted)
        pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    const intptr_t status = _wspawnv(_P_WAIT, PathFromUtf8(program).c_str(), pointers.data());
    return status < 0 ? -1 : static_cast<int>(status);
}

}  // namespace relief::platform
