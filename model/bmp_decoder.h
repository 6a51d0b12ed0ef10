#pragma once

#include "bmp_layout.h"
#include "byte_source.h"
#include "load_progress.h"
#include "picture.h"
#include "rows_arrival.h"

namespace relief {

/// Decodes the pixels of a BMP file whose headers `layout` describe and CheckBmpLayout
/// accepted as `coding`, reading `file` once from its palette on. Colours of narrow channels
/// are widened so that their largest value is 255, transparency is laid over white, and
/// pixels that run-length data leave unwritten are white. Runs and moves that reach past the
/// end of a row or the top of the picture are clipped there, as common decoders do. Throws
/// TBmpFault when the file ends early, or its run-length data leave rows unwritten without an
/// end-of-picture mark; reports progress to, and stops (TLoadCancelled) when asked by,
/// `progress` if given.
TPicture8 DecodeBmp(const TBmpLayout& layout, TBmpCoding coding, TByteSource& file,
                    TLoadProgress* progress = nullptr);

/// The picture the headers describe, its pixels unset.
TPicture8 BmpCanvas(const TBmpLayout& layout);

/// DecodeBmp into `picture` (from BmpCanvas), telling `arrival`, when given, as rows from the
/// top are written: band by band for pixels stored as rows, all at the end for run-length
/// data. The last rows are told of, and the decoding ends, only once `file` is found
/// unchanged (it throws TFileError otherwise).
void DecodeBmpInto(const TBmpLayout& layout, TBmpCoding coding, TByteSource& file,
                   TPicture8& picture, TLoadProgress* progress, TRowsArrival* arrival);

}  // namespace relief
