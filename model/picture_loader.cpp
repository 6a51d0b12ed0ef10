#include "picture_loader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "bmp_decoder.h"
#include "bmp_layout.h"
#include "errors.h"
#include "exif_orientation.h"
#include "file_version.h"
#include "oriented_picture.h"
#include "png_layout.h"
#include "utf8_path.h"

namespace relief {
namespace {

// A file cannot describe more pixels than this many per byte: deflate peaks near 1032:1 and
// BMP run-lengths at 127:1. Small pictures are always allowed.
constexpr std::int64_t kMaxPixelsPerByte = 1100;
constexpr std::int64_t kAlwaysAllowedPixels = std::int64_t{1} << 22;

std::atomic<TOtherPictureDecoder> otherFormats{nullptr};

template <typename TFault>
[[noreturn]] void Fail(const std::string& name, const TFault& fault) {
    FailPictureLoad(name, fault.what(), fault.Russian());
}

/// The system's words for the last failed call.
std::string SystemReason() {
    return std::generic_category().message(errno);
}

[[noreturn]] void FailReading(const std::string& name) {
    const std::string reason = SystemReason();
    FailPictureLoad(name, "it cannot be read: " + reason, reason);
}

/// An open file as a source of bytes.
class TFileBytes : public TByteSource {
  public:
    TFileBytes(const std::string& pathUtf8, const std::string& name)
        : path_(PathFromUtf8(pathUtf8)), name_(name) {
        errno = 0;
        file_.open(path_, std::ios::binary);
        if (!file_.is_open()) {
            const std::string reason = SystemReason();
            FailPictureLoad(name, reason, reason);
        }
        const std::optional<TFileVersion> version = FileVersionOf(path_);
        if (!version) {
            const std::string reason = SystemReason();
            FailPictureLoad(name, "it cannot be read: " + reason, reason);
        }
        version_ = *version;
    }
    std::int64_t Size() const override { return version_.size; }
    void Seek(std::int64_t at) override {
        file_.clear();
        if (!file_.seekg(at))
            FailReading(name_);
    }
    std::size_t Read(char* into, std::size_t size) override {
        errno = 0;
        file_.read(into, static_cast<std::streamsize>(size));
        if (file_.bad())
            FailReading(name_);
        // A short read at the end sets the stream's failure too; the next Seek clears it.
        return static_cast<std::size_t>(file_.gcount());
    }
    void CheckUnchanged() const override {
        // Written in place while it was read, the file may have given rows of both versions;
        // the version was taken once it was open, so a file put in its place since then, or
        // written and given back its time, is another. Where the system tells no more than the
        // size and modification time, a change within the clock's tick that keeps the size
        // goes unseen.
        if (FileVersionOf(path_) != version_)
            FailPictureLoad(name_, "it changed while it was read", "он изменился, пока его читали");
    }

  private:
    std::filesystem::path path_;
    std::ifstream file_;
    std::string name_;
    TFileVersion version_;
};

/// Opening a FIFO or a device blocks or never ends: only regular files are pictures. A path
/// that cannot be examined is left to the open, whose message says why.
void CheckRegularFile(const std::string& pathUtf8, const std::string& name) {
    std::error_code error;
    switch (std::filesystem::status(PathFromUtf8(pathUtf8), error).type()) {
        case std::filesystem::file_type::directory:
            FailPictureLoad(name, "it is a folder", "это папка");
        case std::filesystem::file_type::fifo:
            FailPictureLoad(name, "it is a named pipe (FIFO), not a regular file",
                            "это именованный канал (FIFO), а не обычный файл");
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            FailPictureLoad(name, "it is a device, not a regular file",
                            "это устройство, а не обычный файл");
        case std::filesystem::file_type::socket:
            FailPictureLoad(name, "it is a socket, not a regular file",
                            "это сокет, а не обычный файл");
        case std::filesystem::file_type::unknown:
            FailPictureLoad(name, "it is not a regular file", "это не обычный файл");
        default:
            return;
    }
}

/// The layout of a BMP the own decoder reads, from the file's first bytes.
std::optional<TBmpLayout> OwnBmpLayout(TByteSource& bytes) {
    std::string head(kBmpHeadBytes, '\0');
    head.resize(bytes.Read(head.data(), head.size()));
    return ReadBmpLayout(head);
}

TPicture8 DecodeOtherFormat(TByteSource& bytes, const std::string& name) {
    try {
        if (IsPng(bytes))
            CheckPngChunks(bytes);
    } catch (const TPngFault& fault) {
        Fail(name, fault);
    }
    const TOtherPictureDecoder decoder = otherFormats.load();
    if (!decoder)
        FailPictureLoad(name, "it is not a picture in a format this program reads");
    const int orientation = ReadExifOrientation(bytes).orientation;
    bytes.Seek(0);
    TPicture8 picture = decoder(bytes, name);
    bytes.CheckUnchanged();
    return Oriented(std::move(picture), orientation);
}

/// What `decode` returns; a fault in the file's bytes or a lack of memory becomes the
/// TFileError that names the picture.
template <typename TDecode>
auto NamingThePicture(const std::string& name, TDecode decode) {
    try {
        return decode();
    } catch (const TBmpFault& fault) {
        Fail(name, fault);
    } catch (const std::bad_alloc&) {
        FailPictureLoad(name, "there is not enough memory for its pixels",
                        "не хватает памяти для его пикселей");
    }
}

/// What `decode` returns; when it fails on a file that changed meanwhile, the change is the
/// likelier cause and is what is reported.
template <typename TDecode>
auto CheckingForChanges(const TByteSource& bytes, TDecode decode) {
    try {
        return decode();
    } catch (const TLoadCancelled&) {
        throw;
    } catch (const std::exception&) {
        bytes.CheckUnchanged();
        throw;
    }
}

struct TCheckedBmp {
    TBmpLayout layout;
    TBmpCoding coding;
};

/// The headers of a BMP the own decoder reads, checked against each other and the file's size
/// before anything is allocated for its pixels; nothing for any other format.
std::optional<TCheckedBmp> CheckedBmp(TByteSource& bytes, const std::string& name) {
    const std::int64_t fileSize = bytes.Size();
    if (fileSize == 0)
        FailPictureLoad(name, "the file is empty", "файл пуст");
    return NamingThePicture(name, [&]() -> std::optional<TCheckedBmp> {
        const std::optional<TBmpLayout> bmp = OwnBmpLayout(bytes);
        if (!bmp)
            return std::nullopt;
        // The size first, so that a lying header is refused before any allocation.
        CheckPicturePixelCount(bmp->width, bmp->height, fileSize, name);
        return TCheckedBmp{*bmp, CheckBmpLayout(*bmp, fileSize)};
    });
}

/// The picture whose headers CheckedBmp read as `bmp`.
TPicture8 DecodeChecked(TByteSource& bytes, const std::string& name,
                        const std::optional<TCheckedBmp>& bmp, TLoadProgress* progress) {
    return CheckingForChanges(bytes, [&] {
        if (!bmp)
            return DecodeOtherFormat(bytes, name);
        return NamingThePicture(
            name, [&] { return DecodeBmp(bmp->layout, bmp->coding, bytes, progress); });
    });
}

}  // namespace

void FailPictureLoad(const std::string& name, const std::string& reason,
                     const std::string& systemReason) {
    throw TFileError("Cannot load picture '" + name + "': " + reason, TFileRole::frPicture, name,
                     systemReason);
}

void CheckPicturePixelCount(std::int64_t width, std::int64_t height, std::int64_t fileSize,
                            const std::string& name) {
    if (width * height <= std::max(kAlwaysAllowedPixels, fileSize * kMaxPixelsPerByte))
        return;
    FailPictureLoad(
        name,
        "its header claims " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels, more than a file of " + std::to_string(fileSize) + " bytes can hold",
        "заголовок называет " + std::to_string(width) + " x " + std::to_string(height) +
            " пикселей, больше, чем может вместить файл в " + std::to_string(fileSize) + " байт");
}

void UseOtherPictureFormats(TOtherPictureDecoder decoder) {
    otherFormats.store(decoder);
}

std::unique_ptr<TByteSource> OpenPictureFile(const std::string& pathUtf8) {
    CheckRegularFile(pathUtf8, pathUtf8);
    return std::make_unique<TFileBytes>(pathUtf8, pathUtf8);
}

TPicture8 LoadPicture(const std::string& pathUtf8, TLoadProgress* progress) {
    const std::unique_ptr<TByteSource> bytes = OpenPictureFile(pathUtf8);
    return DecodeChecked(*bytes, pathUtf8, CheckedBmp(*bytes, pathUtf8), progress);
}

TArrivingPicture::TArrivingPicture(const std::string& pathUtf8)
    : TArrivingPicture(OpenPictureFile(pathUtf8), pathUtf8) {}

TArrivingPicture::TArrivingPicture(std::unique_ptr<TByteSource> bytes, const std::string& name)
    : name_(name), bytes_(std::move(bytes)) {
    const std::optional<TCheckedBmp> bmp = CheckedBmp(*bytes_, name_);
    if (!bmp || bmp->coding != TBmpCoding::bcRaw) {
        picture_ = DecodeChecked(*bytes_, name_, bmp, nullptr);
        arrival_.Arrive(picture_.Height());
        return;
    }
    picture_ = NamingThePicture(name_, [&] { return BmpCanvas(bmp->layout); });
    decoder_ = std::thread([this, layout = bmp->layout] {
        try {
            CheckingForChanges(*bytes_, [&] {
                NamingThePicture(name_, [&] {
                    DecodeBmpInto(layout, TBmpCoding::bcRaw, *bytes_, picture_, &stop_, &arrival_);
                });
            });
        } catch (...) {
            arrival_.Fail(std::current_exception());
        }
    });
}

TArrivingPicture::~TArrivingPicture() {
    stop_.cancelled = true;
    if (decoder_.joinable())
        decoder_.join();
}

const TPicture8& TArrivingPicture::Whole() const {
    arrival_.WaitFor(picture_.Height());
    return picture_;
}

TPicture8 DecodePicture(std::string_view bytes, const std::string& name) {
    TMemoryBytes memory(bytes);
    return DecodeChecked(memory, name, CheckedBmp(memory, name), nullptr);
}

bool ReadsWithoutOtherFormats(const std::string& pathUtf8) {
    try {
        const std::unique_ptr<TByteSource> bytes = OpenPictureFile(pathUtf8);
        return bytes->Size() == 0 || OwnBmpLayout(*bytes).has_value();
    } catch (const TFileError&) {
        return true;
    } catch (const TBmpFault&) {
        return true;  // a BMP the own decoder refuses, with its own words
    }
}

}  // namespace relief
