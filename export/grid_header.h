#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relief {

/// The least and greatest coordinates of a drawing's entities: X and Y in ten-thousandths,
/// Z as written.
struct TDrawingBox {
    bool empty = true;
    std::int64_t minX = 0;
    std::int64_t maxX = 0;
    std::int64_t minY = 0;
    std::int64_t maxY = 0;
    double minZ = 0;
    double maxZ = 0;

    /// Widens the box to hold the point.
    void Add(std::int64_t x, std::int64_t y, double z);
    /// Widens the box to hold X from x1 to x2 at (y, z).
    void AddRun(std::int64_t x1, std::int64_t x2, std::int64_t y, double z) {
        Add(x1, y, z);
        Add(x2, y, z);
    }
};

/// The header variables of a drawing of the true geometry, as the template's lines: its
/// extents ($EXTMIN, $EXTMAX; for a drawing without entities the 1E20 and -1E20 that readers
/// take for none) and its units, millimetres ($INSUNITS 4, $MEASUREMENT 1 for metric).
std::string GridHeaderVariables(const TDrawingBox& box);

/// Passes the template's lines on, putting the drawing's header variables at the start of its
/// HEADER section, or in a HEADER section of their own before its first other section, and
/// leaving out the template's own values of those variables (a reader could take either).
/// A DXF file is pairs of lines, a group code then its value, and only pairs are looked at;
/// what is held back to read a pair is never more than a few short lines.
class TTemplateHeader {
  public:
    using TEmit = std::function<void(std::string_view)>;

    TTemplateHeader(std::string variables, TEmit emit);
    /// Part of the template's current line, without its line break.
    void Text(std::string_view piece);
    /// The end of the current line.
    void LineEnd();
    /// The template's end: whatever is held back goes out.
    void Finish();
    /// Whether the variables have gone out: a template without sections has no place for them.
    bool VariablesPlaced() const { return placed_; }

  private:
    enum class TState { stBeforeSections, stSectionOpened, stInHeader, stDropping, stDone };
    enum class TAction { aEmit, aDrop, aHold };
    // A longer line is no keyword: it goes on (or is left out) as it comes.
    static constexpr std::size_t kKeywordLength = 32;

    /// What to do with the pair of `code` and `value` (nothing: a long line, no keyword).
    TAction Decide(std::optional<long> code, std::optional<std::string_view> value);
    /// Decides the pair of the held code line and the current value line, once the value
    /// line has ended (`complete`) or proved long.
    void Settle(bool complete);
    /// Decides the pair of a code line that proved long.
    void SettleLongCode();
    void NextLine();
    void EmitLine(std::string_view line);
    void EmitHeld();
    void EmitSection();

    std::string variables_;
    TEmit emit_;
    TState state_ = TState::stBeforeSections;
    bool placed_ = false;
    bool codeLine_ = true;                // lines alternate: a group code, then its value
    std::string line_;                    // the current line, while it may be a keyword
    std::optional<TAction> lineAction_;   // decided for the current line: it streams
    std::optional<TAction> valueAction_;  // decided for the value line still to come
    std::optional<std::string> code_;     // the current pair's code line, held back
    std::vector<std::string> held_;       // "  0" and "SECTION", held until the name shows
};

}  // namespace relief
