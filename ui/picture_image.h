#pragma once

#include <QImage>

#include "picture.h"

namespace relief::ui {

/// The picture as an image the window can show, pixel for pixel, on the picture's own pixels
/// (no copy): they stay alive as long as the image or any copy of it; a null image when the
/// picture is empty.
QImage ImageOfPicture(const TPicture8& picture);

}  // namespace relief::ui
