/*
 * Converts between a matrix side and a scale through four-decimal numbers, so text with more
 * decimals is rounded before the arithmetic.
 */
#include "matrix_sizing.h"

#include "errors.h"
#include "numbers.h"

namespace relief {

// For 300 pixels at scale 0.5 the count is 5000, and 5000 x 300 / 10000 gives "150".
std::optional<std::string> MatrixSide(int pixels, std::string_view scaleText,
                                      std::string_view separator) {
    TFixed4 scale;
    try {
        scale = ParseFixed4(scaleText, separator);
    } catch (const TConversionError&) {
        return std::nullopt;
    }
    // pixels x scale is exact in ten-thousandths; the extended division by 10000 rounds once.
    return FormatGeneral(TExtended(scale.count) * pixels / 10000, separator);
}

std::string ScaleForMatrixSide(std::string_view sideText, int pixels, std::string_view separator,
                               TSettingField sideField) {
    // Checked before the text is parsed, so the division below never meets zero.
    if (pixels == 0)
        throw TProgramMessage(kSizeMessage);
    TFixed4 side;
    try {
        side = ParseFixed4(sideField, sideText, separator);
    } catch (const TConversionError& error) {
        // Without a named box the message carries no cause.
        if (sideField == TSettingField::sfNone)
            throw TProgramMessage(kSizeMessage);
        throw TProgramMessage(kSizeMessage, error);
    }
    return FormatGeneral(side.ToExtended() / pixels, separator);
}

}  // namespace relief
