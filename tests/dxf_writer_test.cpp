/*
 * Runs TDxfWriter into a string and compares the bytes that arrive. A drawing is the copied
 * template, then point and line records, then the trailer, and Flush comes before the text is read
 * because the writer works in blocks. The tests cover line ends in the template, the exact layout
 * of records, scaling, the reuse of number texts, and the prepared pieces for a step in a profile,
 * which must match the same step written as separate line halves.
 */
#include "dxf_writer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace relief {
namespace {

using test::TStringSink;

// No coordinate is written here, so the height of 10 and the scale of 1 have no effect on the
// result.
std::string Copied(const std::string& templateText) {
    TStringSink sink;
    TDxfWriter writer(sink, 10, TFixed4{10000});
    std::istringstream in(templateText);
    writer.CopyTemplate(in, "or.dxf");
    writer.Flush();
    return sink.text;
}

TEST(CopyTemplateTest, EveryLineEndsInCrLf) {
    // The literals are split after \x1a because b is a hex digit and would become part of the
    // escape. The case with a NUL passes its lengths, 4 and 5, since a string built from the bare
    // literal would stop at the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"  0", "  0\r\n"},  // a last line without a break is still copied
        {"a\r\nb", "a\r\nb\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"a\rb\n", "ab\r\n"},  // a CR not followed by LF is dropped
        {"a\r\r\nb", "a\r\nb\r\n"},
        {"\r", "\r\n"},
        {"a\r", "a\r\n"},
        {"a\x1a"
         "b\n",
         "a\r\n"},  // nothing after a Ctrl-Z
        {"a\n\x1a"
         "b\n",
         "a\r\n"},
        {"\x1a", ""},
        {std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
    };
    for (const auto& [input, output] : cases) {
        SCOPED_TRACE(testing::PrintToString(input));
        EXPECT_EQ(Copied(input), output);
    }
}

TEST(CopyTemplateTest, LinesLongerThanAnyBuffer) {
    // Breaks that fall across the reader's blocks are still found, whatever their position.
    const std::string line(3 << 20, 'x');
    // The lone CR at the very end is dropped, and the last line then gets its CR LF like a line
    // without a break.
    EXPECT_EQ(Copied(line + "\r\n" + line + "\r"), line + "\r\n" + line + "\r\n");
    // After 2^20 - 1 letters the CR is the last byte of the first 1 MiB and the LF the first byte
    // of the next, so the pair has to be recognised across that edge.
    std::string crAtBlockEdge((1 << 20) - 1, 'y');
    crAtBlockEdge += "\r\nz";
    EXPECT_EQ(Copied(crAtBlockEdge), std::string((1 << 20) - 1, 'y') + "\r\nz\r\n");
}

TEST(DxfWriterTest, RecordsByteForByte) {
    TStringSink sink;
    // 5000 ten-thousandths is a scale of 0.5, which applies to x alone: x 3 becomes 1.5. y is
    // counted from the height, so 2 becomes 10 - 2 = 8 and 0.5 becomes 9.5.
    TDxfWriter writer(sink, 10, TFixed4{5000});
    std::istringstream templateText("  0");
    writer.CopyTemplate(templateText, "or.dxf");
    EXPECT_FALSE(writer.LineOpen());
    writer.WritePoint(3, 2, 0);
    writer.WriteLineStart(1, 0.5, -0.0);
    EXPECT_TRUE(writer.LineOpen());
    writer.WriteLineEnd(2, 0.5, 12.5);
    EXPECT_FALSE(writer.LineOpen());
    writer.WriteTrailer();
    writer.Flush();
    // A line takes two calls but counts once, and neither the template nor the trailer counts.
    EXPECT_EQ(writer.EntityCount(), 2);
    // The template ends with the code 0, whose value is the type of the next record. So a record
    // starts with its type and ends with the 0 for its successor, and ENDSEC completes the last
    // one.
    EXPECT_EQ(sink.text,
              "  0\r\n"
              "POINT\r\n  8\r\n0\r\n"
              " 10\r\n 1.50000000000000E+0000\r\n"
              " 20\r\n 8.00000000000000E+0000\r\n"
              " 30\r\n 0.00000000000000E+0000\r\n"
              "  0\r\n"
              "LINE\r\n  8\r\n0\r\n"
              " 10\r\n 5.00000000000000E-0001\r\n"
              " 20\r\n 9.50000000000000E+0000\r\n"
              " 30\r\n-0.00000000000000E+0000\r\n"
              " 11\r\n 1.00000000000000E+0000\r\n"
              " 21\r\n 9.50000000000000E+0000\r\n"
              " 31\r\n 1.25000000000000E+0001\r\n"
              "  0\r\n"
              "ENDSEC\r\n0\r\nEOF\r\n");
}

TEST(DxfWriterTest, TrailerFollowsTheTemplateWhenNothingIsDrawn) {
    TStringSink sink;
    TDxfWriter writer(sink, 1, TFixed4{10000});
    std::istringstream templateText("HEAD\n  0\n");
    writer.CopyTemplate(templateText, "or.dxf");
    writer.WriteTrailer();
    writer.Flush();
    EXPECT_EQ(sink.text, "HEAD\r\n  0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

TEST(DxfWriterTest, ScaleIsExactInTenThousandths) {
    TStringSink sink;
    // 300 x 0.3333 is 99.99 and -1 x 0.3333 is -0.3333; both must print with no stray digit at the
    // end.
    TDxfWriter writer(sink, 0, TFixed4{3333});
    writer.WritePoint(300, 0, 0);
    writer.WritePoint(-1, 0, 0);
    writer.Flush();
    EXPECT_NE(sink.text.find(" 10\r\n 9.99900000000000E+0001\r\n"), std::string::npos);
    EXPECT_NE(sink.text.find(" 10\r\n-3.33300000000000E-0001\r\n"), std::string::npos);
}

TEST(DxfWriterTest, SameCoordinateTwiceGivesTheSameText) {
    // Many values share cache entries; every lookup must still give its own value's text.
    TStringSink sink;
    TDxfWriter writer(sink, 0, TFixed4{10000});
    // The second round asks again for values whose entries later ones may have replaced. A round
    // has 5715 values of x.
    for (int round = 0; round < 2; ++round) {
        // The height is 0, so the y written is 0 - (-x * 0.5) = x * 0.5, which is what the check
        // below expects.
        for (int x = -5; x < 40000; x += 7)
            writer.WritePoint(x, -x * 0.5, x * 0.25);
    }
    writer.Flush();
    std::size_t at = 0;
    for (int round = 0; round < 2; ++round) {
        for (int x = -5; x < 40000; x += 7) {
            // The code line is 5 characters long and the number 23. The position moves forward
            // through the text, so order is checked too, and ASSERT stops at the first mismatch.
            at = sink.text.find(" 10\r\n", at) + 5;
            ASSERT_EQ(sink.text.substr(at, 23), FormatDxfReal(x));
            at = sink.text.find(" 20\r\n", at) + 5;
            ASSERT_EQ(sink.text.substr(at, 23), FormatDxfReal(x * 0.5));
            at = sink.text.find(" 30\r\n", at) + 5;
            ASSERT_EQ(sink.text.substr(at, 23), FormatDxfReal(x * 0.25));
        }
    }
}

TEST(DxfWriterTest, StepPiecesGiveTheFourHalvesByteForByte) {
    // Steps at the first, inner and last columns, up, down and between zeros of both signs,
    // over several profiles and across the writer's blocks.
    const std::vector<TRealText> x = {MakeRealText(-0.37), MakeRealText(0), MakeRealText(0.37),
                                      MakeRealText(12345.6789)};
    const std::vector<TRealText> z = {MakeRealText(50), MakeRealText(-0.0), MakeRealText(0.0),
                                      MakeRealText(1.0 / 3)};
    // The first column is -1, so x[0] belongs to column -1 and the test finds a column's text at
    // index column + 1.
    TLineStepPieces pieces(-1, x, z);
    struct TCase {
        std::int64_t column;
        std::size_t from;
        std::size_t to;
    };
    const TCase cases[] = {{-1, 0, 1}, {0, 1, 0}, {1, 3, 2}, {2, 2, 1}, {2, 0, 3}};
    TStringSink steps;
    TStringSink halves;
    TDxfWriter stepWriter(steps, 10, TFixed4{10000});
    TDxfWriter halfWriter(halves, 10, TFixed4{10000});
    for (int profile = 0; profile < 1000; ++profile) {
        const TRealText y = MakeRealText(10 - profile * 0.5);
        // The pieces keep this y for the steps that follow, so it must be set before the first
        // step of a profile.
        pieces.SetY(y);
        for (const TCase& c : cases) {
            stepWriter.WriteLineStep(pieces, c.column, c.from, c.to);
            const TRealText& column = x[static_cast<std::size_t>(c.column + 1)];
            // A step ends the line at the old height, draws a line from the old height to the new
            // one at the same column, and opens the next line at the new height.
            halfWriter.WriteLineEnd(column, y, z[c.from]);
            halfWriter.WriteLineStart(column, y, z[c.from]);
            halfWriter.WriteLineEnd(column, y, z[c.to]);
            halfWriter.WriteLineStart(column, y, z[c.to]);
        }
    }
    stepWriter.Flush();
    halfWriter.Flush();
    // Makes sure the output really passes 1 MiB, so that records fall across block edges.
    EXPECT_GT(halves.text.size(), std::size_t{1} << 20);
    // A plain comparison keeps a failure from printing both texts, each over a megabyte long.
    EXPECT_TRUE(steps.text == halves.text);
    EXPECT_EQ(stepWriter.EntityCount(), halfWriter.EntityCount());
    EXPECT_TRUE(stepWriter.LineOpen());
}

}  // namespace
}  // namespace relief
