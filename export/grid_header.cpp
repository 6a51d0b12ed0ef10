/*
 * Builds a drawing's extents and units as DXF header lines and splices them into a template that
 * arrives in pieces. Text and LineEnd collect a line until it can be judged, and Settle passes
 * each code and value to Decide, which alone changes state_. A pair then goes out, is dropped or,
 * for 0/SECTION, waits in held_ until the next pair names the section. Pieces must come in
 * template order, with Finish last, or held lines are lost.
 */
#include "grid_header.h"

#include <algorithm>

#include "dxf_lines.h"
#include "picture_grid.h"
#include "shortest_number.h"

namespace relief {
namespace {

// The variables the drawing sets; the template's own values of them are left out.
constexpr std::string_view kOwnVariables[] = {"$EXTMIN", "$EXTMAX", "$INSUNITS", "$MEASUREMENT"};

std::string Point(std::string_view name, const std::string& x, const std::string& y,
                  const std::string& z) {
    return "  9\r\n" + std::string(name) + "\r\n 10\r\n" + x + "\r\n 20\r\n" + y + "\r\n 30\r\n" +
           z + "\r\n";
}

}  // namespace

// The first point sets both ends of every range, since the zero defaults would otherwise count as
// a point: a first X of 50000 gives minX = maxX = 50000, and a following 20000 then moves minX
// alone.
void TDrawingBox::Add(std::int64_t x, std::int64_t y, double z) {
    if (empty) {
        empty = false;
        minX = maxX = x;
        minY = maxY = y;
        minZ = maxZ = z;
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    minZ = std::min(minZ, z);
    maxZ = std::max(maxZ, z);
}

std::string GridHeaderVariables(const TDrawingBox& box) {
    std::string text;
    if (box.empty) {
        const std::string none = FormatShortest(1e20);
        const std::string minusNone = FormatShortest(-1e20);
        text =
            Point("$EXTMIN", none, none, none) + Point("$EXTMAX", minusNone, minusNone, minusNone);
    } else {
        text = Point("$EXTMIN", CoordinateText(box.minX), CoordinateText(box.minY),
                     FormatShortest(box.minZ)) +
               Point("$EXTMAX", CoordinateText(box.maxX), CoordinateText(box.maxY),
                     FormatShortest(box.maxZ));
    }
    return text + "  9\r\n$INSUNITS\r\n 70\r\n     4\r\n  9\r\n$MEASUREMENT\r\n 70\r\n     1\r\n";
}

TTemplateHeader::TTemplateHeader(std::string variables, TEmit emit)
    : variables_(std::move(variables)), emit_(std::move(emit)) {}

void TTemplateHeader::Text(std::string_view piece) {
    if (lineAction_) {
        if (*lineAction_ == TAction::aEmit)
            emit_(piece);
        return;
    }
    line_ += piece;
    // Up to 32 bytes the line may still be a keyword and stays in line_. The piece that takes it
    // past 32 settles it, and later pieces follow lineAction_ above.
    if (line_.size() <= kKeywordLength)
        return;
    if (codeLine_)
        SettleLongCode();
    else
        Settle(false);
}

void TTemplateHeader::LineEnd() {
    if (lineAction_) {
        if (*lineAction_ == TAction::aEmit)
            emit_("\r\n");
    } else if (codeLine_) {
        code_ = line_;
    } else {
        Settle(true);
    }
    NextLine();
}

void TTemplateHeader::Finish() {
    // The held section lines precede the code line in the template, so they go out first.
    EmitHeld();
    if (code_)
        EmitLine(*code_);
    code_.reset();
}

void TTemplateHeader::NextLine() {
    codeLine_ = !codeLine_;
    line_.clear();
    lineAction_.reset();
    // A code line that proved long has already decided its pair, so its value line starts with
    // that action. A new code line starts undecided.
    if (!codeLine_)
        lineAction_ = valueAction_;
    valueAction_.reset();
}

TTemplateHeader::TAction TTemplateHeader::Decide(std::optional<long> code,
                                                 std::optional<std::string_view> value) {
    auto is = [&](int wanted, std::string_view keyword) {
        return code == wanted && value && DxfTrimmed(*value) == keyword;
    };
    switch (state_) {
        case TState::stBeforeSections:
            if (!is(0, "SECTION"))
                return TAction::aEmit;
            state_ = TState::stSectionOpened;
            return TAction::aHold;
        case TState::stSectionOpened:
            state_ = is(2, "HEADER") ? TState::stInHeader : TState::stDone;
            return TAction::aEmit;
        case TState::stInHeader:
        case TState::stDropping:
            // A variable can span several pairs: after 9/$EXTMIN its 10, 20 and 30 pairs are
            // dropped too, until the next 9 or 0.
            if (code == 9) {
                const bool own =
                    value && std::find(std::begin(kOwnVariables), std::end(kOwnVariables),
                                       DxfTrimmed(*value)) != std::end(kOwnVariables);
                state_ = own ? TState::stDropping : TState::stInHeader;
                return own ? TAction::aDrop : TAction::aEmit;
            }
            if (code == 0) {
                state_ = TState::stDone;
                return TAction::aEmit;
            }
            return state_ == TState::stDropping ? TAction::aDrop : TAction::aEmit;
        case TState::stDone:
            break;
    }
    return TAction::aEmit;
}

void TTemplateHeader::Settle(bool complete) {
    // Decide moves state_, so the earlier state is kept to tell which step this pair made: leaving
    // stSectionOpened is the moment to place the variables, after the pair in a HEADER section or
    // in a new section before it.
    const TState before = state_;
    const TAction action = Decide(DxfGroupCode(code_.value_or("")),
                                  complete ? std::optional<std::string_view>(line_) : std::nullopt);
    if (action == TAction::aHold) {
        // 0/SECTION can't go out yet, because a new HEADER section may have to come before it.
        held_ = {code_.value_or(""), line_};
    } else {
        // A section before the header: the drawing's header goes in front of it.
        if (before == TState::stSectionOpened && state_ == TState::stDone)
            EmitSection();
        if (action == TAction::aEmit) {
            EmitHeld();
            if (code_)
                EmitLine(*code_);
            if (complete)
                EmitLine(line_);
            else
                emit_(line_);
        }
        if (!complete)
            lineAction_ = action;
        if (before == TState::stSectionOpened && state_ == TState::stInHeader) {
            emit_(variables_);
            placed_ = true;
        }
    }
    code_.reset();
}

// Without a code or value no keyword can match, so the line is dropped only in stDropping. An
// opened section moves to stDone, which is why the HEADER section goes out here, ahead of the held
// lines.
void TTemplateHeader::SettleLongCode() {
    const TState before = state_;
    const TAction action = Decide(std::nullopt, std::nullopt);
    if (before == TState::stSectionOpened)
        EmitSection();
    if (action == TAction::aEmit) {
        EmitHeld();
        emit_(line_);
    }
    lineAction_ = action;
    valueAction_ = action;
}

void TTemplateHeader::EmitLine(std::string_view line) {
    emit_(line);
    emit_("\r\n");
}

void TTemplateHeader::EmitHeld() {
    for (const std::string& line : held_)
        EmitLine(line);
    held_.clear();
}

void TTemplateHeader::EmitSection() {
    emit_("  0\r\nSECTION\r\n  2\r\nHEADER\r\n");
    emit_(variables_);
    emit_("  0\r\nENDSEC\r\n");
    placed_ = true;
}

}  // namespace relief
