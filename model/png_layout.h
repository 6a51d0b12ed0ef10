#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "byte_source.h"

namespace relief {

/// A PNG file whose structure claims more than the file holds; the text says why.
class TPngFault : public std::runtime_error {
  public:
    /// `reason` in English, the command line's words; `russian`, the same for the window and
    /// the page.
    TPngFault(const std::string& reason, std::string russian)
        : std::runtime_error(reason), russian_(std::move(russian)) {}
    const std::string& Russian() const { return russian_; }

  private:
    std::string russian_;
};

/// True when the file starts with the PNG signature.
bool IsPng(TByteSource& file);

/// Walks the chunks of a PNG file up to its end chunk and throws TPngFault when one claims
/// more bytes than are left, the file ends inside one, or the pixels its header claims need
/// more than its compressed data can hold. Reads only the chunks' headers.
void CheckPngChunks(TByteSource& file);

}  // namespace relief
