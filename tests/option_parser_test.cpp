/*
 * Checks the command-line option parser: the spellings it accepts, its error messages and the
 * layout of its help. The first two tests put a program name before each row's arguments, parse
 * them with a fresh SmallParser, and then read the values or the error text. The last test
 * compares the small parser's help in full, then takes the real program's help from
 * ParseCommandLine to check wrapping on longer text.
 */
#include "option_parser.h"

#include <gtest/gtest.h>

#include "command_line.h"

namespace relief::cli {
namespace {

// Each option lists its names, its help and the name of its value. An empty value name makes a
// flag, so --quiet=3 is refused while --mode needs a value. mode and quiet have no short name,
// which makes -q unknown.
TOptionParser SmallParser() {
    return TOptionParser("Does things.",
                         {{{"h", "help"}, "Help.", ""},
                          {{"o", "output"}, "Output.", "PATH"},
                          {{"j", "jobs"}, "Jobs.", "N"},
                          {{"mode"}, "Mode.", "MODE"},
                          {{"quiet"}, "Quiet.", ""}},
                         "FILE...", "Files.");
}

struct TReading {
    std::vector<std::string> arguments;  // after the program's name
    // Keeping "-" apart from an empty string matters: --mode= gives the option an empty value,
    // which is not the same as leaving it out.
    std::string output, jobs, mode;      // "-" for not given
    std::vector<std::string> positional;
    bool help = false;
};

std::string Given(const TOptionParser& parser, const char* name) {
    return parser.Value(name).value_or("-");
}

TEST(OptionParserTest, ReadsEveryFormScriptsUse) {
    // In a short group, the first option that takes a value uses the rest of the group, or the
    // next argument if nothing is left: -j4 gives 4, and -hj 2 sets h and gives j the 2. An equals
    // sign after the letter is not part of the value, so -o=file.dxf gives file.dxf.
    const TReading cases[] = {
        {{"--mode", "points", "a.bmp"}, "-", "-", "points", {"a.bmp"}},
        {{"--mode=points"}, "-", "-", "points", {}},
        {{"--mode="}, "-", "-", "", {}},
        {{"-ofile.dxf", "a"}, "file.dxf", "-", "-", {"a"}},
        {{"-o=file.dxf"}, "file.dxf", "-", "-", {}},
        {{"-o", "-x"}, "-x", "-", "-", {}},  // a value may start with a dash
        {{"-j4"}, "-", "4", "-", {}},
        {{"-hj", "2", "b"}, "-", "2", "-", {"b"}, true},
        {{"--mode", "a", "--mode", "b"}, "-", "-", "b", {}},  // the last one counts
        {{"--", "--mode", "-o"}, "-", "-", "-", {"--mode", "-o"}},
        {{"-", "x"}, "-", "-", "-", {"-", "x"}},
    };
    for (const TReading& row : cases) {
        std::vector<std::string> arguments{"prog"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        TOptionParser parser = SmallParser();
        // A failed parse ends the whole test here, since the values checked below mean something
        // only after a successful one.
        ASSERT_TRUE(parser.Parse(arguments)) << parser.ErrorText();
        EXPECT_EQ(Given(parser, "output"), row.output);
        EXPECT_EQ(Given(parser, "o"), row.output);
        EXPECT_EQ(Given(parser, "jobs"), row.jobs);
        EXPECT_EQ(Given(parser, "mode"), row.mode);
        EXPECT_EQ(parser.Positional(), row.positional);
        EXPECT_EQ(parser.IsSet("help"), row.help);
        EXPECT_EQ(parser.IsSet("h"), row.help);
    }
}

TEST(OptionParserTest, ErrorsSayWhatIsWrong) {
    // Unknown options are gathered and reported together, as for -abc, with the wording changing
    // between one and several. A missing or unexpected value is reported by the option as it was
    // typed, dashes included.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus", "a"}, "Unknown option 'bogus'."},
        {{"--bogus=1"}, "Unknown option 'bogus'."},
        {{"-abc"}, "Unknown options: a, b, c."},
        {{"--x", "--y"}, "Unknown options: x, y."},
        {{"-ж"}, "Unknown option 'ж'."},  // one letter, however many bytes
        {{"-qj", "2"}, "Unknown option 'q'."},
        {{"--quiet=3"}, "Unexpected value after '--quiet'."},
        {{"-h=3"}, "Unexpected value after '-h'."},
        {{"--mode"}, "Missing value after '--mode'."},
        {{"a", "-o"}, "Missing value after '-o'."},
        {{"--bogus", "--mode"}, "Missing value after '--mode'."},  // the value's error first
    };
    for (const auto& [tail, error] : cases) {
        std::vector<std::string> arguments{"prog"};
        arguments.insert(arguments.end(), tail.begin(), tail.end());
        SCOPED_TRACE(testing::PrintToString(tail));
        TOptionParser parser = SmallParser();
        EXPECT_FALSE(parser.Parse(arguments));
        EXPECT_EQ(parser.ErrorText(), error);
    }
}

TEST(OptionParserTest, HelpLaysOptionsOutInColumnsWithinEightyCharacters) {
    // The help column starts two spaces after the longest label, "-o, --output <PATH>", and the
    // arguments section lines up with the same column.
    EXPECT_EQ(SmallParser().HelpText("prog"),
              "Usage: prog [options] FILE...\n"
              "Does things.\n"
              "\n"
              "Options:\n"
              "  -h, --help           Help.\n"
              "  -o, --output <PATH>  Output.\n"
              "  -j, --jobs <N>       Jobs.\n"
              "  --mode <MODE>        Mode.\n"
              "  --quiet              Quiet.\n"
              "\n"
              "Arguments:\n"
              "  FILE...              Files.\n");

    const TParsedCommandLine help = ParseCommandLine({"reliefdxf-cli", "--help"});
    // Wrapped by characters, not bytes: "ч/б" takes three columns.
    EXPECT_NE(help.message.find(
                  "  --mode <MODE>           Export mode: lines (\"3D line\" profiles), points\n"
                  "                          (\"Pixel to 3D Point\") or bw (\"Poin to Point "
                  "(ч/б)\", a\n"
                  "                          flat point for each pixel darker than the "
                  "threshold).\n"
                  "                          Default: lines.\n"),
              std::string::npos)
        << help.message;
    // The description above the options stands as written.
    std::size_t lineStart = help.message.find("Options:");
    // Each pass moves to the character after a newline, so the final newline brings lineStart to
    // the text's size and ends the loop.
    while (lineStart < help.message.size()) {
        const std::size_t end = help.message.find('\n', lineStart);
        const std::string line = help.message.substr(lineStart, end - lineStart);
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the five
        // bytes of "ч/б" count as three.
        const auto characters =
            std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
        EXPECT_LE(characters, 79) << line;
        lineStart = end + 1;
    }
}

}  // namespace
}  // namespace relief::cli
