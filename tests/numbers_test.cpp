/*
 * Checks how decimal text becomes a fixed-point count or an extended real, how an extended real is
 * written back as text, and how both kinds of number round to integers. Cases sit in tables, and
 * SCOPED_TRACE names the row at fault while non-fatal checks let later rows run. Refusals are
 * checked by catching TConversionError. The formatting and integer rounding tests take many inputs
 * from ParseReal through Extended, so a parsing error shows up there too.
 */
#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "errors.h"

namespace relief {
namespace {

struct TFixed4Case {
    const char* text;
    const char* separator;
    std::int64_t count;  // ten-thousandths
};

TEST(ParseFixed4Test, ConvertsAndRoundsToFourDecimals) {
    // The count is the value times 10000, rounded once from the exact decimal with ties to even:
    // 0.00015 is 1.5 and gives 2, 0.00025 is 2.5 and also gives 2, but 0.000250001 is just past
    // the tie and gives 3. The range is checked after rounding, so 922337203685477.58074 still
    // fits, its count of 9223372036854775807.4 rounding down to the largest int64.
    const TFixed4Case cases[] = {
        {"50", ".", 500000},
        {"0.33333", ".", 3333},
        {"2.00006", ".", 20001},
        {" 1.5e2 ", ".", 1500000},
        {"-1", ".", -10000},
        {"+.5", ".", 5000},
        {"1.", ".", 10000},
        {".", ".", 0},
        {"-0", ".", 0},
        {"1E+2", ".", 1000000},
        {"1e-4", ".", 1},
        {"0.5e-4", ".", 0},  // a tie goes to even
        {"1.5e-4", ".", 2},
        {"0.00015", ".", 2},
        {"0.00025", ".", 2},
        {"0.000250001", ".", 3},
        {"-0.00015", ".", -2},
        {"0.00004999", ".", 0},
        {"1e-99999999999999999999", ".", 0},
        {"0e99999999999999999999", ".", 0},
        {"0.0000000000000000000000001e25", ".", 10000},
        {"000123.4500", ".", 1234500},
        {"0,5", ",", 5000},
        {"922337203685477.5807", ".", std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5808", ".", std::numeric_limits<std::int64_t>::min()},
        {"922337203685477.58074", ".", std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.58085", ".", std::numeric_limits<std::int64_t>::min()},  // tie to even
    };
    for (const TFixed4Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFixed4(c.text, c.separator).count, c.count);
    }
}

// One refused text with the whole message expected for it. The message quotes the text as given,
// blanks and tabs included, and the ParseReal test uses the same struct.
struct TBadTextCase {
    const char* text;
    const char* separator;
    const char* message;
};

TEST(ParseFixed4Test, RefusesWhatIsNotANumberOrOutOfRange) {
    // Malformed text and numbers too large have different messages. The limits lie right beside
    // accepted values: 922337203685477.5808 would need the count 2^63, one above the int64
    // maximum, and -922337203685477.58086 rounds to one below the minimum.
    const TBadTextCase cases[] = {
        {"", ".", "'' is not a valid number"},
        {"   ", ".", "'   ' is not a valid number"},
        {"abc", ".", "'abc' is not a valid number"},
        {"0.5", ",", "'0.5' is not a valid number"},  // the other separator
        {"0,5", ".", "'0,5' is not a valid number"},
        {"+", ".", "'+' is not a valid number"},
        {"-e5", ".", "'-e5' is not a valid number"},
        {"1e", ".", "'1e' is not a valid number"},
        {"1e+", ".", "'1e+' is not a valid number"},
        {"1 2", ".", "'1 2' is not a valid number"},
        {"\t1", ".", "'\t1' is not a valid number"},
        {"--1", ".", "'--1' is not a valid number"},
        {"1.2.3", ".", "'1.2.3' is not a valid number"},
        {"0x10", ".", "'0x10' is not a valid number"},
        {"922337203685477.5808", ".", "'922337203685477.5808' is out of range"},
        {"-922337203685477.58086", ".", "'-922337203685477.58086' is out of range"},
        {"1e15", ".", "'1e15' is out of range"},
        {"1e99999999999999999999", ".", "'1e99999999999999999999' is out of range"},
    };
    for (const TBadTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseFixed4(c.text, c.separator);
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // whereas an exception of another type passes the handler and ends the test as failed.
            ADD_FAILURE() << "converted";
        } catch (const TConversionError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(ConversionErrorTest, QuotesALongTextByItsFirstFortyCharactersAndNamesItsField) {
    // Shows that the limit counts characters, not bytes: the quote keeps 38 + 2 characters, which
    // take 42 bytes. A cut at 40 bytes would keep only one of the two-byte letters.
    const std::string mixed = std::string(38, 'x') + "жжж";  // 41 characters, 44 bytes
    const struct {
        std::string text;
        std::string quoted;
        TConversionProblem problem;
    } cases[] = {
        {std::string(40, '1') + "x", std::string(40, '1') + "...",
         TConversionProblem::cpNotANumber},
        {std::string(40, 'x'), std::string(40, 'x'), TConversionProblem::cpNotANumber},
        {mixed, std::string(38, 'x') + "жж...", TConversionProblem::cpNotANumber},
        {"1e" + std::string(100000, '9'), "1e" + std::string(38, '9') + "...",
         TConversionProblem::cpOutOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        try {
            ParseFixed4(TSettingField::sfLineStep, c.text, ".");
            ADD_FAILURE() << "converted";
        } catch (const TConversionError& error) {
            // The fault holds the text already shortened, not the full input, and what() quotes
            // that same shortened form. The field comes from the first argument of this
            // ParseFixed4 overload.
            EXPECT_EQ(error.Fault().text, c.quoted);
            EXPECT_EQ(error.Fault().problem, c.problem);
            EXPECT_EQ(error.Fault().field, TSettingField::sfLineStep);
            EXPECT_NE(std::string(error.what()).find("'" + c.quoted + "'"), std::string::npos);
        }
    }
}

TEST(Fixed4Test, RoundsToIntegerHalfToEven) {
    // Each first number is a count of ten-thousandths: 7505000 is 750.5 and goes to the even 750,
    // 7515000 is 751.5 and goes to 752. One count either side of a tie decides it, as 24999 and
    // 25001 show.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {25000, 2},     {35000, 4},     {-25000, -2}, {-35000, -4}, {7499999, 750},
        {7505000, 750}, {7515000, 752}, {24999, 2},   {25001, 3},   {0, 0},
    };
    for (const auto& [count, rounded] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(TFixed4{count}.Rounded(), rounded);
    }
}

TEST(ParseRealTest, KeepsTheExtendedValue) {
    const std::pair<const char*, double> exact[] = {
        {" -1.5E2 ", -150}, {"0,25", 0.25}, {"1e-99999", 0}, {"-0", 0}, {"3", 3}};
    for (const auto& [text, value] : exact) {
        SCOPED_TRACE(text);
        // The separator is picked from the second character, a comma only in "0,25". For "3" that
        // character is the terminating null, so a text added here must not be empty.
        EXPECT_EQ(ParseReal(text, text[1] == ',' ? "," : ".").Compare(value), 0);
    }
    // No rounding to four decimals: 0.33333 lies above 0.3333.
    EXPECT_GT(ParseReal("0.33333", ".").Compare(0.3333), 0);
    // 1e4000 is far above the largest double, about 1.8e308, yet within extended range. A parser
    // or comparison that went through a double would lose the difference.
    EXPECT_GT(ParseReal("1e4000", ".").Compare(std::numeric_limits<double>::max()), 0);
    EXPECT_LT(ParseReal("-1e4000", ".").Compare(-std::numeric_limits<double>::max()), 0);
}

TEST(ParseRealTest, ExtendedTenthLiesBelowTheDoubleTenth) {
    // The line scan relies on this to stop a bound of "0.1" at y = 0.0 + 0.1.
    EXPECT_LT(ParseReal("0.1", ".").Compare(0.1), 0);
    // The literal is the double just below the double 0.1, so the two checks pin the extended
    // tenth between neighbouring doubles.
    EXPECT_GT(ParseReal("0.1", ".").Compare(0.09999999999999999), 0);
    // 1 + 2^-60 has no double of its own, yet it lies above 1 at extended precision.
    EXPECT_GT(ParseReal("1.000000000000000000867361737988403547205962240695953369140625", ".")
                  .Compare(1.0),
              0);
}

TEST(ParseRealTest, RoundsLikeTheNativeExtendedConversion) {
    // strtold serves as the reference below, which works only where long double has the same
    // 64-bit mantissa as the extended format.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "no native extended real here";
    // Several texts sit at rounding limits. 18446744073709551615 is 2^64 - 1 and fills the
    // mantissa exactly, while 2^64 + 1 is a tie that goes back to 2^64. The last three lie just
    // below, on and just above the midpoint between 1 and 1 + 2^-63, so a parser that drops far
    // digits gets the last one wrong.
    const char* texts[] = {
        "0.1",
        "0.2",
        "0.3",
        "1.1",
        "123456.789",
        "3.141592653589793238462643383279",
        "1e-10",
        "2.5e-300",
        "1.7976931348623157e308",
        "1e308",
        "4.9e-324",
        "1e-4000",
        "1.18e4932",
        "9999999999999999999",
        "18446744073709551615",
        "18446744073709551616",
        "18446744073709551617",
        "36893488147419103231",  // 2^65 - 1: a tie between two 64-bit mantissas, rounds to even
        "0.000000000000000000000000000000000000000000000000000000000000001",
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890e-50",
        "1.00000000000000000005421010862427522170037264004349708557128906249",
        "1.00000000000000000005421010862427522170037264004349708557128906250",
        "1.00000000000000000005421010862427522170037264004349708557128906251",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // strtold, not from_chars: MinGW's C++ library reads a long double through a double.
        EXPECT_EQ(ParseReal(text, ".").ToLongDouble(), std::strtold(text, nullptr));
    }
}

TEST(ParseRealTest, RefusesBadTextAndOverflow) {
    const TBadTextCase cases[] = {
        {"abc", ".", "'abc' is not a valid number"},
        {"0.5", ",", "'0.5' is not a valid number"},
        {"", ".", "'' is not a valid number"},
        {"1e5000", ".", "'1e5000' is out of range"},
        {"-1e99999999999999999999", ".", "'-1e99999999999999999999' is out of range"},
    };
    for (const TBadTextCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseReal(c.text, c.separator);
            ADD_FAILURE() << "converted";
        } catch (const TConversionError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

/// The extended nearest the decimal text, as a literal of it gives on the x87.
TExtended Extended(const char* text) {
    // Going through text matters for values such as 99.99, which a plain C++ literal may round to
    // a double first. Values exact in binary, such as 2.5, are written directly in the tables.
    return ExtendedOf(ParseReal(text, "."));
}

struct TFormatCase {
    TExtended value;
    const char* separator;
    const char* text;
};

TEST(FormatGeneralTest, PlainBetweenTenThousandthAndFifteenDigits) {
    const TFormatCase cases[] = {
        {0, ".", "0"},
        {-0.0, ".", "0"},
        {Extended("0.0001"), ".", "0.0001"},
        {Extended("0.001"), ".", "0.001"},
        {Extended("99.99"), ".", "99.99"},
        {1280, ".", "1280"},
        {Extended("-25.03"), ".", "-25.03"},
        {TExtended(1) / 3, ".", "0.333333333333333"},
        {TExtended(2) / 3, ".", "0.666666666666667"},
        {Extended("0.5"), ",", "0,5"},
        {Extended("100000000000000.0"), ".", "100000000000000"},
        {Extended("123456789012345.6"), ".", "123456789012346"},
        {Extended("-0.00012345"), ".", "-0.00012345"},
    };
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatGeneral(c.value, c.separator), c.text);
    }
}

TEST(FormatGeneralTest, ScientificOutsideThePlainRange) {
    // The form is chosen after rounding to 15 significant digits, which is why 999999999999999.9
    // turns into 1E15. The exponent has no plus sign or padding, and the separator applies to the
    // mantissa.
    const TFormatCase cases[] = {
        {Extended("1e-5"), ".", "1E-5"},
        {Extended("0.000099999"), ".", "9.9999E-5"},
        {Extended("1.5e20"), ".", "1.5E20"},
        {Extended("1e15"), ".", "1E15"},
        {Extended("999999999999999.9"), ".", "1E15"},  // rounds up to 16 digits
        {Extended("-1.25e-7"), ",", "-1,25E-7"},
        {Extended("123456789012345678.0"), ".", "1.23456789012346E17"},
    };
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatGeneral(c.value, c.separator), c.text);
    }
}

TEST(FormatGeneralTest, NotFinite) {
    EXPECT_EQ(FormatGeneral(TExtended(std::numeric_limits<double>::infinity()), "."), "INF");
    EXPECT_EQ(FormatGeneral(-TExtended(std::numeric_limits<double>::infinity()), "."), "-INF");
    EXPECT_EQ(FormatGeneral(TExtended(std::numeric_limits<double>::quiet_NaN()), "."), "NAN");
}

TEST(RoundHalfEvenTest, TiesGoToEven) {
    const std::pair<TExtended, std::int64_t> cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {Extended("0.49999"), 0},
        {0.5, 0},
        {1.5, 2},
        {-0.5, 0},
        {Extended("7.2"), 7},
        {Extended("-7.7"), -8},
        {Extended("-9223372036854775808.0"), std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& [value, rounded] : cases) {
        SCOPED_TRACE(static_cast<double>(value));
        // RoundHalfEven returns an optional, and comparing it with a plain integer fails when it
        // is empty, so no separate has_value check is needed.
        EXPECT_EQ(RoundHalfEven(value), rounded);
    }
}

TEST(RoundHalfEvenTest, NothingBeyondSixtyFourBits) {
    // 2^63 is one more than the largest int64, whereas -2^63 in the test above still fits. NaN and
    // infinity also give an empty result instead of some integer.
    EXPECT_FALSE(RoundHalfEven(Extended("9223372036854775808.0")).has_value());
    EXPECT_FALSE(
        RoundHalfEven(Extended("9223372036854775807.5")).has_value());  // rounds up to 2^63
    EXPECT_FALSE(RoundHalfEven(Extended("-1e30")).has_value());
    EXPECT_FALSE(RoundHalfEven(TExtended(std::numeric_limits<double>::quiet_NaN())).has_value());
    EXPECT_FALSE(RoundHalfEven(TExtended(std::numeric_limits<double>::infinity())).has_value());
}

}  // namespace
}  // namespace relief
