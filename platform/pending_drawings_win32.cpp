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

void TSystemPendingDrawings::RemoveStaleFiles(const TOutputTarget& output) const {
    const fs::path target = PathFromUtf8(output.target);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(L".");
    const std::wstring prefix = target.filename().wstring() + L".";
    const std::wstring end = L".tmp";
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        // The portable drawings' names: TARGET, a dot, eight hexadecimal digits, ".tmp".
        const std::wstring name = entry->path().filename().wstring();
        if (name.size() != prefix.size() + 8 + end.size() || !name.starts_with(prefix) ||
            !name.ends_with(end) ||
            name.find_first_not_of(L"0123456789abcdef", prefix.size()) != prefix.size() + 8 ||
            !entry->is_regular_file(error) || entry->is_symlink(error))
            continue;
        const fs::file_time_type written = entry->last_write_time(error);
        if (error || std::chrono::file_clock::to_sys(written) >= start_)
            continue;
        // Windows refuses to remove a file that a run still writing holds open.
        std::error_code ignored;
        fs::remove(entry->path(), ignored);
    }
}

std::string TSystemPendingDrawings::FileSystemOf(const std::string& target) {
    std::error_code error;
    const fs::path folder = fs::absolute(PathFromUtf8(target), error).parent_path();
    return Utf8FromPath(folder.root_path());
}

}  // namespace relief::platform
