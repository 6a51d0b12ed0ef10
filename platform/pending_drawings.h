#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "export_files.h"

namespace relief::platform {

/// Pending drawings as this system best offers them. Where it can (Linux), a drawing is
/// written to a file without a name in the output's folder and named only once complete, so
/// nothing is left behind even when the process is killed or the power fails; elsewhere, or
/// on a file system that cannot, to a named temporary file beside the output. Every named
/// temporary file is known until it is renamed or removed, so an interruption can remove it.
/// The drawings made here share the free room of their file systems.
class TSystemPendingDrawings : public TPendingDrawings {
  public:
    /// `unnamedFiles` false: named temporary files everywhere.
    explicit TSystemPendingDrawings(bool unnamedFiles = true);

    /// First removes the temporary files that killed runs left beside the output (see
    /// RemoveStaleFiles), then refuses the drawing when its file system lacks room for it
    /// beside what the other drawings made here and still pending there have yet to write,
    /// each counted in the file system's whole blocks.
    std::unique_ptr<TPendingDrawing> Create(const TOutputTarget& output,
                                            std::int64_t bytes) override;
    /// Remembers the file's identity (its device and number, not its name); a file that does
    /// not exist is left out.
    void KeepRead(const std::string& pathUtf8) override;

    /// Removes every temporary file that has a name, keeps any from appearing or being renamed
    /// into place, and ends the process with `status` without running destructors (the other
    /// threads may be writing).
    [[noreturn]] void RemoveAllAndExit(int status);

  private:
    class TNamedDrawing;
    class TFileDrawing;
    class TReservedDrawing;

    /// A drawing of this system's own kind, or null where it has none (a portable named
    /// temporary file is then used).
    std::unique_ptr<TPendingDrawing> CreateOwn(const TOutputTarget& output);
    /// The drawing that Create reserves room for.
    std::unique_ptr<TPendingDrawing> CreateDrawing(const TOutputTarget& output);
    /// Removes the temporary files of the output's name that killed runs left beside it: a
    /// regular file of this user's, last written before this object was made, that no process
    /// still writes, carrying the mark that only this program's temporary files carry while
    /// they are written (where the file system keeps no mark, nothing is removed), and none
    /// of the files the run reads. Leaves anything else alone.
    void RemoveStaleFiles(const TOutputTarget& output) const;
    /// Names the file system the target lies on: drawings there share its room.
    static std::string FileSystemOf(const std::string& target);
    /// The unit in which the target's file system gives room to files (1 when it cannot tell).
    static std::int64_t BlockBytesOf(const std::string& target);
    /// What the pending drawings on `fileSystem` have still to write; under roomMutex_.
    std::int64_t PromisedOn(const std::string& fileSystem) const;

    // Held while a temporary file is created, named, renamed or removed, and for good once the
    // process is to end: a file is then either known here or never appears.
    std::mutex mutex_;
    std::set<std::string> named_;
    bool unnamedFiles_;

    std::chrono::system_clock::time_point start_;
    // The files the run reads, by device and number; filled before any drawing is created.
    std::set<std::pair<std::uint64_t, std::uint64_t>> read_;

    std::mutex roomMutex_;
    std::set<const TReservedDrawing*> reserved_;
};

}  // namespace relief::platform
