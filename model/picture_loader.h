#pragma once

#include <string>
#include <string_view>

#include "load_progress.h"
#include "picture.h"

namespace relief {

/// Reads a picture file (recognised by its content) into a new picture; transparent pixels
/// read as if laid over white. Throws TFileError naming the file when it is missing, not a
/// regular file, unreadable, corrupt, or claims more than its size can hold; tells
/// `progress`, when given, how far it has come (BMP files) and stops with TLoadCancelled
/// when asked.
TPicture8 LoadPicture(const std::string& pathUtf8, TLoadProgress* progress = nullptr);

/// The same for a file's bytes held in memory; `name` stands for the file in errors.
TPicture8 DecodePicture(std::string_view bytes, const std::string& name);

}  // namespace relief
