#include "picture_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>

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
    throw TFileError(QStringLiteral("Cannot load picture '%1': %2").arg(path, reason).toStdString());
}

/// Components laid over white by their alpha, so transparency reads as the paper beneath.
std::uint8_t OverWhite(int component, int alpha) {
    return static_cast<std::uint8_t>((component * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

TPicture8 LoadPicture(const std::string& pathUtf8) {
    const QString path = QString::fromStdString(pathUtf8);
    if (QFileInfo(path).isDir()) Fail(path, QStringLiteral("it is a folder"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail(path, file.errorString());

    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid()) Fail(path, reader.errorString());
    const std::int64_t pixels = std::int64_t{size.width()} * size.height();
    if (pixels > std::max<std::int64_t>(kAlwaysAllowedPixels, file.size() * kMaxPixelsPerByte)) {
        Fail(path, QStringLiteral("its header claims %1 x %2 pixels, more than a file of %3 bytes "
                                  "can hold")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(file.size()));
    }
    const std::int64_t megabytes = pixels * kDecodedBytesPerPixel / (1024 * 1024) + 1;
    reader.setAllocationLimit(static_cast<int>(std::min<std::int64_t>(megabytes, INT32_MAX)));

    QImage image;
    if (!reader.read(&image)) Fail(path, reader.errorString());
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
