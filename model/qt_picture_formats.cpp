#include "qt_picture_formats.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <exception>
#include <mutex>
#include <optional>

#include "picture_loader.h"
#include "png16_decoder.h"
#include "png16_inflate.h"
#include "sample_reduction.h"

namespace relief {
namespace {

/// A picture's bytes as the device Qt's readers take, read where they lie rather than copied.
/// The readers' C libraries cannot pass an exception on: a failed read is kept and reported to
/// them as a device error, and RethrowFailure throws it once they have given up.
class TSourceDevice : public QIODevice {
  public:
    explicit TSourceDevice(TByteSource& bytes) : bytes_(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.Size(); }
    bool seek(qint64 at) override {
        if (at < 0 || at > bytes_.Size() || !QIODevice::seek(at))
            return false;
        try {
            bytes_.Seek(at);
            return true;
        } catch (...) {
            failure_ = std::current_exception();
            return false;
        }
    }
    void RethrowFailure() const {
        if (failure_)
            std::rethrow_exception(failure_);
    }

  protected:
    qint64 readData(char* into, qint64 size) override {
        try {
            return static_cast<qint64>(bytes_.Read(into, static_cast<std::size_t>(size)));
        } catch (...) {
            failure_ = std::current_exception();
            return -1;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    TByteSource& bytes_;
    std::exception_ptr failure_;
};

/// Why the decoder gave up, in words a user can act on (its own texts are "Unknown error"
/// and the like).
[[noreturn]] void FailDecoding(const std::string& name, const QImageReader& reader,
                               const TSourceDevice& device) {
    device.RethrowFailure();
    if (reader.error() == QImageReader::UnsupportedFormatError)
        FailPictureLoad(name, "it is not a picture in a format this program reads");
    FailPictureLoad(name, "its picture data is corrupt or of a kind this program cannot decode",
                    kCorruptPictureData);
}

/// The decoders' own allocation limit is one for the whole process: workers setting it each
/// for its own picture would refuse each other's. It is lifted once; the pixel count is
/// checked against the file's size before every picture's decoder runs.
void LiftDecoderAllocationLimit() {
    static std::once_flag lifted;
    std::call_once(lifted, [] { QImageReader::setAllocationLimit(0); });
}

/// Whether the image keeps more than 8 bits of a sample, which then must be reduced by the
/// program's own rule rather than by Qt's conversion.
bool HasDeepSamples(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_Grayscale16:
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied:
        case QImage::Format_BGR30:
        case QImage::Format_A2BGR30_Premultiplied:
        case QImage::Format_RGB30:
        case QImage::Format_A2RGB30_Premultiplied:
        case QImage::Format_RGBX16FPx4:
        case QImage::Format_RGBA16FPx4:
        case QImage::Format_RGBA16FPx4_Premultiplied:
        case QImage::Format_RGBX32FPx4:
        case QImage::Format_RGBA32FPx4:
        case QImage::Format_RGBA32FPx4_Premultiplied:
            return true;
        default:
            return false;
    }
}

/// An image of deep samples as 16-bit ones, each reduced by EightBitSample.
TPicture8 PictureOfDeep(QImage image) {
    image.convertTo(QImage::Format_RGBA64);
    TPicture8 picture = TPicture8::ForOverwrite(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
        TRgb* out = picture.Row(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] = OverWhite16(line[x].red(), line[x].green(), line[x].blue(), line[x].alpha());
    }
    return picture;
}

/// The decoded image as a picture, transparency laid over white; each pixel is written once.
TPicture8 PictureOf(QImage image) {
    if (HasDeepSamples(image))
        return PictureOfDeep(std::move(image));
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

/// A PNG of 16-bit samples, which Qt would reduce its own way (and misreads with a tRNS
/// chunk), decoded by the core.
std::optional<TPicture8> DecodedPng16(TByteSource& bytes, const std::string& name) {
    try {
        const std::optional<TPng16Layout> layout = ReadPng16Layout(bytes);
        if (!layout)
            return std::nullopt;
        CheckPicturePixelCount(layout->width, layout->height, bytes.Size(), name);
        return InflatePng16(bytes, *layout);
    } catch (const TPngFault& fault) {
        FailPictureLoad(name, fault.what());
    }
}

TPicture8 DecodeWithQt(TByteSource& bytes, const std::string& name) {
    if (std::optional<TPicture8> png16 = DecodedPng16(bytes, name))
        return std::move(*png16);
    bytes.Seek(0);
    LiftDecoderAllocationLimit();
    TSourceDevice device(bytes);
    QImageReader reader(&device);
    // The loader turns the picture as its EXIF orientation asks, the same in every front end.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid())
        FailDecoding(name, reader, device);
    CheckPicturePixelCount(size.width(), size.height(), bytes.Size(), name);
    QImage image;
    if (!reader.read(&image))
        FailDecoding(name, reader, device);
    return PictureOf(std::move(image));
}

}  // namespace

void UseQtPictureFormats() {
    UseOtherPictureFormats(DecodeWithQt);
}

}  // namespace relief
