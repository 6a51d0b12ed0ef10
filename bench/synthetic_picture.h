#pragma once

#include <string>

#include "picture.h"

namespace relief::bench {

/// A photo-like picture: smooth gradients with noise on every channel, so the colour sum
/// changes at most pixels along a row. The same size gives the same picture.
TPicture8 MakePhotoLikePicture(int width, int height);

/// Writes the picture as a 24-bit bottom-up BMP; throws std::runtime_error when it cannot.
void WriteBmp24(const std::string& path, const TPicture8& picture);

}  // namespace relief::bench
