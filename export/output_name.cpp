#include "output_name.h"

#include <filesystem>

namespace relief {

std::string DeriveOutputPath(const std::string& picturePathUtf8) {
    // Characters, not bytes: step back over UTF-8 continuation bytes.
    std::size_t end = picturePathUtf8.size();
    for (int removed = 0; removed < 4 && end > 0; ++removed) {
        do {
            --end;
        } while (end > 0 && (static_cast<unsigned char>(picturePathUtf8[end]) & 0xC0) == 0x80);
    }
    return picturePathUtf8.substr(0, end) + "+.dxf";
}

std::string DeriveMeshPath(const std::string& picturePathUtf8) {
    std::string path = DeriveOutputPath(picturePathUtf8);
    return path.replace(path.size() - 3, 3, "stl");
}

bool NamesSameFile(const std::string& firstUtf8, const std::string& secondUtf8) {
    namespace fs = std::filesystem;
    auto path = [](const std::string& text) {
        return fs::path(std::u8string(text.begin(), text.end()));
    };
    std::error_code error;  // a missing file is no other file
    return fs::equivalent(path(firstUtf8), path(secondUtf8), error);
}

}  // namespace relief
