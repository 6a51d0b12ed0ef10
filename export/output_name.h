#pragma once

#include <string>

namespace relief {

/// The drawing's name: the picture path without its last four characters, plus "+.dxf"
/// ("face.bmp" gives "face+.dxf", "face.bitmap" gives "face.bi+.dxf").
std::string DeriveOutputPath(const std::string& picturePathUtf8);

/// The mesh's name beside the drawing's: "face.bmp" gives "face+.stl".
std::string DeriveMeshPath(const std::string& picturePathUtf8);

/// True when both paths lead to one existing file, whatever links or spellings lead there.
bool NamesSameFile(const std::string& firstUtf8, const std::string& secondUtf8);

}  // namespace relief
