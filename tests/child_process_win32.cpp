/*
 * Runs a test's child program through CreateProcessW. The constructor builds the command line and
 * the environment, opens three inheritable handles for the child's streams and closes its own
 * copies after the start. WaitForEnd and Kill then work on the process handle, which stays open
 * until the destructor has seen to the child's end.
 */
#include <windows.h>

#include <cwctype>
#include <stdexcept>

#include "child_process.h"
#include "quoted_arguments_win32.h"
#include "utf8_path.h"

namespace relief::test {

struct TChildProcess::TSystemProcess {
    // Zeroed until CreateProcessW fills it; its two handles belong to this object and are closed
    // in the destructor.
    PROCESS_INFORMATION info{};
};

namespace {

/// A handle the child inherits.
HANDLE OpenInherited(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE file =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open '" + Utf8FromPath(path) + "'");
    return file;
}

/// Whether the variable "NAME=VALUE" is `name`; names do not depend on case here.
bool Names(const std::wstring& variable, const std::wstring& name) {
    // The size test keeps the index in range, and the "=" must follow at once: the name PATH fits
    // "Path=C:" but not "PATHEXT=.EXE".
    if (variable.size() <= name.size() || variable[name.size()] != L'=')
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::towupper(variable[i]) != std::towupper(name[i]))
            return false;
    }
    return true;
}

/// This process's environment with the start's variables set, as a block of texts each ended
/// by a zero, the whole ended by another.
std::wstring EnvironmentBlock(const TProgramStart& start) {
    std::vector<std::wstring> variables;
    wchar_t* const own = GetEnvironmentStringsW();
    // The step runs after the body, so back() is the text just added; its length and its zero lead
    // to the next one, and an empty text ends the block.
    for (const wchar_t* variable = own; *variable; variable += variables.back().size() + 1)
        variables.emplace_back(variable);
    FreeEnvironmentStringsW(own);
    std::wstring block;
    for (const std::wstring& variable : variables) {
        bool replaced = false;
        for (const auto& [name, value] : start.environment)
            replaced = replaced || Names(variable, PathFromUtf8(name).wstring());
        if (!replaced)
            block += variable + L'\0';
    }
    // PathFromUtf8 serves as the conversion from UTF-8 to wide characters here; the text need not
    // be a path.
    for (const auto& [name, value] : start.environment)
        block += PathFromUtf8(name + "=" + value).wstring() + L'\0';
    return block + L'\0';
}

}  // namespace

TChildProcess::TChildProcess(const TProgramStart& start)
    : process_(std::make_unique<TSystemProcess>()) {
    std::vector<std::string> arguments{start.program};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    // Not const, as CreateProcessW may write into the command line it is given.
    std::wstring line = platform::QuotedArguments(arguments);
    std::wstring environment = EnvironmentBlock(start);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles below would be ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = OpenInherited(L"NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = OpenInherited(captures_ / "out", GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = OpenInherited(captures_ / "err", GENERIC_WRITE, CREATE_ALWAYS);
    const BOOL started = CreateProcessW(
        PathFromUtf8(start.program).c_str(), line.data(), nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT, environment.data(),
        start.folder.empty() ? nullptr : start.folder.c_str(), &startup, &process_->info);
    // The child has its own inherited copies by now; these would stay open in the tests for
    // nothing.
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) {
        throw std::runtime_error("cannot start '" + start.program + "': error " +
                                 std::to_string(GetLastError()));
    }
}

TChildProcess::~TChildProcess() {
    // The wait needs the process handle, so it comes before the closing. captures_ is destroyed
    // after this body, once the child no longer writes there.
    if (!finished_) {
        Kill();
        WaitForEnd(std::chrono::seconds(60));
    }
    CloseHandle(process_->info.hThread);
    CloseHandle(process_->info.hProcess);
}

long long TChildProcess::Id() const {
    return process_->info.dwProcessId;
}

std::optional<int> TChildProcess::WaitForEnd(std::chrono::milliseconds timeout) {
    if (WaitForSingleObject(process_->info.hProcess, static_cast<DWORD>(timeout.count())) !=
        WAIT_OBJECT_0)
        return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(process_->info.hProcess, &status);
    // The code is unsigned in the system: a crash with 0xC0000005 comes out as -1073741819.
    return static_cast<int>(status);
}

void TChildProcess::Kill() {
    // Termination is only requested here, so callers wait afterwards. Finish reports -1 in place
    // of this 1.
    TerminateProcess(process_->info.hProcess, 1);
}

}  // namespace relief::test
