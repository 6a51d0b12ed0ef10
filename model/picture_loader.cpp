#include "picture_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "errors.h"

namespace relief {
namespace {

// A file cannot describe more pixels than this many per byte: deflate peaks near 1032:1 and
// BMP run-lengths at 127:1. Small pictures are always allowed.
constexpr std::int64_t kMaxPixelsPerByte = 1100;
constexpr std::int64_t kAlwaysAllowedPixels = std::int64_t{1} << 22;
// The decoder works in 32-bit pixels.
constexpr std::int64_t kDecodedBytesPerPixel = 4;

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw TFileError(
        QStringLiteral("Cannot load picture '%1': %2").arg(path, reason).toStdString());
}

/// What a BMP header says about the pixels that must follow it.
struct TBmpClaim {
    std::int64_t width = 0;
    std::int64_t height = 0;
    /// Bytes the file needs when its pixels are stored uncompressed; 0 when compressed.
    std::int64_t uncompressedBytes = 0;
};

std::uint32_t LittleEndian(const QByteArray& bytes, int at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

/// The size a BMP file claims, read before any decoding so that a lying header is refused
/// before the decoder allocates for it; nothing for other files.
std::optional<TBmpClaim> ReadBmpClaim(QFile& file) {
    const QByteArray head = file.peek(34);
    if (head.size() < 26 || !head.startsWith("BM"))
        return std::nullopt;
    const std::uint32_t headerSize = LittleEndian(head, 14, 4);
    TBmpClaim claim;
    std::int64_t bitsPerPixel = 0;
    bool uncompressed = false;
    if (headerSize == 12) {  // the oldest header: 16-bit sizes, never compressed
        claim.width = LittleEndian(head, 18, 2);
        claim.height = LittleEndian(head, 20, 2);
        bitsPerPixel = LittleEndian(head, 24, 2);
        uncompressed = true;
    } else if (head.size() >= 34 && headerSize >= 40 && headerSize != 64) {
        claim.width = static_cast<std::int32_t>(LittleEndian(head, 18, 4));
        claim.height = static_cast<std::int32_t>(LittleEndian(head, 22, 4));  // negative: top-down
        bitsPerPixel = LittleEndian(head, 28, 2);
        const std::uint32_t compression = LittleEndian(head, 30, 4);
        uncompressed = compression == 0 || compression == 3 || compression == 6;
    } else {
        return std::nullopt;  // rare headers: the decoder judges them alone
    }
    claim.width = std::abs(claim.width);
    claim.height = std::abs(claim.height);
    if (uncompressed && bitsPerPixel > 0 && bitsPerPixel <= 64) {
        const std::int64_t stride = (claim.width * bitsPerPixel + 31) / 32 * 4;
        claim.uncompressedBytes = LittleEndian(head, 10, 4) + stride * claim.height;
    }
    return claim;
}

/// Components laid over white by their alpha, so transparency reads as the paper beneath.
std::uint8_t OverWhite(int component, int alpha) {
    return static_cast<std::uint8_t>((component * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

TPicture8 LoadPicture(const std::string& pathUtf8) {
    const QString path = QString::fromStdString(pathUtf8);
    if (QFileInfo(path).isDir())
        Fail(path, QStringLiteral("it is a folder"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(path, file.errorString());

    const std::optional<TBmpClaim> bmp = ReadBmpClaim(file);
    QImageReader reader(&file);
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (bmp) {
        width = bmp->width;
        height = bmp->height;
    } else {
        const QSize size = reader.size();
        if (!size.isValid())
            Fail(path, reader.errorString());
        width = size.width();
        height = size.height();
    }
    const std::int64_t pixels = width * height;
    if (pixels > std::max<std::int64_t>(kAlwaysAllowedPixels, file.size() * kMaxPixelsPerByte)) {
        Fail(path, QStringLiteral("its header claims %1 x %2 pixels, more than a file of %3 bytes "
                                  "can hold")
                       .arg(width)
                       .arg(height)
                       .arg(file.size()));
    }
    if (bmp && bmp->uncompressedBytes > file.size()) {
        Fail(path,
             QStringLiteral("the file is truncated: its %1 x %2 pixels need %3 bytes, it has %4")
                 .arg(width)
                 .arg(height)
                 .arg(bmp->uncompressedBytes)
                 .arg(file.size()));
    }
    const std::int64_t megabytes = pixels * kDecodedBytesPerPixel / (1024 * 1024) + 1;
    reader.setAllocationLimit(static_cast<int>(std::min<std::int64_t>(megabytes, INT32_MAX)));

    QImage image;
    if (!reader.read(&image))
        Fail(path, reader.errorString());
    image.convertTo(QImage::Format_ARGB32);

    TPicture8 picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            picture.At(x, y) = {OverWhite(qRed(line[x]), alpha), OverWhite(qGreen(line[x]), alpha),
                                OverWhite(qBlue(line[x]), alpha)};
        }
    }
    return picture;
}

}  // namespace relief
