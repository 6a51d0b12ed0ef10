#pragma once

#include <string>

namespace relief {

/// The drawing's name, in the picture's folder: the picture's file name with its extension
/// (from the last dot inside the name) replaced by "+.dxf", or "+.dxf" appended when it has
/// none ("face.bmp" gives "face+.dxf", "small.jpeg" "small+.dxf", "pics/ab" "pics/ab+.dxf").
std::string DeriveOutputPath(const std::string& picturePathUtf8);

/// The mesh's name beside the drawing's: "face.bmp" gives "face+.stl".
std::string DeriveMeshPath(const std::string& picturePathUtf8);

}  // namespace relief
