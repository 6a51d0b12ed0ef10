#pragma once

#include <string>
#include <string_view>

#include "picture.h"

namespace relief {

/// Reads a picture file (recognised by its content) into a new picture; transparent pixels
/// read as if laid over white. Throws TFileError naming the file when it is missing,
/// unreadable, corrupt, or claims more pixels than its size can describe.
TPicture8 LoadPicture(const std::string& pathUtf8);

/// The same for a file's bytes held in memory; `name` stands for the file in errors.
TPicture8 DecodePicture(std::string_view bytes, const std::string& name);

}  // namespace relief
