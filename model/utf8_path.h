#pragma once

#include <filesystem>
#include <string>

namespace relief {

/// The path a UTF-8 text names, whatever the system's own narrow encoding is.
inline std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

/// A path as UTF-8 text, for messages and for the callers' strings.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace relief
