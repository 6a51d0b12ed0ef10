#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "byte_source.h"
#include "export_files.h"
#include "picture.h"
#include "relief_plan.h"
#include "relief_settings.h"

namespace relief::test {

/// Whether the tests run on a POSIX system: some cases need its pipes, devices, links or
/// permissions, which Windows lacks or has otherwise.
#ifdef _WIN32
constexpr bool kPosix = false;
#else
constexpr bool kPosix = true;
#endif

/// Makes a named pipe (FIFO); false where the system has none.
bool MakeFifo(const std::filesystem::path& path);
/// Gives the file to another user (nobody); false where this one cannot (only the superuser
/// can) or the system has no such owners.
bool GiveToAnotherUser(const std::filesystem::path& path);

/// Gives the file the mark a temporary drawing carries while it is written, as a killed run
/// leaves it; false where the system or the file system keeps no mark.
bool MarkAsLeftover(const std::filesystem::path& path);

/// A sink that keeps every byte, so a drawing can be compared whole.
class TStringSink : public TOutputSink {
  public:
    void Write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
};

/// What the line scan alone writes for the picture (no template, then the trailer), and the
/// entities the writer counted; throws what the scan throws.
struct TProfileScan {
    std::string text;
    std::int64_t entities = 0;
};
TProfileScan ScanProfiles(const TPicture8& picture, const TReliefSettings& settings);

/// The plan of the settings for the picture, as a front end reads it.
TReliefPlan PlanOf(const TReliefSettings& settings, const TPicture8& picture);

/// A picture from rows of grey levels (each pixel R = G = B = level).
TPicture8 GreyPicture(const std::vector<std::vector<int>>& rows);

/// The pixels as bytes, row after row.
std::string PixelBytes(const TPicture8& picture);

/// Writes a 24-bit bottom-up BMP of the picture.
void WriteBmp24(const std::filesystem::path& path, const TPicture8& picture);

/// A sound 3 x 2 PNG, every pixel (10, 20, 30).
std::string SmallPng();

/// A picture file's bytes as the loaders read them (OpenPictureFile), with `rewrite` run on
/// the file before the first read once `after` bytes have been read: between two bands of
/// rows, or while a picture that arrives whole is read.
class TRewrittenWhileRead : public TByteSource {
  public:
    TRewrittenWhileRead(const std::filesystem::path& path, std::int64_t after,
                        std::function<void()> rewrite);
    std::int64_t Size() const override { return file_->Size(); }
    void Seek(std::int64_t at) override { file_->Seek(at); }
    std::size_t Read(char* into, std::size_t size) override;
    void CheckUnchanged() const override { file_->CheckUnchanged(); }

  private:
    std::unique_ptr<TByteSource> file_;
    std::int64_t after_;
    std::function<void()> rewrite_;
    std::int64_t read_ = 0;
};

/// Writes `bytes` into the file at `at`, in place.
void Overwrite(const std::filesystem::path& path, std::int64_t at, const std::string& bytes);

/// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
/// Bytes from hexadecimal pairs ("04 01 00 01").
std::string HexBytes(const std::string& hex);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

/// Every file and folder under `root`: a file's bytes, or what a folder, link or pipe is (a
/// pipe is never opened).
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root);

/// A fresh folder removed with everything in it at the end of the test.
class TTempFolder {
  public:
    TTempFolder();
    ~TTempFolder();
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    /// The names of the files in it, sorted.
    std::vector<std::string> Names() const;

  private:
    std::filesystem::path path_;
};

/// One entity of a drawing: its type and its coordinates in the order written (a POLYLINE's
/// are its vertices').
struct TEntity {
    std::string type;
    std::vector<double> coordinates;
    bool operator==(const TEntity&) const = default;
};

/// The entities between the template's last line and the trailer, read back from CR LF text;
/// fails the test when the records are malformed, or a number is not in its form: 23
/// characters, or with `shortestNumbers` the shortest text of its value.
std::vector<TEntity> EntitiesOf(const std::string& drawing, const std::string& templateText,
                                bool shortestNumbers = false);

/// A LINE from (x1, y1, z1) to (x2, y2, z2).
TEntity Line(double x1, double y1, double z1, double x2, double y2, double z2);
/// A POINT at (x, y, z).
TEntity Point(double x, double y, double z);
/// A 3D POLYLINE through the vertices, each (x, y, z): its coordinates are theirs in order.
TEntity Polyline(std::initializer_list<std::array<double, 3>> vertices);

/// The words with a space between each two, as a command line shows them.
std::string Joined(const std::vector<std::string>& words);

/// A corner of an STL mesh, and a triangle: its stored normal and its corners.
using TPoint = std::array<float, 3>;
struct TTriangle {
    TPoint normal;
    std::array<TPoint, 3> corners;
};

/// The triangles of a binary STL; fails the test when the sizes disagree.
std::vector<TTriangle> ReadStl(const std::string& bytes);

/// The header template shipped with the program.
std::string ShippedTemplate();

/// The smallest template a drawing's entities can follow: it opens the ENTITIES section and
/// nothing else; and its copy, as a drawing starts with it.
inline constexpr const char* kEntitiesTemplate = "  0\nSECTION\n  2\nENTITIES\n  0\n";
inline constexpr const char* kEntitiesTemplateCopy = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\n";

}  // namespace relief::test
