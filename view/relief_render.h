#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "relief_grid.h"
#include "view_settings.h"

namespace relief {

/// The three-quarter view a view starts from and returns to.
inline constexpr double kDefaultAzimuth = 30;
inline constexpr double kDefaultElevation = 40;

/// How the relief is looked at, always towards its middle and without perspective.
struct TViewAngles {
    /// Degrees the viewer has walked round the relief to the left, starting from its bottom edge.
    double azimuth = kDefaultAzimuth;
    /// Degrees above the horizon, 0 to 90; at 90 the view is a map, north up.
    double elevation = kDefaultElevation;
    /// Magnification; 1 fits the whole relief in the view whatever the angles.
    double zoom = 1;
};

/// A drawn view: 0xAARRGGBB pixels row by row from the top, and how the profiles were shown.
struct TReliefFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::int64_t profiles = 0;  // lines: the profiles the export writes
    std::int64_t profileEvery =
        1;                   // lines: every n-th of them is drawn, none closer than a few pixels
    double lastProfile = 0;  // lines: y of the last profile, in drawing units from the top
};

/// A point of the relief on the screen: its pixel position, how near the viewer it lies and
/// how brightly it is lit.
struct TScreenPoint {
    float x = 0;
    float y = 0;
    float depth = 0;
    float shade = 1;
};

/// Working memory of the renderer, kept from one frame to the next by a caller that draws
/// many: the system clears every fresh page it hands out, which costs as much as drawing.
struct TRenderBuffers {
    std::vector<float> heights;
    std::vector<TScreenPoint> screen;
    std::vector<float> depth;
};

/// The height the view draws for each colour sum: the export's, times the exaggeration.
class TDrawnHeights {
  public:
    /// `flat`: every sum at zero, as the black-and-white points lie.
    TDrawnHeights(const TViewSettings& settings, bool flat);
    double operator[](int colorSum) const { return z_[static_cast<std::size_t>(colorSum)]; }
    /// Where a closed mesh's bottom lies; none without a base.
    const std::optional<double>& Bottom() const { return bottom_; }

  private:
    std::array<double, kWhiteSum + 1> z_{};
    std::optional<double> bottom_;
};

/// The pixel rows the export's profiles follow, in profile order: from profile `first` on,
/// each follows `row` until the next run begins. Row -1 stands for every row beyond the
/// picture, where a profile runs over white.
struct TProfileRowRun {
    std::int64_t first = 0;
    std::int64_t row = -1;
};

/// The runs of rows of every profile of `settings` over a picture `pictureHeight` high: at most
/// one a pixel row and one for the rows beyond, however many profiles there are.
std::vector<TProfileRowRun> ProfileRowRuns(int pictureHeight, const TViewSettings& settings);

/// The lightest colour sum the relief reaches: white in the default geometry, whose outputs
/// run onto the paper beyond the picture; the picture's own lightest in the true geometry.
int LightestReached(const TReliefGrid& grid, const TViewSettings& settings);

/// Draws the relief of the grid as the export of `settings` shapes it, in drawing units on
/// all three axes: X the scale times the column, Y the picture's height minus the scaled row
/// (in the true geometry, the grid's X and Y of each corner), Z the export's height of the
/// colour sum. Lines: the surface with the profiles over it;
/// points: the surface; bw: the points that would be written, flat. Sizes below 1 give an
/// empty frame. Cells smaller than a pixel or two are drawn a few at a time.
TReliefFrame RenderRelief(const TReliefGrid& grid, const TViewSettings& settings,
                          const TViewAngles& angles, int width, int height,
                          TRenderBuffers* buffers = nullptr);

}  // namespace relief
