#include "picture_image.h"

#include <memory>

namespace relief::ui {

namespace {

using TSharedPixels = std::shared_ptr<const TRgb[]>;

void ReleasePixels(void* pixels) {
    delete static_cast<TSharedPixels*>(pixels);
}

}  // namespace

QImage ImageOfPicture(const TPicture8& picture) {
    if (picture.IsEmpty())
        return {};
    // The image keeps its own share of the pixels, so whatever shows it may outlive the
    // picture (a failed load empties the picture but leaves the previous one on view).
    auto* pixels = new TSharedPixels(picture.SharedPixels());
    const auto* bytes = reinterpret_cast<const uchar*>(pixels->get());
    return QImage(bytes, picture.Width(), picture.Height(),
                  static_cast<qsizetype>(picture.Width()) * 3, QImage::Format_RGB888, ReleasePixels,
                  pixels);
}

}  // namespace relief::ui
