#pragma once

#include <cstdint>

#include "picture.h"

namespace relief {

/// A 16-bit sample, colour or alpha, as the nearest 8-bit one (v * 255 / 65535 rounded; no
/// value lies halfway). Every front end reduces 16-bit pictures by this one rule, whatever its
/// platform's decoder would have done, so that a picture gives one drawing everywhere.
constexpr std::uint8_t EightBitSample(std::uint16_t sample) {
    return static_cast<std::uint8_t>((std::uint32_t{sample} * 255 + 32767) / 65535);
}

/// A pixel of 16-bit samples reduced, then laid over white as 8-bit pixels are.
constexpr TRgb OverWhite16(std::uint16_t red, std::uint16_t green, std::uint16_t blue,
                           std::uint16_t alpha) {
    const int opacity = EightBitSample(alpha);
    return {OverWhite(EightBitSample(red), opacity), OverWhite(EightBitSample(green), opacity),
            OverWhite(EightBitSample(blue), opacity)};
}

}  // namespace relief
