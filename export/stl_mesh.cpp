#include "stl_mesh.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <vector>

#include "dxf_writer.h"
#include "errors.h"
#include "export_files.h"
#include "line_profiles.h"
#include "picture_grid.h"
#include "scan_heights.h"
#include "stl_writer.h"

namespace relief {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

/// The cells along a side of `pixels` pixels when every step-th corner is kept.
std::int64_t KeptCells(std::int64_t pixels, std::int64_t step) {
    return pixels / step + (pixels % step != 0 ? 1 : 0);
}

/// The corners kept along a side: 0, step, 2 step... and the side's last corner, `pixels`.
std::vector<std::int64_t> KeptCorners(std::int64_t pixels, std::int64_t step) {
    std::vector<std::int64_t> kept;
    for (std::int64_t i = 0; i < pixels; i += std::min(step, pixels - i))
        kept.push_back(i);
    kept.push_back(pixels);
    return kept;
}

/// Single precision can merge corners that double precision keeps apart (a tiny scale on a
/// tall picture): the triangles between them would have no area.
bool StrictlyMonotone(const std::vector<float>& values) {
    for (std::size_t i = 2; i < values.size(); ++i) {
        if ((values[i] > values[i - 1]) != (values[1] > values[0]))
            return false;
    }
    return values.size() < 2 || values[1] != values[0];
}

/// The corners of the kept grid of a width x height picture: their X and Y, the pixel each
/// carries, and the Z of every colour sum.
class TMeshGrid {
  public:
    TMeshGrid(const TReliefPlan& plan, const TMeshOptions& options) {
        plan.RaiseForMesh();
        const auto width = static_cast<int>(plan.pictureWidth);
        const auto height = static_cast<int>(plan.pictureHeight);
        const std::vector<std::int64_t> columns = KeptCorners(width, options.step);
        const std::vector<std::int64_t> rows = KeptCorners(height, options.step);
        const TFixed4 scale = plan.profileScale.Get();
        const THeightTable heights(plan.maxDepth.Get(), plan.reliefSign);
        lowest_ = heights[0];
        for (int sum = 0; sum <= kWhiteSum; ++sum) {
            z_[static_cast<std::size_t>(sum)] = static_cast<float>(heights[sum]);
            lowest_ = std::min(lowest_, heights[sum]);
        }
        if (plan.trueGeometry) {
            // The corners the points of the true geometry stand at, carrying the same pixels.
            const TPictureGrid& grid = plan.pictureGrid.Get();
            for (std::int64_t column : columns) {
                x_.push_back(static_cast<float>(CoordinateValue(grid.X(column))));
                pixelColumns_.push_back(grid.CornerColumn(column));
            }
            for (std::int64_t row : rows) {
                y_.push_back(static_cast<float>(CoordinateValue(grid.Y(row))));
                pixelRows_.push_back(grid.CornerRow(row));
            }
        } else {
            for (std::int64_t column : columns) {
                x_.push_back(
                    static_cast<float>(ScaledCoordinate(scale, static_cast<double>(column))));
            }
            for (std::int64_t row : rows) {
                y_.push_back(
                    static_cast<float>(height - ScaledCoordinate(scale, static_cast<double>(row))));
            }
            pixelColumns_ = columns;
            pixelRows_ = rows;
        }
        if (!StrictlyMonotone(x_) || !StrictlyMonotone(y_)) {
            throw TConversionError("The scale '" + QuotedText(plan.texts.scale) +
                                       "' puts the pixel corners closer together than the single "
                                       "precision of an STL file can tell apart",
                                   {TSettingField::sfScale, TConversionProblem::cpMeshTooFine,
                                    QuotedText(plan.texts.scale)});
        }
    }

    std::size_t Cells(bool across) const { return (across ? x_ : y_).size() - 1; }
    /// The lowest height any colour gives.
    double Lowest() const { return lowest_; }

    /// The surface's corner at kept column i and kept row j.
    TMeshVertex Corner(const TPicture8& picture, std::size_t i, std::size_t j) const {
        const TRgb color = PixelColor(picture, pixelColumns_[i], pixelRows_[j]);
        return {x_[i], y_[j], z_[static_cast<std::size_t>(ColorSum(color))]};
    }
    /// The Z of every kept column of kept row j.
    void RowHeights(const TPicture8& picture, std::size_t j, std::vector<float>& heights) const {
        const std::int64_t row = pixelRows_[j];
        const TRgb* pixels =
            row >= 0 && row < picture.Height() ? picture.Row(static_cast<int>(row)) : nullptr;
        const std::int64_t width = picture.Width();
        heights.resize(pixelColumns_.size());
        for (std::size_t i = 0; i < pixelColumns_.size(); ++i) {
            const std::int64_t column = pixelColumns_[i];
            const int sum =
                pixels && column >= 0 && column < width ? ColorSum(pixels[column]) : kWhiteSum;
            heights[i] = z_[static_cast<std::size_t>(sum)];
        }
    }
    float X(std::size_t i) const { return x_[i]; }
    std::span<const float> Xs() const { return x_; }
    float Y(std::size_t j) const { return y_[j]; }

  private:
    std::vector<std::int64_t> pixelColumns_;  // the pixel each kept corner carries
    std::vector<std::int64_t> pixelRows_;
    std::vector<float> x_;
    std::vector<float> y_;
    std::array<float, kWhiteSum + 1> z_{};
    double lowest_ = 0;
};

/// The unit normal of the cross product (nx, ny, nz), into `normal`. Dividing by the length,
/// rather than multiplying by its inverse, keeps a flat cell's normal exactly up or down (the
/// root of a square is exact, and so is a number over itself) without a branch.
inline void PutUnit(float nx, float ny, float nz, float* normal) {
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    normal[0] = nx / length;
    normal[1] = ny / length;
    normal[2] = nz / length;
}

/// The unit normals of one row of cells, two triangles a cell, worked out for the whole row
/// in one loop the compiler can run several cells at a time. A cell's corners differ only in
/// X or only in Y along its sides, so each cross product has two terms fewer than in general;
/// cells are never empty (the grid is strictly monotone), so neither is any normal.
class TRowNormals {
  public:
    /// Normals of the cells between the corners' heights `upper` and `lower`, `dy` apart.
    void Compute(std::span<const float> xs, const std::vector<float>& upper,
                 const std::vector<float>& lower, float dy) {
        const std::size_t cells = xs.size() - 1;
        normals_.resize(6 * cells);
        const float* x = xs.data();
        const float* up = upper.data();
        const float* low = lower.data();
        float* out = normals_.data();
        for (std::size_t i = 0; i < cells; ++i) {
            const float dx = x[i + 1] - x[i];
            const float nz = -(dx * dy);
            PutUnit(dy * (low[i + 1] - low[i]), dx * (low[i] - up[i]), nz, out + 6 * i);
            PutUnit(dy * (up[i + 1] - up[i]), dx * (low[i + 1] - up[i + 1]), nz, out + 6 * i + 3);
        }
    }
    /// The normal of the cell's triangle below its diagonal (left) or above it (right).
    TMeshVertex Left(std::size_t i) const { return At(6 * i); }
    TMeshVertex Right(std::size_t i) const { return At(6 * i + 3); }

  private:
    TMeshVertex At(std::size_t k) const { return {normals_[k], normals_[k + 1], normals_[k + 2]}; }

    std::vector<float> normals_;  // per cell: the left triangle's X, Y, Z, then the right's
};

/// The surface, two triangles a cell, each counter-clockwise seen from above.
void WriteSurface(TStlWriter& stl, const TMeshGrid& grid, const TPicture8& picture,
                  TExportProgress* progress) {
    const std::size_t across = grid.Cells(true);
    const std::size_t down = grid.Cells(false);
    std::vector<float> upper;
    std::vector<float> lower;
    TRowNormals normals;
    grid.RowHeights(picture, 0, upper);
    for (std::size_t j = 0; j < down; ++j) {
        grid.RowHeights(picture, j + 1, lower);
        const float y0 = grid.Y(j);
        const float y1 = grid.Y(j + 1);
        normals.Compute(grid.Xs(), upper, lower, y1 - y0);
        // As many cells at a time as the writer's block holds.
        for (std::size_t i = 0; i < across;) {
            auto [at, room] = stl.Room(2 * (across - i), 2);
            const std::size_t end = i + room / 2;
            for (; i < end; ++i) {
                const float x0 = grid.X(i);
                const float x1 = grid.X(i + 1);
                // Y falls as the row grows, so left column, next row, next column turns
                // counter-clockwise; a negative scale turns both axes, which keeps that.
                const TMeshVertex topLeft{x0, y0, upper[i]};
                const TMeshVertex bottomRight{x1, y1, lower[i + 1]};
                at = PutTriangle(at, normals.Left(i), topLeft, {x0, y1, lower[i]}, bottomRight);
                at =
                    PutTriangle(at, normals.Right(i), topLeft, bottomRight, {x1, y0, upper[i + 1]});
            }
            stl.Added(room / 2 * 2);
        }
        std::swap(upper, lower);
        if (progress)
            progress->Advance(static_cast<double>(j + 1) / static_cast<double>(down),
                              stl.BytesWritten());
    }
}

/// Walls from the surface's edge down to `bottom`, and the flat bottom: with the surface, a
/// closed solid whose every edge two triangles share.
void WriteBase(TStlWriter& stl, const TMeshGrid& grid, const TPicture8& picture, float bottom) {
    const std::size_t n = grid.Cells(true);
    const std::size_t m = grid.Cells(false);
    // The surface's edge, counter-clockwise seen from above: down the first column, along the
    // last row, up the last column, back along the first row.
    std::vector<TMeshVertex> edge;
    for (std::size_t j = 0; j <= m; ++j)
        edge.push_back(grid.Corner(picture, 0, j));
    for (std::size_t i = 1; i <= n; ++i)
        edge.push_back(grid.Corner(picture, i, m));
    for (std::size_t j = m; j-- > 0;)
        edge.push_back(grid.Corner(picture, n, j));
    for (std::size_t i = n; i-- > 1;)
        edge.push_back(grid.Corner(picture, i, 0));
    auto below = [bottom](const TMeshVertex& top) { return TMeshVertex{top.x, top.y, bottom}; };
    for (std::size_t k = 0; k < edge.size(); ++k) {
        const TMeshVertex& from = edge[k];
        const TMeshVertex& to = edge[(k + 1) % edge.size()];
        stl.Triangle(from, below(from), below(to));
        stl.Triangle(from, below(to), to);
    }

    // The bottom's corners are the walls' lower ends. Its rectangle is cut into full-height
    // strips between kept columns; the first and last strips also hold the corners along the
    // sides, so they are fans from a corner off that side: no triangle can lose its area.
    auto facingDown = [&stl](const TMeshVertex& a, const TMeshVertex& b, const TMeshVertex& c) {
        const double turn = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                            (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
        if (turn > 0)
            stl.Triangle(a, c, b);
        else
            stl.Triangle(a, b, c);
    };
    auto first = [&](std::size_t i) { return TMeshVertex{grid.X(i), grid.Y(0), bottom}; };
    auto last = [&](std::size_t i) { return TMeshVertex{grid.X(i), grid.Y(m), bottom}; };
    auto fan = [&](const TMeshVertex& hub, std::size_t column, bool downwards) {
        TMeshVertex previous = downwards ? first(column) : last(column);
        for (std::size_t k = 1; k <= m; ++k) {
            const std::size_t j = downwards ? k : m - k;
            const TMeshVertex next{grid.X(column), grid.Y(j), bottom};
            facingDown(hub, previous, next);
            previous = next;
        }
    };
    fan(first(1), 0, true);
    if (n >= 2) {
        facingDown(first(1), last(0), last(1));
        for (std::size_t i = 1; i + 1 < n; ++i) {
            facingDown(first(i), last(i), last(i + 1));
            facingDown(first(i), last(i + 1), first(i + 1));
        }
        facingDown(last(n - 1), first(n), first(n - 1));
    }
    fan(last(n - 1), n, false);
}

/// The triangles and bottom of the grid's mesh, after the checks of both; throws as
/// RunMeshExport does.
TMeshPlan CheckedPlan(const TMeshGrid& grid, const TMeshOptions& options, int width, int height) {
    TMeshPlan plan;
    plan.triangles = MeshTriangleCount(width, height, options);
    if (plan.triangles > kMaxMeshTriangles) {
        throw TConversionError(
            "The mesh of a " + std::to_string(width) + " x " + std::to_string(height) +
                " picture at step " + std::to_string(options.step) + " has " +
                std::to_string(plan.triangles) + " triangles, more than the " +
                std::to_string(kMaxMeshTriangles) + " an STL file can count: take a larger step",
            {TSettingField::sfMeshStep, TConversionProblem::cpMeshTooLarge,
             std::to_string(options.step)});
    }
    if (options.base) {
        const float bottom = static_cast<float>(grid.Lowest() - options.base->ToDouble());
        if (!(bottom < static_cast<float>(grid.Lowest()))) {
            const std::string base = FormatGeneral(options.base->ToDouble(), ".");
            throw TConversionError(
                "The mesh base '" + base +
                    "' is too thin to tell from the relief in the single "
                    "precision of an STL file",
                {TSettingField::sfMeshBase, TConversionProblem::cpMeshBaseTooThin, base});
        }
        plan.bottom = bottom;
    }
    return plan;
}

}  // namespace

std::int64_t ParseMeshStep(const std::string& text) {
    // A sign is taken as every other number's is.
    std::string_view digits = Trimmed(text);
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    std::int64_t step = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), step);
    if (error == std::errc::result_out_of_range) {
        throw TConversionError(
            "The mesh step '" + QuotedText(text) + "' is out of range",
            {TSettingField::sfMeshStep, TConversionProblem::cpOutOfRange, QuotedText(text)});
    }
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        step < 1) {
        throw TConversionError(
            "The mesh step '" + QuotedText(text) + "' is not a whole number of at least 1",
            {TSettingField::sfMeshStep, TConversionProblem::cpNotAWholeStep, QuotedText(text)});
    }
    return step;
}

std::optional<TFixed4> ParseMeshBase(const std::string& text, const std::string& separator) {
    if (Trimmed(text).empty())
        return std::nullopt;
    const TConversionError notAbove(
        "The mesh base '" + QuotedText(text) + "' is not a number above zero",
        {TSettingField::sfMeshBase, TConversionProblem::cpNotAboveZero, QuotedText(text)});
    TFixed4 base;
    try {
        base = ParseFixed4(text, separator);
    } catch (const TConversionError& error) {
        // Too large a number is said as such, not as one below zero.
        if (error.Fault().problem == TConversionProblem::cpOutOfRange)
            throw error.ForField(TSettingField::sfMeshBase);
        throw notAbove;
    }
    if (base.count <= 0)
        throw notAbove;
    return base;
}

std::uint64_t MeshTriangleCount(std::int64_t width, std::int64_t height,
                                const TMeshOptions& options) {
    const auto n = static_cast<std::uint64_t>(KeptCells(width, options.step));
    const auto m = static_cast<std::uint64_t>(KeptCells(height, options.step));
    if (n == 0 || m == 0)
        return 0;
    std::uint64_t triangles = 2 * n * m;
    if (options.base)
        triangles += 4 * (n + m) + 2 * (n + m) - 2;  // walls and bottom
    return triangles;
}

std::int64_t StlFileBytes(std::uint64_t triangles) {
    return static_cast<std::int64_t>(TStlWriter::kHeaderSize +
                                     TStlWriter::kTriangleSize * triangles);
}

TMeshPlan PlanMesh(const TReliefPlan& plan, const TMeshOptions& options) {
    return CheckedPlan(TMeshGrid(plan, options), options, static_cast<int>(plan.pictureWidth),
                       static_cast<int>(plan.pictureHeight));
}

TExportResult RunMeshExport(const TReliefPlan& plan, const TMeshOptions& options,
                            const TPicture8& picture, const std::string& outputPath,
                            TExportProgress* progress, TPendingDrawings* drawings) {
    // Everything is checked before the output is touched.
    const TOutputTarget target = ResolveOutput(outputPath);
    if (picture.IsEmpty()) {
        throw TFileError("Cannot write the mesh '" + outputPath + "': the picture has no pixels",
                         TFileRole::frOutput, outputPath, "в рисунке нет ни одного пикселя");
    }
    const TMeshGrid grid(plan, options);
    const TMeshPlan mesh = CheckedPlan(grid, options, picture.Width(), picture.Height());
    const std::uint64_t triangles = mesh.triangles;
    const std::int64_t bytes = StlFileBytes(triangles);
    TOutputFile output(target, bytes, drawings);
    if (progress)
        progress->Expect(bytes);
    TStlWriter stl(output, static_cast<std::uint32_t>(triangles));
    WriteSurface(stl, grid, picture, progress);
    if (mesh.bottom)
        WriteBase(stl, grid, picture, static_cast<float>(*mesh.bottom));
    stl.Finish();
    output.Commit();
    return {stl.TrianglesWritten(), stl.BytesWritten()};
}

}  // namespace relief
