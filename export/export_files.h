#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace relief {

/// Where the drawing's bytes go: a file in an export, memory in tests.
class TOutputSink {
  public:
    virtual ~TOutputSink() = default;
    /// Takes the bytes or throws TFileError.
    virtual void Write(const char* data, std::size_t size) = 0;
};

/// The header template, open for reading for the whole export.
class TTemplateFile {
  public:
    /// Opens the template; throws TFileError naming it when missing, not a regular file (a
    /// folder, a pipe or a device would block or never end) or unreadable.
    explicit TTemplateFile(const std::string& pathUtf8);

    std::istream& Stream() { return stream_; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::ifstream stream_;
};

/// Throws TFileError naming both when `outputPath` is the file `picturePath` (the same name,
/// a link to it or a hard link): writing the drawing would destroy the picture.
void CheckOutputIsNotPicture(const std::string& picturePath, const std::string& outputPath);

/// Where an output goes, known before anything is created.
struct TOutputTarget {
    std::string name;      // the output as the user named it, for messages
    std::string target;    // what is replaced: the output, or the file its link points to
    bool inPlace = false;  // an existing device, written as it stands
};

/// Resolves the output; throws TFileError naming it when there is none (no picture opened),
/// or it is a folder or a pipe (a FIFO would block until a reader comes).
TOutputTarget ResolveOutput(const std::string& pathUtf8);

/// Throws TFileError, with both sizes, when the target's file system has less room than
/// `drawingBytes`, taken in whole blocks of `blockBytes`, beyond `promisedBytes` (what other
/// drawings being written there have still to take); a device, or a system that cannot tell,
/// is not checked.
void CheckRoomFor(const TOutputTarget& output, std::int64_t drawingBytes,
                  std::int64_t promisedBytes = 0, std::int64_t blockBytes = 1);

/// `bytes` rounded up to whole blocks of `blockBytes`: what a file of that size takes on disk.
std::int64_t InWholeBlocks(std::int64_t bytes, std::int64_t blockBytes);

/// "TARGET.xxxxxxxx.tmp", `number` in eight hexadecimal digits: a name beside the target for
/// its pending drawing. The target's own name is cut short (at a character's start) where the
/// whole would pass the 255 bytes a name may have, so the temporary name fits wherever the
/// target's does.
std::string TemporaryNameFor(const std::string& target, std::uint32_t number);

/// A drawing being written where nobody sees it until it is complete; destroyed without a
/// commit, it leaves nothing behind.
class TPendingDrawing : public TOutputSink {
  public:
    /// Puts the complete drawing in place of its target, with the permissions of the file it
    /// replaces; throws TFileError.
    virtual void Commit() = 0;
};

/// Makes the pending drawing of each export. The core's own is a named temporary file beside
/// the target; a front end may offer what its system does better.
class TPendingDrawings {
  public:
    virtual ~TPendingDrawings() = default;
    /// A pending drawing of `bytes` for `output`; throws TFileError naming it, with both sizes
    /// when its file system has less room (CheckRoomFor).
    virtual std::unique_ptr<TPendingDrawing> Create(const TOutputTarget& output,
                                                    std::int64_t bytes) = 0;
    /// Tells of a file the run reads (a picture, a template), before any drawing is created:
    /// whatever its name, it is never taken for a temporary file left behind. Only drawings
    /// that remove such leftovers need to know.
    virtual void KeepRead(const std::string& /*pathUtf8*/) {}
};

/// The portable pending drawing: a temporary file beside the target, named by
/// TemporaryNameFor with a random number, renamed over the target by Commit.
class TNamedTemporaryDrawing : public TPendingDrawing {
  public:
    /// Creates the temporary file; throws TFileError naming the output.
    explicit TNamedTemporaryDrawing(const TOutputTarget& output);
    ~TNamedTemporaryDrawing() override;
    TNamedTemporaryDrawing(const TNamedTemporaryDrawing&) = delete;
    TNamedTemporaryDrawing& operator=(const TNamedTemporaryDrawing&) = delete;

    void Write(const char* data, std::size_t size) override;
    void Commit() override;
    /// The temporary file's name; empty once it is committed.
    const std::string& TemporaryPath() const { return temporaryPath_; }

  private:
    std::string name_;
    std::string targetPath_;
    std::string temporaryPath_;
    std::ofstream stream_;
};

/// The output drawing. A regular file (or a new one) is written as a pending drawing and put
/// in place by Commit, so a failed export leaves a previous drawing as it was and no partial
/// file; an existing device is written in place.
class TOutputFile : public TOutputSink {
  public:
    /// Creates the pending drawing of `bytes` (from `drawings`, else a named temporary file)
    /// or opens the device; throws TFileError naming the output, with both sizes when its
    /// file system has less room.
    TOutputFile(const TOutputTarget& output, std::int64_t bytes,
                TPendingDrawings* drawings = nullptr);

    void Write(const char* data, std::size_t size) override;
    /// Flushes and closes the file and puts it in place of the output; throws TFileError.
    void Commit();

  private:
    std::string name_;
    std::unique_ptr<TPendingDrawing> pending_;  // null when writing in place
    std::ofstream device_;
};

}  // namespace relief
