#pragma once

#include "byte_source.h"
#include "picture.h"
#include "png16_decoder.h"

namespace relief {

/// The pixels of the 16-bit PNG laid out as `layout` says, its image data inflated by zlib.
/// Throws TPngFault when the image data is not one whole, sound zlib stream or holds too few
/// rows.
TPicture8 InflatePng16(TByteSource& file, const TPng16Layout& layout);

}  // namespace relief
