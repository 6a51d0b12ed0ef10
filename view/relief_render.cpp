#include "relief_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "dxf_writer.h"
#include "scan_heights.h"

namespace relief {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Profiles drawn closer than this many pixels run together into a grey smear.
constexpr double kMinProfileSpacing = 4;

struct TColor {
    float r, g, b;
};
constexpr TColor kBackground{52, 56, 64};
constexpr TColor kMaterial{228, 206, 166};
constexpr TColor kPaper{232, 232, 226};
constexpr TColor kProfileInk{150, 24, 12};
constexpr TColor kPointInk{20, 20, 24};

std::uint32_t Pack(TColor color, float shade) {
    auto channel = [shade](float value) {
        return static_cast<std::uint32_t>(std::clamp(value * shade, 0.0f, 255.0f));
    };
    return 0xFF000000u | channel(color.r) << 16 | channel(color.g) << 8 | channel(color.b);
}

/// A parallel projection looking at `center` from the angles, fitting a sphere of `radius`
/// into the smaller side of the view at zoom 1, so turning never changes the size.
class TCamera {
  public:
    TCamera(const TViewAngles& angles, std::array<double, 3> center, double radius, int width,
            int height)
        : center_(center), halfWidth_(width / 2.0), halfHeight_(height / 2.0) {
        const double azimuth = angles.azimuth * kPi / 180;
        const double elevation = std::clamp(angles.elevation, 0.0, 90.0) * kPi / 180;
        cosAzimuth_ = std::cos(azimuth);
        sinAzimuth_ = std::sin(azimuth);
        cosElevation_ = std::cos(elevation);
        sinElevation_ = std::sin(elevation);
        pixelsPerUnit_ = angles.zoom * 0.5 * std::min(width, height) / radius;
    }

    TScreenPoint Project(double x, double y, double z) const {
        const double dx = x - center_[0];
        const double dy = y - center_[1];
        const double dz = z - center_[2];
        const double across = cosAzimuth_ * dx - sinAzimuth_ * dy;
        const double away = sinAzimuth_ * dx + cosAzimuth_ * dy;
        const double up = sinElevation_ * away + cosElevation_ * dz;
        const double near = -cosElevation_ * away + sinElevation_ * dz;
        return {static_cast<float>(halfWidth_ + pixelsPerUnit_ * across),
                static_cast<float>(halfHeight_ - pixelsPerUnit_ * up), static_cast<float>(near)};
    }

  private:
    std::array<double, 3> center_;
    double halfWidth_;
    double halfHeight_;
    double cosAzimuth_ = 1;
    double sinAzimuth_ = 0;
    double cosElevation_ = 1;
    double sinElevation_ = 0;
    double pixelsPerUnit_ = 1;
};

/// Pixels with a depth buffer: nearer things hide farther ones.
class TCanvas {
  public:
    TCanvas(TReliefFrame& frame, std::vector<float>& depth) : frame_(frame), depth_(depth) {
        depth_.assign(frame.pixels.size(), -std::numeric_limits<float>::infinity());
    }

    /// Fills a triangle, its brightness and depth interpolated from its corners, unless its
    /// winding is the opposite of `facing` (0: draw either way).
    void Triangle(const TScreenPoint& a, const TScreenPoint& b, const TScreenPoint& c, TColor color,
                  float facing) {
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (!(std::fabs(area) > 1e-9f) || area * facing < 0)
            return;
        const int x0 = std::max(0, static_cast<int>(std::ceil(std::min({a.x, b.x, c.x}) - 0.5f)));
        const int x1 = std::min(frame_.width - 1,
                                static_cast<int>(std::floor(std::max({a.x, b.x, c.x}) - 0.5f)));
        const int y0 = std::max(0, static_cast<int>(std::ceil(std::min({a.y, b.y, c.y}) - 0.5f)));
        const int y1 = std::min(frame_.height - 1,
                                static_cast<int>(std::floor(std::max({a.y, b.y, c.y}) - 0.5f)));
        if (x0 > x1 || y0 > y1)
            return;
        // Barycentric weights are linear in the pixel position: start at the first pixel's
        // centre and step.
        const float inverse = 1.0f / area;
        const float px = static_cast<float>(x0) + 0.5f;
        const float py = static_cast<float>(y0) + 0.5f;
        auto weightAt = [&](const TScreenPoint& from, const TScreenPoint& to) {
            return ((to.x - from.x) * (py - from.y) - (to.y - from.y) * (px - from.x)) * inverse;
        };
        float rowA = weightAt(b, c);
        float rowB = weightAt(c, a);
        float rowC = weightAt(a, b);
        const float stepAx = -(c.y - b.y) * inverse, stepAy = (c.x - b.x) * inverse;
        const float stepBx = -(a.y - c.y) * inverse, stepBy = (a.x - c.x) * inverse;
        const float stepCx = -(b.y - a.y) * inverse, stepCy = (b.x - a.x) * inverse;
        // Pixels on an edge shared by two triangles must not fall between them.
        constexpr float kEdge = -1e-4f;
        for (int y = y0; y <= y1; ++y) {
            float wa = rowA, wb = rowB, wc = rowC;
            const std::size_t line = static_cast<std::size_t>(y) * frame_.width;
            for (int x = x0; x <= x1; ++x) {
                if (wa >= kEdge && wb >= kEdge && wc >= kEdge) {
                    const float depth = wa * a.depth + wb * b.depth + wc * c.depth;
                    const std::size_t at = line + static_cast<std::size_t>(x);
                    if (depth > depth_[at]) {
                        depth_[at] = depth;
                        frame_.pixels[at] = Pack(color, wa * a.shade + wb * b.shade + wc * c.shade);
                    }
                }
                wa += stepAx;
                wb += stepBx;
                wc += stepCx;
            }
            rowA += stepAy;
            rowB += stepBy;
            rowC += stepCy;
        }
    }

    /// Draws a line one pixel wide, hidden where something lies nearer than `bias` in front.
    void Segment(TScreenPoint a, TScreenPoint b, TColor color, float bias) {
        if (!ClipToView(a, b))
            return;
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        const std::uint32_t ink = Pack(color, 1);
        for (int i = 0; i <= steps; ++i) {
            const float t = steps ? static_cast<float>(i) / static_cast<float>(steps) : 0.0f;
            Plot(a.x + t * dx, a.y + t * dy, a.depth + t * (b.depth - a.depth), ink, bias);
        }
    }

    /// Draws a square dot of `size` pixels centred on the point, hidden like a segment.
    void Dot(const TScreenPoint& point, int size, TColor color, float bias) {
        const std::uint32_t ink = Pack(color, 1);
        const float half = static_cast<float>(size - 1) / 2;
        for (int dy = 0; dy < size; ++dy) {
            for (int dx = 0; dx < size; ++dx)
                Plot(point.x - half + dx, point.y - half + dy, point.depth, ink, bias);
        }
    }

  private:
    void Plot(float x, float y, float depth, std::uint32_t ink, float bias) {
        if (!(x >= 0 && y >= 0 && x < frame_.width && y < frame_.height))
            return;
        const std::size_t at =
            static_cast<std::size_t>(y) * frame_.width + static_cast<std::size_t>(x);
        if (depth + bias >= depth_[at])
            frame_.pixels[at] = ink;
    }

    /// Cuts the segment to the view (Liang and Barsky), so that a view zoomed far in does not
    /// step through pixels off the screen; false when nothing of it is in view.
    bool ClipToView(TScreenPoint& a, TScreenPoint& b) const {
        float enter = 0, leave = 1;
        const float dx = b.x - a.x, dy = b.y - a.y;
        const std::array<std::array<float, 2>, 4> bounds{
            {{-dx, a.x + 1}, {dx, frame_.width - a.x}, {-dy, a.y + 1}, {dy, frame_.height - a.y}}};
        for (const auto& [p, q] : bounds) {
            if (p == 0) {
                if (q < 0)
                    return false;
                continue;
            }
            const float t = q / p;
            if (p < 0)
                enter = std::max(enter, t);
            else
                leave = std::min(leave, t);
        }
        if (!(enter <= leave))
            return false;
        const TScreenPoint start = a;
        auto at = [&](float t) {
            return TScreenPoint{start.x + t * dx, start.y + t * dy,
                                start.depth + t * (b.depth - start.depth), 1};
        };
        const TScreenPoint end = at(leave);
        a = at(enter);
        b = end;
        return true;
    }

    TReliefFrame& frame_;
    std::vector<float>& depth_;
};

/// The grid's nodes: one per block at the middle of its pixels, then one more column and row
/// at the picture's width and height, which read white like the export's extra ones. A mesh
/// coarser than the grid has its own: one at each pixel corner it keeps, read from the block
/// holding that pixel. The true geometry keeps to the picture: a node at each block's first
/// corner (or each corner its mesh keeps) and at the far edges, read from the block of the
/// pixel that corner carries. The surface is drawn through every `stride`-th of them and the
/// last.
struct TNodes {
    TNodes(const TReliefGrid& grid, const TViewSettings& settings) {
        const int width = grid.PictureWidth();
        const int height = grid.PictureHeight();
        const bool coarseMesh = settings.mesh && settings.mesh->step > grid.Block();
        if (settings.pictureGrid) {
            AddCorners(grid, *settings.pictureGrid,
                       coarseMesh ? settings.mesh->step : grid.Block());
            return;
        }
        if (coarseMesh) {
            const std::int64_t step = settings.mesh->step;
            for (std::int64_t c = 0; c < width; c += step)
                AddColumn(settings, c, static_cast<int>(c / grid.Block()));
            AddColumn(settings, width, grid.Columns());
            for (std::int64_t r = 0; r < height; r += step)
                AddRow(settings, height, r, static_cast<int>(r / grid.Block()));
            AddRow(settings, height, height, grid.Rows());
            return;
        }
        for (int i = 0; i <= grid.Columns(); ++i) {
            const double column = i < grid.Columns()
                                      ? (grid.BlockStart(i) + grid.BlockEnd(i, width) - 1) / 2.0
                                      : width;
            AddColumn(settings, column, i);
        }
        for (int j = 0; j <= grid.Rows(); ++j) {
            const double row = j < grid.Rows()
                                   ? (grid.BlockStart(j) + grid.BlockEnd(j, height) - 1) / 2.0
                                   : height;
            AddRow(settings, height, row, j);
        }
    }
    void AddCorners(const TReliefGrid& grid, const TPictureGrid& corners, std::int64_t step) {
        const std::int64_t width = grid.PictureWidth();
        const std::int64_t height = grid.PictureHeight();
        for (std::int64_t c = 0;; c = std::min(c + step, width)) {
            x.push_back(CoordinateValue(corners.X(c)));
            blockX.push_back(static_cast<int>(corners.CornerColumn(c) / grid.Block()));
            if (c == width)
                break;
        }
        for (std::int64_t r = 0;; r = std::min(r + step, height)) {
            y.push_back(CoordinateValue(corners.Y(r)));
            blockY.push_back(static_cast<int>(corners.CornerRow(r) / grid.Block()));
            if (r == height)
                break;
        }
    }
    void AddColumn(const TViewSettings& settings, double column, int block) {
        x.push_back(ScaledCoordinate(settings.scale, column));
        blockX.push_back(block);
    }
    void AddRow(const TViewSettings& settings, int height, double row, int block) {
        y.push_back(height - ScaledCoordinate(settings.scale, row));
        blockY.push_back(block);
    }

    /// Takes every `stride`-th column and row, and always the last.
    void Thin(int stride) {
        auto pick = [stride](std::size_t count, std::vector<int>& picked) {
            picked.clear();
            for (std::size_t i = 0; i + 1 < count; i += static_cast<std::size_t>(stride))
                picked.push_back(static_cast<int>(i));
            picked.push_back(static_cast<int>(count - 1));
        };
        pick(x.size(), columns);
        pick(y.size(), rows);
    }
    std::size_t Index(std::size_t column, std::size_t row) const {
        return row * columns.size() + column;
    }

    std::vector<double> x;     // of each node column, the extra one last
    std::vector<double> y;     // of each node row, the extra one last
    std::vector<int> blockX;   // the grid column each node column reads
    std::vector<int> blockY;   // the grid row each node row reads
    std::vector<int> columns;  // the node columns the surface is drawn through
    std::vector<int> rows;
};

/// The colour sum of a node: its block's mean, white in the extra column and row.
int NodeSum(const TReliefGrid& grid, const TNodes& nodes, int column, int row) {
    const int blockColumn = nodes.blockX[static_cast<std::size_t>(column)];
    const int blockRow = nodes.blockY[static_cast<std::size_t>(row)];
    if (blockColumn >= grid.Columns() || blockRow >= grid.Rows())
        return kWhiteSum;
    return grid.MeanSum(blockColumn, blockRow);
}

/// The slope of z between two neighbours, flat where they share a position (a zero scale).
double Slope(double z0, double z1, double p0, double p1) {
    const double run = p1 - p0;
    return run != 0 ? (z1 - z0) / run : 0.0;
}

/// The extent of everything drawn, in drawing units.
struct TBounds {
    std::array<double, 3> low{std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::infinity()};
    std::array<double, 3> high{-std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    void Add(double x, double y, double z) {
        const std::array<double, 3> point{x, y, z};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], point[axis]);
            high[axis] = std::max(high[axis], point[axis]);
        }
    }
    std::array<double, 3> Center() const {
        return {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    }
    double Radius() const {
        const double radius = std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) / 2;
        return radius > 0 ? radius : 1.0;
    }
};

/// The export's profiles, each visited with its index and its distance below the top edge:
/// from 0 by the step while within the matrix height, walked as the export walks them so that
/// y carries the same rounding; in the true geometry, at exact multiples of the step.
template <typename TVisit>
std::int64_t WalkProfiles(const TViewSettings& settings, TVisit&& visit) {
    if (settings.gridProfiles) {
        const TGridProfiles& profiles = *settings.gridProfiles;
        const std::int64_t top = profiles.Y(0);
        for (std::int64_t k = 0; k < profiles.Count(); ++k)
            visit(k, CoordinateValue(top - profiles.Y(k)));
        return profiles.Count();
    }
    // y is a double: it stays within the bound exactly while it stays within the largest
    // double not above it, which compares far faster over millions of profiles.
    const double last = settings.matrixHeight.LargestDoubleNotAbove();
    std::int64_t index = 0;
    for (double y = 0.0; y <= last; y += settings.lineStep)
        visit(index++, y);
    return index;
}

/// Where a profile lies across the relief, and the pixel row it follows (none: beyond any).
struct TProfilePlace {
    double y = 0;
    std::optional<std::int64_t> row;
};

/// The place of profile `index`, `below` the top edge, over a picture `pictureHeight` high.
TProfilePlace PlaceProfile(int pictureHeight, const TViewSettings& settings, std::int64_t index,
                           double below) {
    if (settings.gridProfiles) {
        return {CoordinateValue(settings.gridProfiles->Y(index)),
                settings.gridProfiles->Row(index)};
    }
    return {pictureHeight - below,
            RoundHalfEven(static_cast<TExtended>(below) / settings.scale.ToExtended())};
}

/// Draws one profile along its pixel row, from node to node of the surface as the export's
/// staircase climbs and falls, out to the white column beyond the picture (in the true
/// geometry, to the picture's edge). Drawn on the surface's own edges rather than as the
/// staircase, it hides behind what stands in front of it and never shows through.
void DrawProfile(TCanvas& canvas, const TCamera& camera, const TReliefGrid& grid,
                 const TNodes& nodes, const TDrawnHeights& heights, const TProfilePlace& place,
                 float bias) {
    const bool inside = place.row && *place.row >= 0 && *place.row < grid.PictureHeight();
    TScreenPoint previous;
    for (const int column : nodes.columns) {
        const int block = nodes.blockX[static_cast<std::size_t>(column)];
        const int sum = inside && block < grid.Columns()
                            ? grid.RowSum(static_cast<int>(*place.row), block)
                            : kWhiteSum;
        const TScreenPoint point =
            camera.Project(nodes.x[static_cast<std::size_t>(column)], place.y, heights[sum]);
        if (column > 0)
            canvas.Segment(previous, point, kProfileInk, bias);
        previous = point;
    }
}

/// Walls from the surface's edge down to `bottom`, and the bottom: the solid a mesh with a base
/// closes. Each wall is lit by how far it faces the light.
void DrawBase(TCanvas& canvas, const TCamera& camera, const TNodes& nodes,
              const std::vector<float>& z, double bottom, double lightX, double lightY) {
    struct TEdgePoint {
        double x, y, z;
    };
    const std::size_t columns = nodes.columns.size();
    const std::size_t rows = nodes.rows.size();
    auto at = [&](std::size_t i, std::size_t j) {
        return TEdgePoint{nodes.x[static_cast<std::size_t>(nodes.columns[i])],
                          nodes.y[static_cast<std::size_t>(nodes.rows[j])], z[nodes.Index(i, j)]};
    };
    // Round the surface's edge: down the first column, along the last row, up the last column,
    // back along the first row.
    std::vector<TEdgePoint> edge;
    for (std::size_t j = 0; j < rows; ++j)
        edge.push_back(at(0, j));
    for (std::size_t i = 1; i < columns; ++i)
        edge.push_back(at(i, rows - 1));
    for (std::size_t j = rows - 1; j-- > 0;)
        edge.push_back(at(columns - 1, j));
    for (std::size_t i = columns - 1; i-- > 1;)
        edge.push_back(at(i, 0));
    const TEdgePoint& first = edge.front();
    const TEdgePoint& opposite = edge[rows - 1 + columns - 1];
    const double middleX = (first.x + opposite.x) / 2;
    const double middleY = (first.y + opposite.y) / 2;
    auto project = [&](double x, double y, double height, float shade) {
        TScreenPoint point = camera.Project(x, y, height);
        point.shade = shade;
        return point;
    };
    for (std::size_t k = 0; k < edge.size(); ++k) {
        const TEdgePoint& from = edge[k];
        const TEdgePoint& to = edge[(k + 1) % edge.size()];
        double normalX = to.y - from.y;
        double normalY = from.x - to.x;
        const double length = std::hypot(normalX, normalY);
        if (!(length > 0))
            continue;
        // Outwards, whichever way a negative scale turned the edge.
        if (normalX * ((from.x + to.x) / 2 - middleX) + normalY * ((from.y + to.y) / 2 - middleY) <
            0) {
            normalX = -normalX;
            normalY = -normalY;
        }
        const auto shade = static_cast<float>(
            0.3 + 0.7 * std::max(0.0, (normalX * lightX + normalY * lightY) / length));
        const TScreenPoint topFrom = project(from.x, from.y, from.z, shade);
        const TScreenPoint topTo = project(to.x, to.y, to.z, shade);
        const TScreenPoint lowFrom = project(from.x, from.y, bottom, shade);
        const TScreenPoint lowTo = project(to.x, to.y, bottom, shade);
        canvas.Triangle(topFrom, lowFrom, lowTo, kMaterial, 0);
        canvas.Triangle(topFrom, lowTo, topTo, kMaterial, 0);
    }
    const TScreenPoint corners[] = {
        project(first.x, first.y, bottom, 0.3f), project(opposite.x, first.y, bottom, 0.3f),
        project(opposite.x, opposite.y, bottom, 0.3f), project(first.x, opposite.y, bottom, 0.3f)};
    canvas.Triangle(corners[0], corners[1], corners[2], kMaterial, 0);
    canvas.Triangle(corners[0], corners[2], corners[3], kMaterial, 0);
}

}  // namespace

TDrawnHeights::TDrawnHeights(const TViewSettings& settings, bool flat) {
    const THeightTable heights(flat ? TFixed4{} : settings.maxDepth, settings.reliefSign);
    for (int sum = 0; sum <= kWhiteSum; ++sum)
        z_[static_cast<std::size_t>(sum)] = heights[sum] * settings.exaggeration;
    // The mesh's bottom lies its base below the lowest level any colour gives.
    if (settings.mesh && settings.mesh->base) {
        bottom_ = (std::min(heights[0], heights[kWhiteSum]) - settings.mesh->base->ToDouble()) *
                  settings.exaggeration;
    }
}

std::vector<TProfileRowRun> ProfileRowRuns(int pictureHeight, const TViewSettings& settings) {
    std::vector<TProfileRowRun> runs;
    WalkProfiles(settings, [&](std::int64_t index, double below) {
        const std::optional<std::int64_t> row =
            PlaceProfile(pictureHeight, settings, index, below).row;
        const std::int64_t followed = row && *row >= 0 && *row < pictureHeight ? *row : -1;
        if (runs.empty() || runs.back().row != followed)
            runs.push_back({index, followed});
    });
    return runs;
}

int LightestReached(const TReliefGrid& grid, const TViewSettings& settings) {
    return settings.pictureGrid ? grid.LightestSum() : kWhiteSum;
}

TReliefFrame RenderRelief(const TReliefGrid& grid, const TViewSettings& settings,
                          const TViewAngles& angles, int width, int height,
                          TRenderBuffers* buffers) {
    TReliefFrame frame;
    if (width < 1 || height < 1)
        return frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                        Pack(kBackground, 1));
    if (grid.Columns() == 0 || !grid.Complete())
        return frame;

    const bool lines = settings.mode == TExportMode::emLineProfiles;
    const bool flat = settings.mode == TExportMode::emThresholdPoints;
    const TDrawnHeights heights(settings, flat);
    TNodes nodes(grid, settings);
    const int lightest = LightestReached(grid, settings);
    const double lowZ = std::min(heights[grid.DarkestSum()], heights[lightest]);
    const double highZ = std::max(heights[grid.DarkestSum()], heights[lightest]);

    TBounds bounds;
    bounds.Add(nodes.x.front(), nodes.y.front(), heights.Bottom().value_or(lowZ));
    bounds.Add(nodes.x.back(), nodes.y.back(), highZ);
    std::int64_t profiles = 0;
    double lastProfileY = 0;
    if (lines) {
        profiles = WalkProfiles(settings, [&](std::int64_t, double y) { lastProfileY = y; });
        if (profiles > 0) {
            bounds.Add(0,
                       PlaceProfile(grid.PictureHeight(), settings, profiles - 1, lastProfileY).y,
                       lowZ);
            bounds.Add(nodes.x.back(), PlaceProfile(grid.PictureHeight(), settings, 0, 0).y, highZ);
        }
    }
    const TCamera camera(angles, bounds.Center(), bounds.Radius(), width, height);

    // A block's sides on the screen: below a pixel or so, several blocks go into each cell
    // drawn, which looks the same and takes a fraction of the time.
    const TScreenPoint origin = camera.Project(nodes.x[0], nodes.y[0], 0);
    const TScreenPoint across = camera.Project(nodes.x[1], nodes.y[0], 0);
    const TScreenPoint down = camera.Project(nodes.x[0], nodes.y[1], 0);
    const double blockPixels = std::max(std::hypot(across.x - origin.x, across.y - origin.y),
                                        std::hypot(down.x - origin.x, down.y - origin.y));
    const int stride =
        blockPixels > 0 ? std::max(1, static_cast<int>(std::ceil(1.5 / blockPixels))) : 1;
    nodes.Thin(stride);
    const std::size_t columns = nodes.columns.size();
    const std::size_t rows = nodes.rows.size();

    TRenderBuffers ownBuffers;
    TRenderBuffers& work = buffers ? *buffers : ownBuffers;
    std::vector<float>& z = work.heights;
    z.resize(columns * rows);
    for (std::size_t j = 0; j < rows; ++j) {
        for (std::size_t i = 0; i < columns; ++i)
            z[nodes.Index(i, j)] =
                static_cast<float>(heights[NodeSum(grid, nodes, nodes.columns[i], nodes.rows[j])]);
    }

    // Light from the upper left of the picture and above, as on a relief map: slopes facing
    // its top and left edges are bright, those facing away dark.
    const double lightLength = std::sqrt(1 + 1 + 1.6 * 1.6);
    const double lightX = -1 / lightLength, lightY = 1 / lightLength, lightZ = 1.6 / lightLength;
    const double zRange = highZ - lowZ;
    work.screen.resize(z.size());
    std::vector<TScreenPoint>& screen = work.screen;
    for (std::size_t j = 0; j < rows; ++j) {
        const std::size_t up = j > 0 ? j - 1 : j, down = std::min(j + 1, rows - 1);
        const double y = nodes.y[static_cast<std::size_t>(nodes.rows[j])];
        for (std::size_t i = 0; i < columns; ++i) {
            const std::size_t left = i > 0 ? i - 1 : i, right = std::min(i + 1, columns - 1);
            const double slopeX = Slope(z[nodes.Index(left, j)], z[nodes.Index(right, j)],
                                        nodes.x[static_cast<std::size_t>(nodes.columns[left])],
                                        nodes.x[static_cast<std::size_t>(nodes.columns[right])]);
            const double slopeY = Slope(z[nodes.Index(i, up)], z[nodes.Index(i, down)],
                                        nodes.y[static_cast<std::size_t>(nodes.rows[up])],
                                        nodes.y[static_cast<std::size_t>(nodes.rows[down])]);
            const double length = std::sqrt(slopeX * slopeX + slopeY * slopeY + 1);
            const double light =
                std::max(0.0, (-slopeX * lightX - slopeY * lightY + lightZ) / length);
            const std::size_t at = nodes.Index(i, j);
            // Higher parts a little lighter, so raised and sunk read apart even from above.
            const double tint = zRange > 0 ? 0.78 + 0.22 * (z[at] - lowZ) / zRange : 1.0;
            TScreenPoint point =
                camera.Project(nodes.x[static_cast<std::size_t>(nodes.columns[i])], y, z[at]);
            point.shade = static_cast<float>((0.3 + 0.7 * light) * tint);
            screen[at] = point;
        }
    }
    TCanvas canvas(frame, work.depth);
    const TColor surface = flat ? kPaper : kMaterial;
    // Seen from above, a cell facing away always lies behind one facing the viewer: only the
    // winding of a flat cell needs drawing (edge-on, both).
    const float facing =
        (across.x - origin.x) * (down.y - origin.y) - (across.y - origin.y) * (down.x - origin.x);
    const float windingOfUp = std::fabs(facing) > 1e-6f ? facing : 0.0f;
    for (std::size_t j = 0; j + 1 < rows; ++j) {
        for (std::size_t i = 0; i + 1 < columns; ++i) {
            const TScreenPoint& topLeft = screen[nodes.Index(i, j)];
            const TScreenPoint& topRight = screen[nodes.Index(i + 1, j)];
            const TScreenPoint& bottomLeft = screen[nodes.Index(i, j + 1)];
            const TScreenPoint& bottomRight = screen[nodes.Index(i + 1, j + 1)];
            canvas.Triangle(topLeft, topRight, bottomRight, surface, windingOfUp);
            canvas.Triangle(topLeft, bottomRight, bottomLeft, surface, windingOfUp);
        }
    }
    if (heights.Bottom())
        DrawBase(canvas, camera, nodes, z, *heights.Bottom(), lightX, lightY);

    const auto bias = static_cast<float>(0.006 * bounds.Radius());
    if (lines) {
        frame.profiles = profiles;
        frame.lastProfile = lastProfileY;
        const TScreenPoint first = camera.Project(0, grid.PictureHeight(), 0);
        const TScreenPoint second = camera.Project(0, grid.PictureHeight() - settings.lineStep, 0);
        const double spacing = std::hypot(second.x - first.x, second.y - first.y);
        if (spacing < kMinProfileSpacing) {
            frame.profileEvery =
                spacing > 0 ? static_cast<std::int64_t>(std::ceil(kMinProfileSpacing / spacing))
                            : std::max<std::int64_t>(profiles, 1);
        }
        WalkProfiles(settings, [&](std::int64_t index, double y) {
            if (index % frame.profileEvery == 0) {
                DrawProfile(canvas, camera, grid, nodes, heights,
                            PlaceProfile(grid.PictureHeight(), settings, index, y), bias);
            }
        });
    }
    if (flat) {
        const double spacing = std::min(std::hypot(across.x - origin.x, across.y - origin.y),
                                        std::hypot(down.x - origin.x, down.y - origin.y));
        const int size = std::clamp(static_cast<int>(std::lround(spacing * 0.6)), 1, 6);
        for (std::size_t j = 0; j < nodes.y.size(); ++j) {
            for (std::size_t i = 0; i < nodes.x.size(); ++i) {
                const int blockColumn = nodes.blockX[i];
                const int blockRow = nodes.blockY[j];
                const bool inside = blockColumn < grid.Columns() && blockRow < grid.Rows();
                const int darkest = inside ? grid.MinSum(blockColumn, blockRow) : kWhiteSum;
                if (settings.threshold > darkest)
                    canvas.Dot(camera.Project(nodes.x[i], nodes.y[j], 0), size, kPointInk, bias);
            }
        }
    }
    return frame;
}

}  // namespace relief
