/*
 * A table folds each added byte into a running state, so cutting the input into pieces leaves the
 * sum unchanged.
 */
#include "crc32.h"

#include <array>

namespace relief {
namespace {

constexpr std::array<std::uint32_t, 256> kTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Eight shifts precompute one byte's whole effect on the state.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

}  // namespace

void TCrc32::Add(std::string_view bytes) {
    for (const char byte : bytes)
        state_ = kTable[(state_ ^ static_cast<std::uint8_t>(byte)) & 0xff] ^ (state_ >> 8);
}

}  // namespace relief
