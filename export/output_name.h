#pragma once

#include <string>

namespace relief {

/// The drawing's name: the picture path without its last four characters, plus "+.dxf"
/// ("face.bmp" gives "face+.dxf", "face.bitmap" gives "face.bi+.dxf").
std::string DeriveOutputPath(const std::string& picturePathUtf8);

}  // namespace relief
