/*
 * Holds the software arithmetic of TSoftExtended against the x87's 80-bit long double, bit for
 * bit, and checks the profile rows that depend on it. The table of ties runs on every platform;
 * the rest is built only where RELIEFDXF_HAS_X87 is defined. There TOperands makes hardware
 * operands, SoftOf carries them over to software, both sides compute, and TDifference compares the
 * results through the two BitsOf overloads. Loops that ask TooMany end early once ten differences
 * have been reported.
 */
#include "extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>

#include "line_profiles.h"
#include "numbers.h"

namespace relief {
namespace {

// Profile positions whose quotient by the scale lies on, or a hair beside, k + 1/2: the
// extended quotient puts them on the x87's row, where binary128 or a double pick the other.
struct TTieCase {
    double y;
    // Kept as text so that ParseFixed4 reads it as a decimal, without a detour through a double.
    const char* scale;
    std::int64_t row;
};

// 21 / 0.56 is 37.5 and falls on row 38, while 9 / 1.2 is 7.5 and falls on row 7. No fixed rule
// for halves gives both, so the rounding error of the extended quotient decides.
const TTieCase kTies[] = {
    {21, "0.56", 38},                 // the sample face at scale 0.56: binary128 and double give 37
    {9, "1.2", 7},                    // step 0.3 at scale 1.2: both give 8
    {37.799999999999997, "1.2", 31},  // 0.3 added 126 times: double gives 32
    {178.5, "0.0112", 15938},         // binary128 gives 15937
    {89.25, "0.0056", 15938},
    {15, "0.0096", 1562},  // double gives 1563
    {1, "0.016", 63},      // double gives 62
    {0.89999999999999991, "0.0048", 187},
    {10.499999999999998, "0.0048", 2187},
};

TEST(ExtendedTest, TiedRowsFallAsOnTheX87) {
    for (const TTieCase& c : kTies) {
        SCOPED_TRACE(std::to_string(c.y) + " / " + c.scale);
        const TFixed4 scale = ParseFixed4(c.scale, ".");
        EXPECT_EQ(ProfileRow(c.y, scale), c.row);
        // The software type is named explicitly, so it is tested even where the default arithmetic
        // of ProfileRow is another one.
        EXPECT_EQ(ProfileRow<TSoftExtended>(c.y, scale), c.row);
    }
}

#ifdef RELIEFDXF_HAS_X87

/// The ten bytes the x87 keeps: the mantissa with its explicit top bit, then the sign and the
/// biased exponent.
struct TX87Bits {
    std::uint64_t mantissa = 0;
    std::uint16_t signExponent = 0;
    // Comparing the bits tells -0 from 0, which a comparison of the values would not.
    bool operator==(const TX87Bits&) const = default;
};

constexpr int kBias = 16383;
// The exponent field of infinities and NaNs; it also serves as the mask that strips the sign.
constexpr std::uint16_t kAllOnes = 0x7FFF;

// Only ten bytes of a long double carry its value and the rest is padding, so the object cannot be
// compared whole. The mantissa comes first in memory, then the sign and exponent.
TX87Bits BitsOf(long double value) {
    TX87Bits bits;
    std::memcpy(&bits.mantissa, &value, 8);
    std::memcpy(&bits.signExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return bits;
}

long double FromBits(TX87Bits bits) {
    long double value = 0;
    std::memcpy(&value, &bits.mantissa, 8);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &bits.signExponent, 2);
    return value;
}

// Encodes a software value as the x87 would store it, so that both sides of a comparison have the
// same form.
TX87Bits BitsOf(TSoftExtended value) {
    const std::uint16_t sign = value.IsNegative() ? 0x8000 : 0;
    if (value.IsNaN())
        return {0xC000000000000000, 0xFFFF};  // the x87's default NaN
    if (value.IsInfinite())
        return {std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign | kAllOnes)};
    const TReal64 finite = value.Finite();
    if (finite.mantissa == 0)
        return {0, sign};
    // A finite value is mantissa * 2^exponent with the mantissa's top bit set, so its leading bit
    // stands for exponent + 63. For 1.0 the mantissa is 2^63 and the exponent -63, which gives the
    // bias itself, 16383.
    const int biased = finite.exponent + 63 + kBias;
    if (biased >= 1)
        return {finite.mantissa, static_cast<std::uint16_t>(sign | biased)};
    // The smallest subnormal, 2^-16445, has the mantissa 2^63 and the exponent -16508. That makes
    // the biased exponent -62, and a shift by 63 leaves the single bit 1.
    return {finite.mantissa >> (1 - biased), sign};  // subnormal: the lowest exponent, no top bit
}

TSoftExtended SoftOf(long double value) {
    const TX87Bits bits = BitsOf(value);
    const bool negative = (bits.signExponent & 0x8000) != 0;
    const int biased = bits.signExponent & kAllOnes;
    if (biased == kAllOnes) {
        // The shift drops the explicit top bit, which an infinity has too; a bit left below it
        // means a NaN. The NaN's sign and payload are not carried over.
        if (bits.mantissa << 1 != 0)
            return TSoftExtended::NaN();
        return negative ? -TSoftExtended::Infinity() : TSoftExtended::Infinity();
    }
    if (bits.mantissa == 0)
        return negative ? -TSoftExtended() : TSoftExtended();
    // A biased exponent of 0 has the same scale as 1, hence the maximum. The smallest subnormal
    // becomes 1 * 2^(1 - 16383 - 63) = 2^-16445.
    return TSoftExtended(TReal64{negative, bits.mantissa, std::max(biased, 1) - kBias - 63});
}

/// Operands that reach every case of the arithmetic: special values, the whole exponent range,
/// the edges of overflow and underflow, mantissas that make ties, integers and the program's
/// own fixed-four values, and second operands close to the first (cancellation).
class TOperands {
  public:
    long double Next() {
        const long double specials[] = {
            0.0L,
            -0.0L,
            std::numeric_limits<long double>::infinity(),
            -std::numeric_limits<long double>::infinity(),
            std::numeric_limits<long double>::quiet_NaN(),
            std::numeric_limits<long double>::denorm_min(),
            -std::numeric_limits<long double>::min(),
            std::numeric_limits<long double>::max(),
            1.0L,
            -0.5L,
            9223372036854775808.0L,
            -9223372036854775808.0L,
            18446744073709551615.0L,
        };
        const bool negative = (random_() & 1) != 0;
        // Values 10 and 11 both reach the default, so a random double comes as often as the kinds
        // with two labels.
        switch (random_() % 12) {
            case 0:
                return specials[random_() % std::size(specials)];
            case 1:
            case 2:
                // The remainder stays below 0x7FFF, so infinities and NaNs do not arise here; an
                // exponent of 0 gives a subnormal number.
                return Make(negative, static_cast<int>(random_() % kAllOnes), random_());
            case 3:
            case 4:
                // Exponents from -70 to 70 around 1, close enough together for the mantissas of
                // two such operands to overlap often.
                return Make(negative, kBias + static_cast<int>(random_() % 141) - 70, random_());
            case 5:
                // The 70 highest finite exponents, where sums and products overflow.
                return Make(negative, kAllOnes - 1 - static_cast<int>(random_() % 70), random_());
            case 6:
                // The 70 lowest exponents, subnormal numbers included, where results underflow.
                return Make(negative, static_cast<int>(random_() % 70), random_());
            case 7:  // a few bits set, or a run of ones: sums and products that tie
                return Make(negative, kBias + static_cast<int>(random_() % 141) - 70, Sparse());
            case 8:
                // The shift by 0 to 63 bits spreads the integers over all magnitudes instead of
                // leaving nearly all of them close to 2^63.
                return static_cast<long double>(static_cast<std::int64_t>(random_()) >>
                                                (random_() % 64));
            case 9:  // a fixed-four value, as the settings hold them
                return static_cast<long double>(static_cast<std::int64_t>(random_() % 2000001) -
                                                1000000) /
                       10000.0L;
            default:
                return RandomDouble();
        }
    }

    /// An operand for a second place: half the time near `first`.
    long double Beside(long double first) {
        if ((random_() & 1) == 0 || !std::isfinite(first) || first == 0)
            return Next();
        const TX87Bits bits = BitsOf(first);
        // At most three binary orders away from the first operand, so that a subtraction cancels
        // leading bits.
        const int biased = (bits.signExponent & kAllOnes) + static_cast<int>(random_() % 7) - 3;
        const bool negative = (random_() & 1) != 0;
        const std::uint64_t mantissa =
            (random_() & 1) != 0 ? bits.mantissa + random_() % 9 - 4 : random_();
        // The clamp keeps the exponent out of the subnormal range's far side and below the
        // infinities. A mantissa that wrapped around is repaired in Make, which sets the top bit.
        return Make(negative, std::clamp(biased, 0, kAllOnes - 1), mantissa);
    }

    // Random bits rather than a random value, so that all exponents, subnormals and infinities
    // occur. A NaN pattern is replaced by 0.25.
    double RandomDouble() {
        double value = 0;
        const std::uint64_t bits = random_();
        std::memcpy(&value, &bits, sizeof value);
        return std::isnan(value) ? 0.25 : value;
    }

    std::uint64_t Bits() { return random_(); }

  private:
    // A clear top bit under a nonzero exponent would be an encoding the x87 rejects as an invalid
    // operand.
    static long double Make(bool negative, int biased, std::uint64_t mantissa) {
        // The top bit is set for a normal number and clear for a subnormal one, as the x87
        // makes them.
        mantissa = biased == 0 ? mantissa >> 1 : mantissa | std::uint64_t{1} << 63;
        return FromBits({mantissa, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased)});
    }

    std::uint64_t Sparse() {
        if ((random_() & 1) != 0) {
            // At most three bits are set, possibly none; Make adds the top bit for a normal
            // number.
            std::uint64_t mantissa = 0;
            for (std::uint64_t bits = random_() % 4; bits > 0; --bits)
                mantissa |= std::uint64_t{1} << (random_() % 64);
            return mantissa;
        }
        const int low = static_cast<int>(random_() % 64);
        const int high = low + static_cast<int>(random_() % static_cast<std::uint64_t>(64 - low));
        // Ones from bit low to bit high. With low 4 and high 7 the shift right by 60 leaves 0xF,
        // and the shift left by 4 makes it 0xF0.
        return (~std::uint64_t{0} >> (63 - high + low)) << low;
    }

    // The fixed seed lets a failing run be repeated.
    std::mt19937_64 random_{20240523};
};

/// Counts the operations compared and reports the first few that differ.
class TDifference {
  public:
    void Same(long double hardware, TSoftExtended soft, const char* operation, long double a,
              long double b = 0) {
        ++operations_;
        // Any NaN matches any other; everything else must agree in each bit, the sign of a zero
        // included.
        const bool same = std::isnan(hardware) ? soft.IsNaN() : BitsOf(hardware) == BitsOf(soft);
        if (!same)
            Report(operation, a, b);
    }

    void Same(double hardware, double soft, const char* operation, long double a) {
        ++operations_;
        const bool same = std::isnan(hardware) ? std::isnan(soft)
                                               : std::memcmp(&hardware, &soft, sizeof soft) == 0;
        if (!same)
            Report(operation, a, 0);
    }

    // Takes booleans, integers and digits, compared by value. Two doubles go to the overload
    // above, since a plain function wins over a template that fits equally well.
    template <typename T>
    void Same(T hardware, T soft, const char* operation, long double a, long double b = 0) {
        ++operations_;
        if (hardware != soft)
            Report(operation, a, b);
    }

    std::int64_t Operations() const { return operations_; }
    bool TooMany() const { return failures_ >= 10; }

  private:
    void Report(const char* operation, long double a, long double b) {
        ++failures_;
        char text[160];
        // Hexadecimal output shows the operands exactly, so a reported case can be rebuilt from
        // the text.
        std::snprintf(text, sizeof text, "%s differs for %La and %La", operation, a, b);
        ADD_FAILURE() << text;
    }

    std::int64_t operations_ = 0;
    int failures_ = 0;
};

TEST(ExtendedTest, SoftwareArithmeticGivesTheX87Bits) {
    constexpr int kPairs = 1 << 21;
    TOperands operands;
    TDifference difference;
    for (int i = 0; i < kPairs && !difference.TooMany(); ++i) {
        const long double a = operands.Next();
        const long double b = operands.Beside(a);
        const TSoftExtended softA = SoftOf(a);
        const TSoftExtended softB = SoftOf(b);
        difference.Same(a + b, softA + softB, "+", a, b);
        difference.Same(a - b, softA - softB, "-", a, b);
        difference.Same(a * b, softA * softB, "*", a, b);
        difference.Same(a / b, softA / softB, "/", a, b);
        difference.Same(a < b, softA < softB, "<", a, b);
        difference.Same(a <= b, softA <= softB, "<=", a, b);
        difference.Same(a == b, softA == softB, "==", a, b);
        difference.Same(a > b, softA > softB, ">", a, b);
        difference.Same(a >= b, softA >= softB, ">=", a, b);
        difference.Same(static_cast<double>(a), static_cast<double>(softA), "to double", a);
        difference.Same(std::floor(a), Floor(softA), "floor", a);
        difference.Same(std::fabs(a), Abs(softA), "abs", a);
        // Converting a value outside the int64 range is undefined for the hardware side. -2^63
        // still fits although 2^63 does not, and a NaN fails both conditions.
        if (std::fabs(a) < 9223372036854775808.0L || a == -9223372036854775808.0L) {
            difference.Same(static_cast<std::int64_t>(a), static_cast<std::int64_t>(softA),
                            "to int64", a);
        }
        const double fromDouble = operands.RandomDouble();
        difference.Same(static_cast<long double>(fromDouble), TSoftExtended(fromDouble),
                        "from double", fromDouble);
        const std::uint64_t bits = operands.Bits();
        // The same bits supply the number and its shift, so small magnitudes are covered as well
        // as large ones.
        const auto signedBits = static_cast<std::int64_t>(bits) >> (bits % 64);
        difference.Same(static_cast<long double>(signedBits), TSoftExtended(signedBits),
                        "from int64", signedBits);
        difference.Same(static_cast<long double>(bits >> 1), TSoftExtended(bits >> 1),
                        "from uint64", bits >> 1);
    }
    std::cout << difference.Operations() << " operations: the same bits as the x87\n";
}

TEST(ExtendedTest, FifteenDigitsAsTheLibraryRoundsThem) {
    TOperands operands;
    TDifference difference;
    std::mt19937_64 random(7);
    for (int i = 0; i < 1 << 15 && !difference.TooMany(); ++i) {
        long double value = operands.Next();
        if ((i & 1) != 0) {
            // A tie at the 16th digit: an odd 16-digit integer ending in 5, or one and a half.
            value =
                static_cast<long double>(random() % 9000000000000000 / 10 * 10 + 1000000000000005);
            // Every fourth value has 15 digits before the point and then .5, such as
            // 123456789012345.5, halfway between two 15-digit numbers. Both kinds of tie fit the
            // 64-bit mantissa exactly.
            if ((i & 2) != 0)
                value =
                    static_cast<long double>(random() % 900000000000000 + 100000000000000) + 0.5L;
        }
        if (!std::isfinite(value) || value == 0)
            continue;
        const TFifteenDigits hardware = x87::FifteenDigits(value);
        const TFifteenDigits soft = FifteenDigits(SoftOf(value));
        difference.Same(hardware.digits, soft.digits, "15 digits", value);
        difference.Same(hardware.exponent10, soft.exponent10, "15 digits' exponent", value);
    }
    std::cout << difference.Operations() << " operations: the same digits as the C++ library\n";
}

TEST(ExtendedTest, DecimalTextsConvertToTheX87Values) {
    std::mt19937_64 random(11);
    TDifference difference;
    for (int i = 0; i < 4000; ++i) {
        // The exponents run from -4950 to 4919, so the low end reaches the subnormal numbers.
        std::string text =
            std::to_string(random() % 100000000) + "." + std::to_string(random() % 100000000) +
            "e" + std::to_string(static_cast<int>(random() % 9870) - 4950);  // up to 1e4928
        const TReal64 real = ParseReal(text, ".");
        // Both sides start from the same TReal64, so what is compared is its rounding to the
        // extended format. The text stands in for the operation's name in a report.
        difference.Same(real.ToLongDouble(), TSoftExtended(real), text.c_str(), 0);
    }
}

TEST(ExtendedTest, RowsOverAScaleSweepAsOnTheX87) {
    // Every scale from 0.0001 to 0.7 at every whole position up to 200: the row choice itself,
    // rounding included.
    TDifference difference;
    // The count is in ten-thousandths: 7000 is 0.7. With 201 positions for each scale, a full
    // sweep compares 1,407,000 rows.
    for (std::int64_t count = 1; count <= 7000 && !difference.TooMany(); ++count) {
        for (double y = 0; y <= 200; y += 1) {
            const TFixed4 scale{count};
            difference.Same(ProfileRow<long double>(y, scale), ProfileRow<TSoftExtended>(y, scale),
                            "row", y, count);
        }
    }
    std::cout << difference.Operations() << " rows: the same as the x87's\n";
}

#endif

}  // namespace
}  // namespace relief
