#include "picture_loader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "bmp_decoder.h"
#include "bmp_layout.h"
#include "byte_source.h"
#include "errors.h"
#include "png_layout.h"

namespace relief {
namespace {

// A file cannot describe more pixels than this many per byte: deflate peaks near 1032:1 and
// BMP run-lengths at 127:1. Small pictures are always allowed.
constexpr std::int64_t kMaxPixelsPerByte = 1100;
constexpr std::int64_t kAlwaysAllowedPixels = std::int64_t{1} << 22;

/// `systemReason`: the system's words when it refused the file; none for a fault in its bytes.
[[noreturn]] void Fail(const QString& name, const QString& reason,
                       const QString& systemReason = QString()) {
    throw TFileError(QStringLiteral("Cannot load picture '%1': %2").arg(name, reason).toStdString(),
                     TFileRole::frPicture, name.toStdString(), systemReason.toStdString());
}

[[noreturn]] void Fail(const QString& name, const std::exception& fault) {
    Fail(name, QString::fromStdString(fault.what()));
}

/// An open file as a source of bytes.
class TFileBytes : public TByteSource {
  public:
    TFileBytes(QIODevice& device, const QString& name) : device_(device), name_(name) {}
    std::int64_t Size() const override { return device_.size(); }
    void Seek(std::int64_t at) override {
        if (!device_.seek(at))
            Fail(name_, QStringLiteral("it cannot be read: ") + device_.errorString(),
                 device_.errorString());
    }
    std::size_t Read(char* into, std::size_t size) override {
        const qint64 read = device_.read(into, static_cast<qint64>(size));
        if (read < 0)
            Fail(name_, QStringLiteral("it cannot be read: ") + device_.errorString(),
                 device_.errorString());
        return static_cast<std::size_t>(read);
    }

  private:
    QIODevice& device_;
    const QString& name_;
};

/// Opening a FIFO or a device blocks or never ends: only regular files are pictures. A path
/// that cannot be examined is left to the open, whose message says why.
void CheckRegularFile(const std::string& pathUtf8, const QString& name) {
    std::error_code error;
    const std::filesystem::path path(
        std::u8string(reinterpret_cast<const char8_t*>(pathUtf8.data()), pathUtf8.size()));
    switch (std::filesystem::status(path, error).type()) {
        case std::filesystem::file_type::directory:
            Fail(name, QStringLiteral("it is a folder"), QStringLiteral("это папка"));
        case std::filesystem::file_type::fifo:
            Fail(name, QStringLiteral("it is a named pipe (FIFO), not a regular file"),
                 QStringLiteral("это именованный канал (FIFO), а не обычный файл"));
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            Fail(name, QStringLiteral("it is a device, not a regular file"),
                 QStringLiteral("это устройство, а не обычный файл"));
        case std::filesystem::file_type::socket:
            Fail(name, QStringLiteral("it is a socket, not a regular file"),
                 QStringLiteral("это сокет, а не обычный файл"));
        case std::filesystem::file_type::unknown:
            Fail(name, QStringLiteral("it is not a regular file"),
                 QStringLiteral("это не обычный файл"));
        default:
            return;
    }
}

/// Why the decoder gave up, in words a user can act on (its own texts are "Unknown error"
/// and the like).
QString DecoderFailure(const QImageReader& reader) {
    switch (reader.error()) {
        case QImageReader::UnsupportedFormatError:
            return QStringLiteral("it is not a picture in a format this program reads");
        case QImageReader::DeviceError:
            return QStringLiteral("it cannot be read: ") + reader.device()->errorString();
        default:
            return QStringLiteral(
                "its picture data is corrupt or of a kind this program cannot decode");
    }
}

[[noreturn]] void FailDecoding(const QString& name, const QImageReader& reader) {
    Fail(name, DecoderFailure(reader),
         reader.error() == QImageReader::DeviceError ? reader.device()->errorString() : QString());
}

/// Refuses a header that claims more pixels than the file can describe, before anything is
/// allocated for them.
void CheckPixelCount(std::int64_t width, std::int64_t height, std::int64_t fileSize,
                     const QString& name) {
    if (width * height <= std::max(kAlwaysAllowedPixels, fileSize * kMaxPixelsPerByte))
        return;
    Fail(name, QStringLiteral("its header claims %1 x %2 pixels, more than a file of %3 bytes "
                              "can hold")
                   .arg(width)
                   .arg(height)
                   .arg(fileSize));
}

/// The decoders' own allocation limit is one for the whole process: workers setting it each
/// for its own picture would refuse each other's. It is lifted once; CheckPixelCount bounds
/// every picture before its decoder runs.
void LiftDecoderAllocationLimit() {
    static std::once_flag lifted;
    std::call_once(lifted, [] { QImageReader::setAllocationLimit(0); });
}

/// The decoded image as a picture, transparency laid over white; each pixel is written once.
TPicture8 PictureOf(QImage image) {
    const bool transparent = image.hasAlphaChannel();
    image.convertTo(transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    TPicture8 picture = TPicture8::ForOverwrite(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        TRgb* out = picture.Row(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = transparent ? qAlpha(pixel) : 255;
            out[x] = {OverWhite(qRed(pixel), alpha), OverWhite(qGreen(pixel), alpha),
                      OverWhite(qBlue(pixel), alpha)};
        }
    }
    return picture;
}

TPicture8 DecodeWithQt(QIODevice& device, TByteSource& bytes, const QString& name) {
    try {
        if (IsPng(bytes))
            CheckPngChunks(bytes);
    } catch (const TPngFault& fault) {
        Fail(name, fault);
    }
    device.seek(0);
    LiftDecoderAllocationLimit();
    QImageReader reader(&device);
    const QSize size = reader.size();
    if (!size.isValid())
        FailDecoding(name, reader);
    CheckPixelCount(size.width(), size.height(), bytes.Size(), name);
    QImage image;
    if (!reader.read(&image))
        FailDecoding(name, reader);
    return PictureOf(std::move(image));
}

TPicture8 Decode(QIODevice& device, TByteSource& bytes, const QString& name,
                 TLoadProgress* progress) {
    const std::int64_t fileSize = bytes.Size();
    if (fileSize == 0)
        Fail(name, QStringLiteral("the file is empty"));
    try {
        std::string head(kBmpHeadBytes, '\0');
        head.resize(bytes.Read(head.data(), head.size()));
        const std::optional<TBmpLayout> bmp = ReadBmpLayout(head);
        if (!bmp)
            return DecodeWithQt(device, bytes, name);
        // The size first, so that a lying header is refused before any allocation.
        CheckPixelCount(bmp->width, bmp->height, fileSize, name);
        const TBmpCoding coding = CheckBmpLayout(*bmp, fileSize);
        return DecodeBmp(*bmp, coding, bytes, progress);
    } catch (const TBmpFault& fault) {
        Fail(name, fault);
    } catch (const std::bad_alloc&) {
        Fail(name, QStringLiteral("there is not enough memory for its pixels"),
             QStringLiteral("не хватает памяти для его пикселей"));
    }
}

}  // namespace

TPicture8 LoadPicture(const std::string& pathUtf8, TLoadProgress* progress) {
    const QString path = QString::fromStdString(pathUtf8);
    CheckRegularFile(pathUtf8, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(path, file.errorString(), file.errorString());
    TFileBytes bytes(file, path);
    return Decode(file, bytes, path, progress);
}

TPicture8 DecodePicture(std::string_view bytes, const std::string& name) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TMemoryBytes memory(bytes);
    return Decode(buffer, memory, QString::fromStdString(name), nullptr);
}

}  // namespace relief
