/*
 * Copies a rendered frame's pixels into a QImage and can store that image as a PNG. Saving goes
 * through the same conversion, and its failures are thrown as TFileError.
 */
#include "frame_image.h"

#include <QSaveFile>
#include <cstring>

#include "errors.h"

namespace relief {

QImage ImageOfFrame(const TReliefFrame& frame) {
    // An empty frame gives a null image, which Qt refuses to save, so SaveFramePng throws for it.
    if (frame.width < 1 || frame.height < 1)
        return {};
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * sizeof(std::uint32_t);
    // The frame's rows lie end to end: at width 300, row 2 starts at pixel 600.
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(image.scanLine(y),
                    frame.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width),
                    rowBytes);
    }
    return image;
}

void SaveFramePng(const TReliefFrame& frame, const std::string& path) {
    const QString name = QString::fromStdString(path);
    // QSaveFile replaces the target only on commit, so a failure leaves an existing file as it
    // was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw TFileError(path + ": cannot be written: " + file.errorString().toStdString());
    if (!ImageOfFrame(frame).save(&file, "PNG")) {
        file.cancelWriting();
        throw TFileError(path +
                         ": the PNG could not be written: " + file.errorString().toStdString());
    }
    if (!file.commit())
        throw TFileError(path + ": cannot be written: " + file.errorString().toStdString());
}

}  // namespace relief
