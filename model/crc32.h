#pragma once

#include <cstdint>
#include <string_view>

namespace relief {

/// The CRC-32 check sum of PNG chunks (and of zlib's gzip, ISO 3309), over bytes added in
/// pieces.
class TCrc32 {
  public:
    void Add(std::string_view bytes);
    std::uint32_t Value() const { return ~state_; }

  private:
    std::uint32_t state_ = 0xffffffffu;
};

}  // namespace relief
