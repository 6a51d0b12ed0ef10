/*
 * Drives the command line program as a user would, in a temporary folder with two pictures, and
 * judges it by its exit code, its two outputs and the files it leaves. The runs show the meaning
 * of the codes: 0 for converted, 1 for the messages in Russian, 2 for bad usage and 3 for other
 * errors. Tests of refusals also look at the folder afterwards, since a refused run must neither
 * write a drawing nor harm an older one. The last test calls the parser directly and starts no
 * program.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "run_command_line.h"
#include "test_support.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

using test::Joined;
using test::ReadFile;
using test::TProgramRun;
using test::TTempFolder;
using TArguments = std::vector<std::string>;

// The folder is the child's working folder, which is why the tests can give bare file names. The
// last parameter lets a test start a copy of the program from elsewhere. No variables are added to
// the environment.
TProgramRun RunCli(const TArguments& arguments, const fs::path& folder,
                   const std::string& program = RELIEFDXF_CLI) {
    return test::RunProgram({program, arguments, folder, {}});
}

class CommandLineTest : public testing::Test {
  protected:
    // Drawings are written beside their pictures, so face.bmp is copied to keep the source tree
    // untouched. A new fixture is made for each test, so no test sees another's files, but the
    // runs within one test share the folder.
    CommandLineTest() {
        fs::copy_file(RELIEFDXF_SOURCE_DIR "/examples/face.bmp", folder_ / "face.bmp");
        test::WriteBmp24(folder_ / "wide.bmp", TPicture8(300, 2));
    }
    TProgramRun Run(const TArguments& arguments) { return RunCli(arguments, folder_.Path()); }

    TTempFolder folder_;
};

TEST_F(CommandLineTest, HelpListsEveryOptionWithItsDefault) {
    const TProgramRun run = Run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Descriptions wrap at the terminal's width: read the help as one line.
    std::string help;
    // Each run of spaces and line ends becomes one space, so an option and a value wrapped onto
    // the next line still read as "--output <PATH>". The test for an empty text comes first
    // because back() needs a character.
    for (const char c : run.out) {
        if (c != '\n' && c != ' ')
            help += c;
        else if (help.empty() || help.back() != ' ')
            help += ' ';
    }
    const char* expected[] = {"-o, --output <PATH>",
                              "--template <PATH>",
                              "--mode <MODE>",
                              "--depth <TEXT>",
                              "(default: 50)",
                              "--scale <TEXT>",
                              "(default: 1)",
                              "--step <TEXT>",
                              "--threshold <TEXT>",
                              "(default: 750)",
                              "--concave",
                              "--matrix-height <TEXT>",
                              "--fit-width <TEXT>",
                              "--fit-height <TEXT>",
                              "-j, --jobs <N>",
                              "(default: the number of cores)",
                              "--quiet",
                              "--geometry <KIND>",
                              "Default: lines.",
                              "--mesh <PATH>",
                              "--mesh-base <DEPTH>",
                              "(default: the surface alone)",
                              "--mesh-step <N>",
                              "--true-geometry",
                              "-h, --help",
                              "--version",
                              "PICTURE"};
    for (const char* text : expected)
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

TEST_F(CommandLineTest, BadUsageExitsWithTwo) {
    // Covered here: no picture at all, one output for two pictures, job counts that are zero,
    // words, hexadecimal, empty or too big for 32 bits, an unknown option, an unknown mode, two
    // fits that exclude each other, and an option left without its value at the end.
    const TArguments cases[] = {
        {},
        {"-o", "one.dxf", "face.bmp", "wide.bmp"},
        {"-j", "0", "face.bmp"},
        {"--jobs", "many", "face.bmp"},
        {"--jobs", "0x10", "face.bmp"},
        {"--jobs", "", "face.bmp"},
        {"--jobs", "99999999999", "face.bmp"},
        {"--bogus", "face.bmp"},
        {"--mode", "dots", "face.bmp"},
        {"--fit-width", "1", "--fit-height", "1", "face.bmp"},
        {"face.bmp", "--depth"},
    };
    for (const TArguments& arguments : cases) {
        SCOPED_TRACE(Joined(arguments));
        const TProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("Try 'reliefdxf-cli --help'"), std::string::npos) << run.err;
    }
    // Looked at once after the whole list: a drawing written by any of the runs on face.bmp would
    // still be lying there.
    EXPECT_FALSE(fs::exists(folder_ / "face+.dxf"));
}

// Scripts pass numbers with spaces around them or a sign: every count takes them (the angles:
// RenderCommandTest).
TEST_F(CommandLineTest, WholeNumbersMayCarrySpacesAndAPlus) {
    // Both ways of giving a value are tried, attached with "=" and as the next argument. No shell
    // comes between, so " 3 " reaches the program with its spaces.
    const TArguments cases[] = {
        {"-j", " 3 ", "face.bmp"},
        {"--jobs=+2", "face.bmp"},
        {"--mesh", "face.stl", "--mesh-step=+5", "face.bmp"},
        {"--mesh", "face.stl", "--mesh-step", " 2 ", "face.bmp"},
    };
    for (const TArguments& arguments : cases) {
        SCOPED_TRACE(Joined(arguments));
        const TProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

// Bad --render options are usage errors whatever the build can draw.
TEST_F(CommandLineTest, BadRenderOptionsExitWithTwoAndWriteNothing) {
    // A second picture of the same name in another folder: views of several pictures are named
    // after the picture without its folder, so both would be written to v-face.png.
    fs::create_directory(folder_ / "other");
    fs::copy_file(folder_ / "face.bmp", folder_ / "other" / "face.bmp");
    // Beyond values out of range, these cover "inf", which common number parsers accept, a view
    // size without --render, and views that would overwrite the picture, the drawing or each
    // other.
    const TArguments cases[] = {
        {"--render", "v.png", "--view-size", "0x5", "face.bmp"},
        {"--render", "v.png", "--view-size", "5000x10", "face.bmp"},
        {"--render", "v.png", "--view-size", "wide", "face.bmp"},
        {"--render", "v.png", "--elevation", "91", "face.bmp"},
        {"--render", "v.png", "--azimuth", "north", "face.bmp"},
        {"--render", "v.png", "--azimuth", "inf", "face.bmp"},
        {"--view-size", "10x10", "face.bmp"},
        {"--render", "face.bmp", "face.bmp"},
        {"--render", "v.png", "-o", "v.png", "face.bmp"},
        {"--render", "v.png", "face.bmp", "other/face.bmp"},
    };
    for (const TArguments& arguments : cases) {
        SCOPED_TRACE(Joined(arguments));
        const TProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("Try 'reliefdxf-cli --help'"), std::string::npos) << run.err;
    }
    // The whole list of names is compared, so a view or drawing left under an unforeseen name
    // fails the test too.
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"face.bmp", "other", "wide.bmp"}));
}

TEST_F(CommandLineTest, WritesBesideThePictureAndReportsTheCount) {
    const TProgramRun run = Run({"face.bmp"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "face+.dxf: 1203 entities\n");
    // Checked apart from the exit code, because a drawing with a warning also exits with 0.
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::exists(folder_ / "face+.dxf"));
}

// Settings the export takes but whose drawing is empty or mirrored are written as asked, and
// said on stderr.
TEST_F(CommandLineTest, DoubtfulDrawingsAreWrittenAndWarnedOf) {
    // The mirrored cases give a matrix height because the default is the picture's height times
    // the scale: at scale -1 it would be -48, and the drawing would be empty instead. Threshold
    // 766 draws no warning, since three components add up to 765 at most and every pixel is darker
    // than that.
    const std::pair<TArguments, std::string> cases[] = {
        {{"--matrix-height", "-1", "face.bmp"},
         "face+.dxf: warning: the drawing is empty: the matrix height is below zero"},
        {{"--scale", "-1", "--matrix-height", "3", "face.bmp"},
         "face+.dxf: warning: the scale is below zero: the drawing is mirrored"},
        {{"--mode", "bw", "--threshold", "0", "face.bmp"},
         "face+.dxf: warning: the drawing is empty: no pixel is darker than the threshold"},
        {{"--mode", "points", "--scale", "-2", "face.bmp"},
         "face+.dxf: warning: the scale is below zero: the drawing is turned through 180 degrees"},
        {{"--mode", "bw", "--scale", "0", "face.bmp"},
         "face+.dxf: warning: the scale is zero: every point of the drawing lies in one place"},
        {{"--mode", "bw", "--threshold", "766", "face.bmp"}, ""},
        {{"face.bmp"}, ""},
        // The true geometry reads the matrix height to four decimals: zero gives one profile.
        {{"--matrix-height", "-0.00001", "face.bmp"},
         "face+.dxf: warning: the drawing is empty: the matrix height is below zero"},
        {{"--true-geometry", "--matrix-height", "-0.00001", "face.bmp"}, ""},
        {{"--true-geometry", "--scale", "-1", "--matrix-height", "3", "face.bmp"},
         "face+.dxf: warning: the scale is below zero: the drawing is mirrored"},
    };
    for (const auto& [arguments, warning] : cases) {
        SCOPED_TRACE(Joined(arguments));
        // The runs share one output name; without the removal, a drawing from the run before would
        // pass for this one's.
        fs::remove(folder_ / "face+.dxf");
        const TProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(fs::exists(folder_ / "face+.dxf"));
        // An empty text stands for a run that must stay silent, so stderr is compared whole; a
        // warning is only searched for.
        if (warning.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find("reliefdxf-cli: " + warning), std::string::npos) << run.err;
    }
}

TEST_F(CommandLineTest, VersionNamesTheProgramAndItsVersion) {
    const TProgramRun run = Run({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The macro has to be a string literal, as it is joined to its neighbours at compile time.
    EXPECT_EQ(run.out, "reliefdxf-cli " RELIEFDXF_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

// The program copied into an installed layout, <root>/bin, with no template beside it.
TEST_F(CommandLineTest, InstalledProgramUsesTheSharedTemplate) {
#ifdef RELIEFDXF_CLI_EMULATED
    GTEST_SKIP() << "the emulated program starts through a script, which a copy cannot stand for";
#endif
    const fs::path bin = folder_ / "root" / "bin";
    const fs::path shared = folder_ / "root" / "share" / "reliefdxf";
    fs::create_directories(bin);
    // The file name is taken from the built program, which keeps an ending such as ".exe" where
    // the system needs one.
    const fs::path program = bin / fs::path(RELIEFDXF_CLI).filename();
    fs::copy_file(RELIEFDXF_CLI, program);
    // Group code 999 is a DXF comment. The word after it marks the template, and the drawing's
    // first lines then tell which template was used.
    test::WriteFile(folder_ / "own.dxf", "999\nOWN\n" + std::string(test::kEntitiesTemplate));

    // The order of the three runs matters: this one and the next need the shared template to be
    // absent, and it is created only for the last.
    TProgramRun run = RunCli({"face.bmp"}, folder_.Path(), program.string());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "reliefdxf-cli: Cannot find the template 'or.dxf': it is neither at '" +
                           (bin / "or.dxf").string() + "' nor at '" + (shared / "or.dxf").string() +
                           "'\n");
    EXPECT_FALSE(fs::exists(folder_ / "face+.dxf"));

    // A template named by the user is enough by itself, even though neither of the usual places
    // has one.
    run = RunCli({"--template", "own.dxf", "face.bmp"}, folder_.Path(), program.string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The template was written with "\n" and the drawing has "\r\n": 3 + 2 + 3 + 2 makes the 10
    // characters compared.
    EXPECT_EQ(ReadFile(folder_ / "face+.dxf").substr(0, 10), "999\r\nOWN\r\n");

    fs::create_directories(shared);
    test::WriteFile(shared / "or.dxf", "999\nSHARED\n" + std::string(test::kEntitiesTemplate));
    run = RunCli({"face.bmp"}, folder_.Path(), program.string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(folder_ / "face+.dxf").substr(0, 13), "999\r\nSHARED\r\n");
}

// A build without Qt (Windows) reads BMP alone, says so for each other picture and each view,
// and converts the BMP pictures beside them.
TEST_F(CommandLineTest, ABuildWithoutQtSaysItReadsBmpOnly) {
    // Decided when the test runs, not by the preprocessor, so the test is compiled in every build
    // and shows up as skipped where it does not apply.
    if (!cli::kBmpOnlyBuild)
        GTEST_SKIP() << "this build reads other pictures with reliefdxf-cli-qt";
    test::WriteFile(folder_ / "grey.png", test::SmallPng());
    // The unreadable picture comes first, to show that the one after it is still converted
    // although the exit code is 3.
    TProgramRun run = Run({"grey.png", "face.bmp"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "face+.dxf: 1203 entities\n");
    EXPECT_EQ(run.err,
              "reliefdxf-cli: grey.png: Cannot load picture 'grey.png': this build reads BMP "
              "pictures only\n");
    run = Run({"--render", "view.png", "face.bmp"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err,
              "reliefdxf-cli: this build reads BMP pictures only and cannot write --render "
              "views\n");
    EXPECT_FALSE(fs::exists(folder_ / "view.png"));
}

TEST_F(CommandLineTest, PolylinesAndMeshesReportTheirCounts) {
    // 48 rows give 49 profiles, one polyline each, and points stand at the pixels' corners: 65 x
    // 49 = 3185. A mesh step that does not divide the picture rounds the cells up: step 4 gives 16
    // x 12 cells and 384 triangles, step 5 gives 13 x 10 cells and 260.
    const std::pair<TArguments, std::string> cases[] = {
        {{"--geometry", "polyline", "face.bmp"}, "face+.dxf: 49 entities\n"},
        {{"--geometry", "lines", "face.bmp"}, "face+.dxf: 1203 entities\n"},
        // 64 x 48 pixels, two triangles each; a base adds two for each of the 224 cells along
        // the edge (walls) and 222 for the bottom.
        {{"--mesh", "face.stl", "face.bmp"}, "face.stl: 6144 triangles\n"},
        {{"--mesh", "face.stl", "--mesh-base", "5", "face.bmp"}, "face.stl: 6814 triangles\n"},
        {{"--mesh", "face.stl", "--mesh-step", "4", "face.bmp"}, "face.stl: 384 triangles\n"},
        {{"--mesh", "face.stl", "--mesh-step", "5", "face.bmp"}, "face.stl: 260 triangles\n"},
        // The true geometry on the sample: 49 profiles over 48 rows whose sums change as often
        // as the default's steps; its mesh keeps the corners.
        {{"--true-geometry", "face.bmp"}, "face+.dxf: 1203 entities\n"},
        {{"--true-geometry", "--geometry", "polyline", "face.bmp"}, "face+.dxf: 49 entities\n"},
        {{"--true-geometry", "--mode", "points", "face.bmp"}, "face+.dxf: 3185 entities\n"},
        {{"--true-geometry", "--mesh", "face.stl", "--mesh-base", "5", "face.bmp"},
         "face.stl: 6814 triangles\n"},
    };
    for (const auto& [arguments, report] : cases) {
        SCOPED_TRACE(Joined(arguments));
        const TProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The whole output is compared, so a run with --mesh must report the mesh and no drawing
        // beside it.
        EXPECT_EQ(run.out, report);
    }
}

TEST_F(CommandLineTest, ProgramMessagesExitWithOneAndKeepThePreviousOutput) {
    test::WriteFile(folder_ / "face+.dxf", "OLD");
    // The scale of zero is refused here in the default mode, whereas --mode bw writes its drawing
    // with a warning. A bad threshold adds a second line naming the option and the text; a bad fit
    // size gives the message alone.
    const std::pair<TArguments, std::string> cases[] = {
        {{"--scale", "0", "face.bmp"}, "маштаб не должен быть равен нулю!\n"},
        {{"--step", "0", "face.bmp"}, "шаг между строками не должен быть равен нулю!\n"},
        {{"--true-geometry", "--step", "0", "face.bmp"},
         "шаг между строками не должен быть равен нулю!\n"},
        {{"--mode", "bw", "--threshold", "abc", "face.bmp"},
         "не правильно введена граница чуствительности!\n--threshold: 'abc' is not a valid "
         "number\n"},
        {{"--fit-width", "abc", "face.bmp"}, "не правильно введен размер!\n"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(Joined(arguments));
        const TProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1);
        // Compared whole: with a single picture the message stands without the picture's name or
        // the program's.
        EXPECT_EQ(run.err, message);
        EXPECT_EQ(ReadFile(folder_ / "face+.dxf"), "OLD");
    }
}

TEST_F(CommandLineTest, OtherErrorsExitWithThree) {
    test::WriteFile(folder_ / "face+.dxf", "OLD");
    // A bad depth ends with 3, where a bad threshold ends with 1. A decimal comma is not accepted.
    // At scale 1e10 the 64 pixels of face.bmp reach 6.4E11, past the limit of 1E11 that the true
    // geometry sets.
    const std::pair<TArguments, std::string> cases[] = {
        {{"missing.bmp"}, "Cannot load picture 'missing.bmp'"},
        {{"--depth", "abc", "face.bmp"}, "--depth: 'abc' is not a valid number"},
        {{"--matrix-height", "1,5", "face.bmp"}, "--matrix-height: '1,5' is not a valid number"},
        {{"--template", "none.dxf", "face.bmp"}, "Cannot open the template 'none.dxf'"},
        {{"-o", "no/such/folder.dxf", "face.bmp"}, "Cannot write 'no/such/folder.dxf'"},
        {{"--true-geometry", "--mode", "points", "--scale", "1e10", "face.bmp"},
         "--scale: The scale '1e10' puts the picture's far corner 1E11 units or more from the "
         "origin, beyond what exact coordinates reach"},
        {{"--true-geometry", "--mesh", "face.stl", "--scale", "1e10", "face.bmp"},
         "--scale: The scale '1e10' puts the picture's far corner"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(Joined(arguments));
        const TProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        // Holds for failures found at different stages: reading the picture, reading a number,
        // opening the template and opening the output.
        EXPECT_EQ(ReadFile(folder_ / "face+.dxf"), "OLD");
    }
}

TEST_F(CommandLineTest, FitWidthGivesTheScaleTheWindowWouldShow) {
    // 100 on 300 pixels: the scale box shows 0.333333333333333, read back as 0.3333.
    ASSERT_EQ(Run({"--fit-width", "100", "-o", "fit.dxf", "wide.bmp"}).exitCode, 0);
    // Typing the shortened scale must give the same file byte for byte, which an unrounded 1/3
    // would not.
    ASSERT_EQ(Run({"--scale", "0.3333", "-o", "scale.dxf", "wide.bmp"}).exitCode, 0);
    const std::string fitted = ReadFile(folder_ / "fit.dxf");
    EXPECT_EQ(fitted, ReadFile(folder_ / "scale.dxf"));
    // 300 pixels x 0.3333 = 99.99, so the drawing is slightly narrower than the 100 asked for.
    EXPECT_NE(fitted.find(" 9.99900000000000E+0001"), std::string::npos);
    // Fitting the height of 2 pixels to 1 gives the scale 0.5, the same as typing it.
    ASSERT_EQ(Run({"--fit-height", "1", "-o", "fit.dxf", "wide.bmp"}).exitCode, 0);
    // Both files are written anew here, over the pair compared above.
    ASSERT_EQ(Run({"--scale", "0.5", "-o", "scale.dxf", "wide.bmp"}).exitCode, 0);
    EXPECT_EQ(ReadFile(folder_ / "fit.dxf"), ReadFile(folder_ / "scale.dxf"));
}

TEST_F(CommandLineTest, MatrixHeightDefaultsToPictureHeightTimesScale) {
    // 2 pixels at scale 0.3333: bound 0.6666, one profile; typed 2: three profiles.
    EXPECT_EQ(Run({"--scale", "0.3333", "wide.bmp"}).out, "wide+.dxf: 1 entities\n");
    EXPECT_EQ(Run({"--scale", "0.3333", "--matrix-height", "2", "wide.bmp"}).out,
              "wide+.dxf: 3 entities\n");
    // At scale 1 the bound is 2 and belongs to the range, so the profiles lie at 0, 1 and 2. Each
    // profile of this picture is a single line, which makes the count of entities the count of
    // profiles.
    EXPECT_EQ(Run({"wide.bmp"}).out, "wide+.dxf: 3 entities\n");
}

TEST_F(CommandLineTest, PointModes) {
    // One point for each pixel corner: (300 + 1) x (2 + 1) = 903.
    EXPECT_EQ(Run({"--mode", "points", "wide.bmp"}).out, "wide+.dxf: 903 entities\n");
    // No pixel is below the default threshold of 750, so nothing is drawn; 766 is above the
    // greatest possible sum, 765, and brings all 903 points back.
    EXPECT_EQ(Run({"--mode", "bw", "wide.bmp"}).out, "wide+.dxf: 0 entities\n");
    EXPECT_EQ(Run({"--mode", "bw", "--threshold", "766", "wide.bmp"}).out,
              "wide+.dxf: 903 entities\n");
}

TEST_F(CommandLineTest, BatchConvertsEveryGoodPictureAndReportsEachInOrder) {
    // It begins with the BMP signature and breaks off inside the headers, so it fails as a damaged
    // BMP and not as another format.
    test::WriteFile(folder_ / "broken.bmp", "BM not really");
    // One job works through the list in turn; with three, a later picture may be finished first,
    // and the reports must still follow the arguments.
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const TProgramRun run =
            Run({"-j", jobs, "face.bmp", "broken.bmp", "missing.bmp", "wide.bmp"});
        // One failed picture is enough for this code, even though two drawings were written.
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.out, "face+.dxf: 1203 entities\nwide+.dxf: 3 entities\n");
        const std::size_t broken =
            run.err.find("reliefdxf-cli: broken.bmp: Cannot load picture 'broken.bmp'");
        const std::size_t missing =
            run.err.find("reliefdxf-cli: missing.bmp: Cannot load picture 'missing.bmp'");
        // Both must be found before their order means anything, as a missing text would give npos
        // and could still compare as greater.
        EXPECT_NE(broken, std::string::npos) << run.err;
        EXPECT_NE(missing, std::string::npos) << run.err;
        EXPECT_LT(broken, missing);
    }
    // With several pictures each message is preceded by its picture's name, unlike in a run on one
    // picture.
    const TProgramRun messages = Run({"--scale", "0", "face.bmp", "wide.bmp"});
    EXPECT_EQ(messages.exitCode, 1);
    EXPECT_EQ(messages.err,
              "face.bmp: маштаб не должен быть равен нулю!\nwide.bmp: маштаб не должен быть равен "
              "нулю!\n");
}

// Names in UTF-8 with Cyrillic letters and spaces, as a user on any system types them: the views'
// names and the usage errors that quote them keep every letter.
TEST(RenderPathTest, ViewsAreNamedAfterPicturesWhateverTheirLetters) {
    // The program's name comes first, as in argv. With two pictures the view's name gains a hyphen
    // and the picture's name without folder or ending, placed before ".png"; the view's own folder
    // stays.
    const auto parsed = cli::ParseCommandLine(
        {"reliefdxf-cli", "--render", "виды/вид 1.png", "фото/лицо.bmp", "фон.bmp"});
    ASSERT_TRUE(parsed.request) << parsed.message;
    // Compared as paths, not as texts, so that the kind of separator between folder and name does
    // not matter.
    EXPECT_EQ(PathFromUtf8(cli::RenderPathFor(*parsed.request, "фото/лицо.bmp")),
              PathFromUtf8("виды/вид 1-лицо.png"));

    // A single picture leaves the view's name as typed, so it can collide with the picture itself.
    // Two pictures of one name in different folders collide with each other.
    const std::pair<TArguments, std::string> refused[] = {
        {{"--render", "вид.png", "вид.png"}, "--render would write over the picture 'вид.png'."},
        {{"--render", "вид.png", "фото/лицо.bmp", "лицо.bmp"},
         "--render would write '" + Utf8FromPath(PathFromUtf8("вид-лицо.png")) + "' twice"},
    };
    for (const auto& [arguments, message] : refused) {
        SCOPED_TRACE(Joined(arguments));
        TArguments command{"reliefdxf-cli"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto usage = cli::ParseCommandLine(command);
        EXPECT_EQ(usage.exitCode, cli::kExitUsage);
        // Only the beginning is compared, leaving the rest of the usage text free to change.
        EXPECT_EQ(usage.message.substr(0, message.size()), message);
    }
}

}  // namespace
}  // namespace relief
