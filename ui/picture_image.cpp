#include "picture_image.h"

namespace relief::ui {

QImage ImageOfPicture(const TPicture8& picture) {
    if (picture.IsEmpty())
        return {};
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB888);
    for (int y = 0; y < picture.Height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const TRgb color = picture.At(x, y);
            *line++ = color.r;
            *line++ = color.g;
            *line++ = color.b;
        }
    }
    return image;
}

}  // namespace relief::ui
