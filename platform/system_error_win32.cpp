/*
 * Puts failed Windows calls into words. LastErrorText takes the calling thread's last error before
 * another call can overwrite it, gives groups of codes the C library's text for one errno value,
 * and hands the rest to SystemMessage, which asks the system and falls back to the bare number.
 */
#include "system_error_win32.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "utf8_path.h"

namespace relief::platform {

std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When the call fails, the length is 0 and text stays null, so the message is empty and a code
    // without words, say 99999, becomes "error 99999".
    std::wstring message(text ? text : L"", length);
    // FormatMessageW allocated this buffer itself; freeing null does nothing.
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    if (message.empty())
        return "error " + std::to_string(code);
    return Utf8FromPath(std::filesystem::path(message));
}

std::string LastErrorText() {
    // The messages then read as on Linux, where the tests and scripts compare them.
    const DWORD error = GetLastError();
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return std::strerror(ENOENT);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return std::strerror(EACCES);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::strerror(ENOSPC);
        case ERROR_FILENAME_EXCED_RANGE:
            return std::strerror(ENAMETOOLONG);
        default:
            return SystemMessage(error);
    }
}

}  // namespace relief::platform
