#pragma once

#include <QImage>
#include <string>

#include "relief_render.h"

namespace relief {

/// The frame as an image sharing nothing with it; a null image for an empty frame.
QImage ImageOfFrame(const TReliefFrame& frame);

/// Writes the frame as a PNG file, replacing `path` only once it is complete; throws
/// TFileError naming the file when it cannot.
void SaveFramePng(const TReliefFrame& frame, const std::string& path);

}  // namespace relief
