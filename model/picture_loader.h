#pragma once

#include <string>

#include "picture.h"

namespace relief {

/// Reads a picture file (recognised by its content) into a new picture; transparent pixels
/// read as if laid over white. Throws TFileError naming the file when it is missing,
/// unreadable, corrupt, or claims more pixels than its size can describe.
TPicture8 LoadPicture(const std::string& pathUtf8);

}  // namespace relief
