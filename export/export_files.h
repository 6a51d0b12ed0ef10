#pragma once

#include <cstddef>
#include <fstream>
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
    /// Opens the template; throws TFileError naming it when missing, a folder or unreadable.
    explicit TTemplateFile(const std::string& pathUtf8);

    std::istream& Stream() { return stream_; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::ifstream stream_;
};

/// The output drawing. A regular file (or a new one) is written to a temporary file beside
/// it and renamed over it by Commit, so a failed export leaves a previous drawing as it was
/// and no partial file; an existing device or pipe is written in place.
class TOutputFile : public TOutputSink {
  public:
    /// Creates the temporary file (or opens the device); throws TFileError naming the output.
    explicit TOutputFile(const std::string& pathUtf8);
    /// Removes the temporary file unless the drawing was committed.
    ~TOutputFile() override;
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void Write(const char* data, std::size_t size) override;
    /// Flushes and closes the file and puts it in place of the output; throws TFileError.
    void Commit();

  private:
    [[noreturn]] void Fail(const std::string& action) const;

    std::string path_;           // the output as the user named it
    std::string targetPath_;     // what is replaced: the output, or the file its link points to
    std::string temporaryPath_;  // empty when writing in place
    std::ofstream stream_;
    bool committed_ = false;
};

}  // namespace relief
