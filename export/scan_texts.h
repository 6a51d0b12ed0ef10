#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "dxf_writer.h"
#include "scan_heights.h"

namespace relief {

/// The X text of every column a scan visits, made once per export: an X depends on the
/// column alone.
class TColumnTexts {
  public:
    /// Texts for columns `first` to `last`; throws TConversionError when the scale does not
    /// convert.
    TColumnTexts(TDxfWriter& writer, std::int64_t first, std::int64_t last);
    const TRealText& operator[](std::int64_t column) const {
        return texts_[static_cast<std::size_t>(column - first_)];
    }
    std::int64_t First() const { return first_; }
    std::span<const TRealText> All() const { return texts_; }

  private:
    std::int64_t first_;
    std::vector<TRealText> texts_;
};

/// The Z text of every colour sum, made once per export: a height depends on the sum alone.
class THeightTexts {
  public:
    explicit THeightTexts(const THeightTable& heights);
    /// The same text for every sum.
    explicit THeightTexts(const TRealText& text) { texts_.fill(text); }
    const TRealText& operator[](int colorSum) const {
        return texts_[static_cast<std::size_t>(colorSum)];
    }
    /// Every text, indexed by colour sum.
    std::span<const TRealText> All() const { return texts_; }

  private:
    std::array<TRealText, kWhiteSum + 1> texts_{};
};

}  // namespace relief
