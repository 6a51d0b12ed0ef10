#include <chrono>
#include <filesystem>

#include "pending_drawings.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

namespace relief::platform {

// Windows cannot name a file after writing it: drawings go to named temporary files.
std::unique_ptr<TPendingDrawing> TSystemPendingDrawings::CreateOwn(const TOutputTarget&) {
    return nullptr;
}

void TSystemPendingDrawings::RemoveIfStale(const std::string& path) const {
    const fs::path file = PathFromUtf8(path);
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return;
    const fs::file_time_type written = fs::last_write_time(file, error);
    if (error || std::chrono::file_clock::to_sys(written) >= start_)
        return;
    // Windows refuses to remove a file that a run still writing holds open.
    fs::remove(file, error);
}

std::string TSystemPendingDrawings::FileSystemOf(const std::string& target) {
    std::error_code error;
    const fs::path folder = fs::absolute(PathFromUtf8(target), error).parent_path();
    return Utf8FromPath(folder.root_path());
}

}  // namespace relief::platform
