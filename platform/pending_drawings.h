#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "export_files.h"

namespace relief::platform {

/// Pending drawings as this system best offers them. Where it can (Linux), a drawing is
/// written to a file without a name in the output's folder and named only once complete, so
/// nothing is left behind even when the process is killed or the power fails; elsewhere, or
/// on a file system that cannot, to a named temporary file beside the output. Every named
/// temporary file is known until it is renamed or removed, so an interruption can remove it.
class TSystemPendingDrawings : public TPendingDrawings {
  public:
    /// `unnamedFiles` false: named temporary files everywhere.
    explicit TSystemPendingDrawings(bool unnamedFiles = true) : unnamedFiles_(unnamedFiles) {}

    std::unique_ptr<TPendingDrawing> Create(const TOutputTarget& output) override;

    /// Removes every temporary file that has a name, keeps any from appearing or being renamed
    /// into place, and ends the process with `status` without running destructors (the other
    /// threads may be writing).
    [[noreturn]] void RemoveAllAndExit(int status);

  private:
    class TUnnamedDrawing;
    class TNamedDrawing;

    /// A drawing in a file without a name until committed, or null where the system or the
    /// output's file system offers none.
    std::unique_ptr<TPendingDrawing> CreateUnnamed(const TOutputTarget& output);

    // Held while a temporary file is created, named, renamed or removed, and for good once the
    // process is to end: a file is then either known here or never appears.
    std::mutex mutex_;
    std::set<std::string> named_;
    bool unnamedFiles_;
};

}  // namespace relief::platform
