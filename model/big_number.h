/*
 * Does exact arithmetic on unsigned integers that outgrow 64 bits, holding them as a vector of
 * 32-bit limbs, lowest first. Zero is the empty vector, and the top limb is otherwise not zero;
 * Compare, BitLength and IsZero depend on this, so operations that can clear high limbs end with
 * Trim. Products, sums and remainders pass through 64-bit intermediates to keep the carry.
 * TakeQuotient is built from ShiftLeft, Compare and Subtract, and Decimal from repeated
 * DivideSmall. Bit positions and shift counts must not be negative.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace relief {

/// An unsigned integer of any size, little-endian 32-bit limbs, no high zero limbs: exact
/// arithmetic for conversions between binary and decimal reals.
class TBigNumber {
  public:
    TBigNumber() = default;
    explicit TBigNumber(std::uint64_t value) {
        for (; value != 0; value >>= 32)
            limbs_.push_back(static_cast<std::uint32_t>(value));
    }

    // Works from the left, "305" going through 3, 30 and 305. The characters are not checked, so
    // they must be '0' to '9'; an empty text gives zero.
    static TBigNumber FromDecimal(std::string_view digits) {
        TBigNumber number;
        for (const char digit : digits) {
            number.MultiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
        }
        return number;
    }

    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            // Cannot overflow: the largest case, (2^32 - 1)^2 + (2^32 - 1), is 2^64 - 2^32.
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        // This also gives zero its first limb, as the loop above has nothing to visit then.
        if (carry != 0)
            limbs_.push_back(static_cast<std::uint32_t>(carry));
        // Needed for a factor of zero, which leaves nothing but zero limbs.
        Trim();
    }

    void MultiplyByPower(std::uint32_t base, std::int64_t power) {
        // Powers small enough for one limb go in one pass.
        std::uint32_t chunk = 1;
        std::int64_t inChunk = 0;
        for (std::int64_t i = 0; i < power; ++i) {
            // For base 10 a chunk grows to 10^9, since 10^10 exceeds a limb. A power of 20 thus
            // takes three passes: 10^9, 10^9 and 10^2.
            if (std::uint64_t{chunk} * base > std::numeric_limits<std::uint32_t>::max()) {
                MultiplyAdd(chunk, 0);
                chunk = 1;
                inChunk = 0;
            }
            chunk *= base;
            ++inChunk;
        }
        if (inChunk > 0)
            MultiplyAdd(chunk, 0);
    }

    /// Divides by `divisor` (not zero); returns the remainder.
    std::uint32_t DivideSmall(std::uint32_t divisor) {
        std::uint64_t remainder = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            // The remainder is below the divisor, so the quotient of this step fits one limb.
            const std::uint64_t current = remainder << 32 | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(current / divisor);
            remainder = current % divisor;
        }
        Trim();
        return static_cast<std::uint32_t>(remainder);
    }

    void ShiftLeft(std::int64_t bits) {
        // Zero must stay empty: inserting low limbs would give it high zero limbs.
        if (limbs_.empty() || bits == 0)
            return;
        const std::size_t whole = static_cast<std::size_t>(bits / 32);
        const int part = static_cast<int>(bits % 32);
        limbs_.insert(limbs_.begin(), whole, 0);
        // Also keeps the loop below from shifting a limb by 32, which is undefined.
        if (part == 0)
            return;
        std::uint32_t carry = 0;
        for (std::size_t i = whole; i < limbs_.size(); ++i) {
            const std::uint32_t next = limbs_[i] >> (32 - part);
            limbs_[i] = limbs_[i] << part | carry;
            carry = next;
        }
        if (carry != 0)
            limbs_.push_back(carry);
    }

    /// Divides by 2^bits, dropping the remainder.
    void ShiftRight(std::int64_t bits) {
        const std::size_t whole = static_cast<std::size_t>(bits / 32);
        if (whole >= limbs_.size()) {
            limbs_.clear();
            return;
        }
        limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
        const int part = static_cast<int>(bits % 32);
        if (part != 0) {
            for (std::size_t i = 0; i < limbs_.size(); ++i) {
                // Going upwards, the next limb is read before it is itself shifted.
                const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
                limbs_[i] = limbs_[i] >> part | high << (32 - part);
            }
        }
        Trim();
    }

    std::int64_t BitLength() const {
        if (limbs_.empty())
            return 0;
        // 2^32 has two limbs, so 32 bits for the lower one and 1 for the top give 33.
        std::int64_t bits = static_cast<std::int64_t>(limbs_.size() - 1) * 32;
        for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1)
            ++bits;
        return bits;
    }

    bool Bit(std::int64_t index) const {
        const std::size_t limb = static_cast<std::size_t>(index / 32);
        return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1) != 0;
    }

    /// True when any bit below `index` is set.
    bool AnyBitBelow(std::int64_t index) const {
        const std::size_t whole = std::min(limbs_.size(), static_cast<std::size_t>(index / 32));
        for (std::size_t i = 0; i < whole; ++i) {
            if (limbs_[i] != 0)
                return true;
        }
        const int part = static_cast<int>(index % 32);
        // For index 35, the first limb is checked whole above, and the mask 7 picks the low three
        // bits of the second.
        return part != 0 && whole < limbs_.size() &&
               (limbs_[whole] & ((std::uint32_t{1} << part) - 1)) != 0;
    }

    /// The 64 bits from `index` upwards.
    std::uint64_t BitsFrom(std::int64_t index) const {
        std::uint64_t bits = 0;
        // Bits past the top read as zero, so a short number is padded at its high end.
        for (int i = 63; i >= 0; --i)
            bits = bits << 1 | (Bit(index + i) ? 1 : 0);
        return bits;
    }

    void SetBit(std::int64_t index) {
        const std::size_t limb = static_cast<std::size_t>(index / 32);
        // No Trim is needed after growing, because the new top limb receives the bit.
        if (limbs_.size() <= limb)
            limbs_.resize(limb + 1, 0);
        limbs_[limb] |= std::uint32_t{1} << (index % 32);
    }

    bool IsZero() const { return limbs_.empty(); }
    bool IsOdd() const { return !limbs_.empty() && (limbs_[0] & 1) != 0; }

    friend int Compare(const TBigNumber& a, const TBigNumber& b) {
        // More limbs mean a larger number only because the top one is not zero.
        if (a.limbs_.size() != b.limbs_.size())
            return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

    void Add(const TBigNumber& other) {
        if (limbs_.size() < other.limbs_.size())
            limbs_.resize(other.limbs_.size(), 0);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::uint64_t sum =
                std::uint64_t{limbs_[i]} + carry + (i < other.limbs_.size() ? other.limbs_[i] : 0);
            limbs_[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        if (carry != 0)
            limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    /// this -= other, for other <= this.
    void Subtract(const TBigNumber& other) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::int64_t difference =
                std::int64_t{limbs_[i]} - borrow -
                (i < other.limbs_.size() ? std::int64_t{other.limbs_[i]} : 0);
            // A negative difference wraps by 2^32, and the borrow takes that back from the next
            // limb. With a larger `other` the last borrow would be lost and the result wrong.
            limbs_[i] = static_cast<std::uint32_t>(difference);
            borrow = difference < 0 ? 1 : 0;
        }
        Trim();
    }

    /// Replaces this with this mod divisor and returns the quotient; divisor is not zero.
    TBigNumber TakeQuotient(const TBigNumber& divisor) {
        // Binary long division: as many steps as the quotient has bits.
        TBigNumber quotient;
        // An upper bound, and not positive when the divisor is longer, so the quotient is then
        // zero. For 100 / 7 it is 5: 112 is too large, then 56, 28 and 14 are subtracted, leaving
        // quotient 14 and remainder 2.
        const std::int64_t quotientBits = BitLength() - divisor.BitLength() + 1;
        for (std::int64_t bit = quotientBits - 1; bit >= 0; --bit) {
            TBigNumber shifted = divisor;
            shifted.ShiftLeft(bit);
            if (Compare(*this, shifted) < 0)
                continue;
            Subtract(shifted);
            quotient.SetBit(bit);
        }
        return quotient;
    }

    /// The number in decimal digits, "0" for zero.
    std::string Decimal() const {
        TBigNumber rest = *this;
        std::string digits;
        // Nine digits a division: 10^9 fits a limb.
        while (!rest.IsZero()) {
            std::uint32_t chunk = rest.DivideSmall(1'000'000'000);
            // Lower chunks give all nine digits, zeros included, and the top one stops at its last
            // nonzero digit. 5 000 000 012 gives chunk 12, written as "210000000", then "5"; the
            // reversal below puts them in order.
            for (int i = 0; i < 9 && (chunk != 0 || !rest.IsZero()); ++i, chunk /= 10)
                digits += static_cast<char>('0' + chunk % 10);
        }
        if (digits.empty())
            digits = "0";
        std::reverse(digits.begin(), digits.end());
        return digits;
    }

  private:
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0)
            limbs_.pop_back();
    }

    std::vector<std::uint32_t> limbs_;
};

}  // namespace relief
