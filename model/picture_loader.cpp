#include "picture_loader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "bmp_layout.h"
#include "errors.h"

namespace relief {
namespace {

// A file cannot describe more pixels than this many per byte: deflate peaks near 1032:1 and
// BMP run-lengths at 127:1. Small pictures are always allowed.
constexpr std::int64_t kMaxPixelsPerByte = 1100;
constexpr std::int64_t kAlwaysAllowedPixels = std::int64_t{1} << 22;
// The decoder works in 32-bit pixels.
constexpr std::int64_t kDecodedBytesPerPixel = 4;

/// `systemReason`: the system's words when it refused the file; none for a fault in its bytes.
[[noreturn]] void Fail(const QString& name, const QString& reason,
                       const QString& systemReason = QString()) {
    throw TFileError(QStringLiteral("Cannot load picture '%1': %2").arg(name, reason).toStdString(),
                     TFileRole::frPicture, name.toStdString(), systemReason.toStdString());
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

/// Checks a BMP file's headers, and its runs when run-length coded, before the decoder sees
/// them: it trusts what they claim.
void CheckBmp(QIODevice& device, const TBmpLayout& layout, const QString& name) {
    try {
        const TBmpCoding coding = CheckBmpLayout(layout, device.size());
        if (coding == TBmpCoding::bcRaw)
            return;
        device.seek(layout.pixelOffset);
        const QByteArray runs = device.readAll();
        device.seek(0);
        CheckBmpRuns(layout, coding,
                     std::string_view(runs.constData(), static_cast<std::size_t>(runs.size())));
    } catch (const TBmpFault& fault) {
        Fail(name, QString::fromStdString(fault.what()));
    }
}

/// Components laid over white by their alpha, so transparency reads as the paper beneath.
std::uint8_t OverWhite(int component, int alpha) {
    return static_cast<std::uint8_t>((component * alpha + 255 * (255 - alpha) + 127) / 255);
}

/// The decoded image as a picture, its channels of `bits` bits widened and transparency laid
/// over white. Opaque pixels of 8-bit channels, the common case, are copied with no
/// arithmetic, and each pixel is written once.
TPicture8 PictureOf(QImage image, const std::array<int, 4>& bits) {
    const bool transparent = image.hasAlphaChannel();
    const bool narrow =
        std::any_of(bits.begin(), bits.end(), [](int b) { return b >= 1 && b <= 7; });
    image.convertTo(transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    std::vector<TRgb> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const int alpha =
                transparent ? WidenComponent(static_cast<std::uint8_t>(qAlpha(pixel)), bits[3])
                            : 255;
            if (alpha == 255 && !narrow) {
                pixels.push_back({static_cast<std::uint8_t>(qRed(pixel)),
                                  static_cast<std::uint8_t>(qGreen(pixel)),
                                  static_cast<std::uint8_t>(qBlue(pixel))});
                continue;
            }
            pixels.push_back(
                {OverWhite(WidenComponent(static_cast<std::uint8_t>(qRed(pixel)), bits[0]), alpha),
                 OverWhite(WidenComponent(static_cast<std::uint8_t>(qGreen(pixel)), bits[1]),
                           alpha),
                 OverWhite(WidenComponent(static_cast<std::uint8_t>(qBlue(pixel)), bits[2]),
                           alpha)});
        }
    }
    return TPicture8(width, height, std::move(pixels));
}

TPicture8 Decode(QIODevice& device, const QString& name) {
    const std::int64_t fileSize = device.size();
    if (fileSize == 0)
        Fail(name, QStringLiteral("the file is empty"));

    std::optional<TBmpLayout> bmp;
    try {
        const QByteArray head = device.peek(static_cast<qint64>(kBmpHeadBytes));
        bmp = ReadBmpLayout(
            std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
    } catch (const TBmpFault& fault) {
        Fail(name, QString::fromStdString(fault.what()));
    }
    QImageReader reader(&device);
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (bmp) {
        width = bmp->width;
        height = bmp->height;
    } else {
        const QSize size = reader.size();
        if (!size.isValid())
            FailDecoding(name, reader);
        width = size.width();
        height = size.height();
    }
    // Before anything else, so that a lying header is refused before any allocation.
    const std::int64_t pixels = width * height;
    if (pixels > std::max<std::int64_t>(kAlwaysAllowedPixels, fileSize * kMaxPixelsPerByte)) {
        Fail(name, QStringLiteral("its header claims %1 x %2 pixels, more than a file of %3 bytes "
                                  "can hold")
                       .arg(width)
                       .arg(height)
                       .arg(fileSize));
    }
    if (bmp)
        CheckBmp(device, *bmp, name);
    const std::int64_t megabytes = pixels * kDecodedBytesPerPixel / (1024 * 1024) + 1;
    reader.setAllocationLimit(static_cast<int>(std::min<std::int64_t>(megabytes, INT32_MAX)));

    QImage image;
    if (!reader.read(&image))
        FailDecoding(name, reader);
    // The decoder leaves narrow channels in the top bits (a 5-bit white reads 248): widen
    // them, or white would not be white.
    return PictureOf(std::move(image), bmp ? ChannelBits(*bmp) : std::array<int, 4>{8, 8, 8, 8});
}

}  // namespace

TPicture8 LoadPicture(const std::string& pathUtf8) {
    const QString path = QString::fromStdString(pathUtf8);
    if (QFileInfo(path).isDir())
        Fail(path, QStringLiteral("it is a folder"), QString::fromLocal8Bit(std::strerror(EISDIR)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(path, file.errorString(), file.errorString());
    return Decode(file, path);
}

TPicture8 DecodePicture(std::string_view bytes, const std::string& name) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return Decode(buffer, QString::fromStdString(name));
}

}  // namespace relief
