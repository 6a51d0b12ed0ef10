#pragma once

#include <QImage>

#include "picture.h"

namespace relief::ui {

/// The picture as an image the window can show, pixel for pixel; a null image when it is empty.
QImage ImageOfPicture(const TPicture8& picture);

}  // namespace relief::ui
