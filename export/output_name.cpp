#include "output_name.h"

namespace relief {

std::string DeriveOutputPath(const std::string& picturePathUtf8) {
#ifdef _WIN32
    const char* const separators = "/\\:";
#else
    const char* const separators = "/";
#endif
    const std::size_t slash = picturePathUtf8.find_last_of(separators);
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = picturePathUtf8.rfind('.');
    // A dot that starts the name (".profile") or lies in a folder's name is no extension; a
    // path's last four characters may be, so the drawing never leaves the picture's folder.
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return picturePathUtf8.substr(0, hasExtension ? dot : picturePathUtf8.size()) + "+.dxf";
}

std::string DeriveMeshPath(const std::string& picturePathUtf8) {
    std::string path = DeriveOutputPath(picturePathUtf8);
    return path.replace(path.size() - 3, 3, "stl");
}

}  // namespace relief
