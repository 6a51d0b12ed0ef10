#include "qt_picture_formats.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <exception>
#include <mutex>

#include "picture_loader.h"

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

TPicture8 DecodeWithQt(TByteSource& bytes, const std::string& name) {
    LiftDecoderAllocationLimit();
    TSourceDevice device(bytes);
    QImageReader reader(&device);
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
