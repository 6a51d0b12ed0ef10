#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "errors.h"

namespace relief {

/// The message shown when a typed matrix size cannot give a scale.
inline constexpr const char* kSizeMessage = "не правильно введен размер!";

/// The matrix side shown for a picture side of `pixels` at the scale text: FormatGeneral of
/// pixels x scale (four decimals); nothing when the scale does not convert.
std::optional<std::string> MatrixSide(int pixels, std::string_view scaleText,
                                      std::string_view separator);

/// The scale text a typed matrix side gives: FormatGeneral of side / pixels; throws
/// TProgramMessage (kSizeMessage) when `pixels` is 0, or when the side does not convert, then
/// with the conversion as its cause if `side` names the box it was typed in.
std::string ScaleForMatrixSide(std::string_view sideText, int pixels, std::string_view separator,
                               TSettingField side = TSettingField::sfNone);

}  // namespace relief
