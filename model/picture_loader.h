#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "byte_source.h"
#include "load_progress.h"
#include "picture.h"
#include "rows_arrival.h"

namespace relief {

/// Reads a picture file (recognised by its content) into a new picture, upright as its EXIF
/// orientation asks; transparent pixels read as if laid over white. Throws TFileError naming
/// the file when it is missing, not a regular file, unreadable, corrupt, claims more than its
/// size can hold, or changed while it was read; tells `progress`, when given, how far it has
/// come (BMP files) and stops with TLoadCancelled when asked.
TPicture8 LoadPicture(const std::string& pathUtf8, TLoadProgress* progress = nullptr);

/// The picture file's bytes as the loaders read them; throws TFileError naming it when it is
/// not a regular file or cannot be opened. CheckUnchanged refuses it once its size or
/// modification time differ from when it was opened.
std::unique_ptr<TByteSource> OpenPictureFile(const std::string& pathUtf8);

/// A picture loaded as LoadPicture does, on a thread of its own, its rows arriving from the
/// top: a BMP stored as rows can be read while it is decoded; any other picture arrives whole
/// before the constructor returns. The last rows arrive only once the file is found unchanged.
class TArrivingPicture {
  public:
    /// Throws TFileError as LoadPicture does, for whatever it finds before the pixels.
    explicit TArrivingPicture(const std::string& pathUtf8);
    /// The same from the bytes of a file already open (OpenPictureFile); `name` stands for the
    /// file in errors.
    TArrivingPicture(std::unique_ptr<TByteSource> bytes, const std::string& name);
    /// Stops the decoding and waits for it.
    ~TArrivingPicture();
    TArrivingPicture(const TArrivingPicture&) = delete;
    TArrivingPicture& operator=(const TArrivingPicture&) = delete;

    /// The picture at its size; only the rows Arrival() tells of are written.
    const TPicture8& Picture() const { return picture_; }
    const TRowsArrival& Arrival() const { return arrival_; }
    /// Waits for every row; throws TFileError when the rest did not load.
    const TPicture8& Whole() const;

  private:
    std::string name_;
    TPicture8 picture_;
    TRowsArrival arrival_;
    TLoadProgress stop_;  // its cancel flag stops the decoder
    std::unique_ptr<TByteSource> bytes_;
    std::thread decoder_;
};

/// The same for a file's bytes held in memory; `name` stands for the file in errors.
TPicture8 DecodePicture(std::string_view bytes, const std::string& name);

/// Decodes a picture the program's own decoders do not read (anything but BMP), from the
/// start of `bytes`, its pixels as stored: the loader turns them as the file's EXIF
/// orientation asks. `name` stands for the file in errors. Throws TFileError.
using TOtherPictureDecoder = TPicture8 (*)(TByteSource& bytes, const std::string& name);

/// Hands every picture that is not a BMP to `decoder`. Until a front end installs one, such a
/// picture is refused as a format this program does not read.
void UseOtherPictureFormats(TOtherPictureDecoder decoder);

/// Whether the picture at the path is one LoadPicture reads without the decoder for other
/// formats: a BMP it reads, or a path it refuses before its content counts (missing, empty,
/// not a regular file, unreadable).
bool ReadsWithoutOtherFormats(const std::string& pathUtf8);

/// What every front end says, in Russian, of a picture its decoder gave up on.
inline constexpr const char* kCorruptPictureData =
    "данные рисунка повреждены или это рисунок такого вида, который программа не декодирует";

/// Throws the TFileError of a picture that does not load, in the words every decoder uses:
/// `reason` in English for the command line; `systemReason` the same in Russian for the window
/// and the page (the system's words when it refused the file), none for a fault they say in
/// general words.
[[noreturn]] void FailPictureLoad(const std::string& name, const std::string& reason,
                                  const std::string& systemReason = {});

/// Refuses, before anything is allocated for them, more pixels than a file of `fileSize`
/// bytes can describe.
void CheckPicturePixelCount(std::int64_t width, std::int64_t height, std::int64_t fileSize,
                            const std::string& name);

}  // namespace relief
