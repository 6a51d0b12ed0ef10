#pragma once

#include <QPoint>
#include <memory>
#include <optional>

#include "picture.h"

namespace relief::ui {

/// Where the live preview reads its colour: the pointer and the screen pixel under it.
class TScreenSampler {
  public:
    virtual ~TScreenSampler() = default;
    /// The pointer's position in screen coordinates.
    virtual QPoint PointerPosition() = 0;
    /// The colour shown at a screen position; nothing when this platform cannot tell.
    virtual std::optional<TRgb> ScreenPixelAt(QPoint position) = 0;
};

/// The sampler for the running platform: one pixel of the whole screen where the screen can be
/// read (Windows, X11); elsewhere the picture this program shows under the pointer, if any.
std::unique_ptr<TScreenSampler> MakeScreenSampler();

}  // namespace relief::ui
