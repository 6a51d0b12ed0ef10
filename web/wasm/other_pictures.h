#pragma once

#include <emscripten/val.h>

#include <string>
#include <string_view>

#include "picture.h"

namespace relief::web {

/// What the page does with a picture the core does not decode from its bytes alone, told by
/// its bytes: `other` true, its EXIF `orientation`, `unturning` (the patches, as `at` and
/// `bytes`, that keep the browser from turning it itself) and, for a 16-bit PNG, `png16` (the
/// places of its compressed image data, as [at, size] pairs), which the page inflates. The
/// orientation and the PNG's layout are kept for the pixels that follow. Throws TFileError.
emscripten::val OtherPicture(std::string_view bytes, const std::string& name);

/// The pixels the browser decoded from the unturned bytes of the last other picture, turned as
/// its orientation asks.
TPicture8 Upright(TPicture8 decoded);

/// Sets the picture the worker holds; its size, as a success.
emscripten::val Opened(TPicture8 picture);

}  // namespace relief::web
