#include "template_lookup.h"

#include <filesystem>
#include <system_error>

#include "errors.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

bool Exists(const fs::path& path) {
    // A place that cannot even be examined counts as empty: the next one may still serve.
    std::error_code error;
    return fs::exists(path, error);
}

}  // namespace

std::string FindTemplate(const std::string& programFolderUtf8) {
    const fs::path folder = PathFromUtf8(programFolderUtf8);
    const fs::path beside = folder / "or.dxf";
    if (Exists(beside))
        return Utf8FromPath(beside);
    const fs::path shared = (folder / ".." / "share" / "reliefdxf" / "or.dxf").lexically_normal();
    if (Exists(shared))
        return Utf8FromPath(shared);
    throw TFileError("Cannot find the template 'or.dxf': it is neither at '" +
                     Utf8FromPath(beside) + "' nor at '" + Utf8FromPath(shared) + "'");
}

}  // namespace relief
