/*
 * Checks the two-halves 128-bit arithmetic of portable128 against the compiler's own 128-bit
 * integer. Each round draws random operands, builds the same value in both forms and compares the
 * results operation by operation. Where the compiler does not define __SIZEOF_INT128__, no test is
 * built.
 */
#include "wide_uint.h"

#include <gtest/gtest.h>

#include <random>

namespace relief {
namespace {

#ifdef __SIZEOF_INT128__

// The keyword keeps pedantic builds from warning about a type outside standard C++.
__extension__ typedef unsigned __int128 TNative;

// The shift binds tighter than the or: high 1 and low 5 give 2^64 + 5.
TNative Native(portable128::TUint128 value) {
    return TNative{value.high} << 64 | value.low;
}

TEST(WideUintTest, PortableHalvesAgreeWithTheCompilersIntegers) {
    // The fixed seed repeats the same operands on each run.
    std::mt19937_64 random(3);
    // Shifted operands reach small and large halves, zero and a divisor of one bit.
    auto next = [&random] { return random() >> (random() % 64); };
    for (int i = 0; i < 1 << 18; ++i) {
        const std::uint64_t a = next();
        const std::uint64_t b = next();
        const std::uint64_t c = next();
        const portable128::TUint128 wide = portable128::Make(a, b);
        const TNative native = Native(wide);
        // At most 127, since shifting the native type by 128 is undefined.
        const int bits = static_cast<int>(random() % 128);
        SCOPED_TRACE(::testing::Message() << a << " " << b << " " << c << " " << bits);
        // Widening a first keeps the product's high half.
        ASSERT_EQ(Native(portable128::Multiply(a, c)), TNative{a} * c);
        ASSERT_EQ(Native(portable128::ShiftLeft(wide, bits)), native << bits);
        ASSERT_EQ(Native(portable128::ShiftRight(wide, bits)), native >> bits);
        ASSERT_EQ(portable128::LeadingZeros(wide), native128::LeadingZeros(native));
        const portable128::TUint128 other = portable128::Make(c, a);
        ASSERT_EQ(Native(portable128::Add(wide, other)), native + Native(other));
        ASSERT_EQ(portable128::Less(wide, other), native < Native(other));
        if (!portable128::Less(wide, other)) {
            ASSERT_EQ(Native(portable128::Subtract(wide, other)), native - Native(other));
        }
        // The quotient fits 64 bits when the high half is below the divisor.
        const std::uint64_t divisor = c == 0 ? 1 : c;
        const portable128::TUint128 dividend = portable128::Make(a % divisor, b);
        std::uint64_t remainder = 0;
        const std::uint64_t quotient = portable128::Divide(dividend, divisor, remainder);
        ASSERT_EQ(quotient, static_cast<std::uint64_t>(Native(dividend) / divisor));
        ASSERT_EQ(remainder, static_cast<std::uint64_t>(Native(dividend) % divisor));
    }
}

#endif

}  // namespace
}  // namespace relief
