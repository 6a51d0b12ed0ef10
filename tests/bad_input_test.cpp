// Every bad input a user can give the command line: each gets its exit status and a clear
// message, and leaves every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include "child_process.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

using test::ReadFile;
using test::Snapshot;
using test::WriteFile;

/// How a row needs the machine to be.
enum class TNeed { kNothing, kReadOnlyFolder, kDiskFullDevice, kFileSizeLimit };

// One row of the table: what to pass to the program and what must come back. It is filled by
// position, so the order of the fields matters, and `need` stays last because most rows leave it
// to its default.
struct TBadInput {
    const char* name;
    std::vector<std::string> arguments;
    // In the rows, 1 goes with the Russian messages, 2 with a wrong use of the options, which ends
    // in the hint about --help, and 3 with the messages that start with the program's name.
    int exitCode;
    std::string message;  // the whole of stderr
    TNeed need = TNeed::kNothing;
};

// Builds one folder with a good picture, several bad ones and drawings that must survive. The
// single test runs all its rows in this same folder without restoring it, so a row that changes a
// file also changes what the later rows start from.
class BadInputTest : public testing::Test {
  protected:
    BadInputTest() {
        fs::copy_file(RELIEFDXF_SOURCE_DIR "/examples/face.bmp", folder_ / "face.bmp");
        // The output name a run on face.bmp takes without -o, as the row "write error midway"
        // shows. With a drawing already there, a run that wrongly succeeds or stops halfway
        // changes its contents and is noticed.
        WriteFile(folder_ / "face+.dxf", "A PREVIOUS DRAWING\r\n");
        const std::string face = ReadFile(folder_ / "face.bmp");
        // The cut leaves the header whole, so the size of the picture is still known: 64 x 48
        // pixels of 3 bytes are 9216, and with the 54 bytes of header 9270, the number the row's
        // message expects against the 1000 present.
        WriteFile(folder_ / "truncated.bmp", face.substr(0, 1000));
        // The sample's header, claiming 100000 x 100000 pixels, and nothing else.
        std::string huge = face.substr(0, 54);
        // A BMP header keeps the width at byte 18 and the height at byte 22, four bytes each,
        // lowest first: A0 86 01 00 is 0x000186A0, or 100000. The file stays 54 bytes long, as the
        // row's message says.
        for (int i = 0; i < 4; ++i)
            huge[18 + i] = huge[22 + i] = "\xA0\x86\x01\x00"[i];
        WriteFile(folder_ / "huge.bmp", huge);
        WriteFile(folder_ / "empty.bmp", "");
        fs::create_directory(folder_ / "folder.bmp");
        fs::create_directory(folder_ / "template-folder");
        fs::create_directory(folder_ / "output-folder");
        fs::create_directory(folder_ / "locked");
        // Written before the folder loses its write permission; afterwards the file could not be
        // created.
        WriteFile(folder_ / "locked" / "out.dxf", "A LOCKED DRAWING\r\n");
        // Reading and searching stay allowed, so the drawing inside can still be compared; only
        // creating, renaming and removing entries is refused.
        fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    }

    /// Why the machine cannot give what a row needs; empty when it can.
    std::string Unmet(TNeed need) const {
        // Each need is tried out on the machine instead of being derived from the system's name
        // alone, since the same system may differ by user or by what is installed.
        switch (need) {
            case TNeed::kReadOnlyFolder: {
                const fs::path probe = folder_ / "locked" / "probe";
                // The attempt is expected to fail where the permission counts, so its outcome is
                // read from the folder: no probe means the row can run. For root, whom permission
                // bits do not stop, the probe appears.
                WriteFile(probe, "");
                if (!fs::exists(probe))
                    return "";
                // Left behind, the probe would make the next check find a file whether or not the
                // folder can be written.
                fs::remove(probe);
                return "this user writes into read-only folders";
            }
            case TNeed::kDiskFullDevice:
                // Every write to this Linux device fails with ENOSPC, which stands in for a full
                // disk without filling one.
                return test::kPosix && fs::exists("/dev/full") ? "" : "no /dev/full";
            case TNeed::kFileSizeLimit:
                return test::kPosix && fs::exists("/bin/sh") ? ""
                                                             : "no /bin/sh to limit the file size";
            case TNeed::kNothing:
                return "";
        }
        // Reached only by a value outside the enumerators; without it the function could end
        // without returning a string.
        return "";
    }

    /// Runs the command line in the folder, in the C locale so that system errors read the
    /// same everywhere; under a file-size limit far below the drawing's size if asked.
    std::pair<int, std::string> Run(const TBadInput& row) {
        test::TProgramStart start{
            RELIEFDXF_CLI, row.arguments, folder_.Path(), {{"LC_ALL", "C.UTF-8"}}};
        // The shell sets the limit and then becomes the program through exec, so the exit status
        // is the program's own. After -c and the script, the shell takes the next argument as $0
        // and the others as $@: for {"face.bmp"} these are the program's path and face.bmp. An
        // ignored signal stays ignored across exec. With the 512-byte blocks of POSIX, 16 of them
        // are 8192 bytes.
        if (row.need == TNeed::kFileSizeLimit) {
            // Ignoring SIGXFSZ turns the limit into a write error, as a full disk gives.
            start.arguments.insert(
                start.arguments.begin(),
                {"-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\"", start.program});
            // Only now, because the inserted arguments above still needed the program's own path.
            start.program = "/bin/sh";
        }
        const test::TProgramRun run = test::RunProgram(start, std::chrono::seconds(30));
        // Standard output is dropped here: the rows judge the exit status and stderr alone.
        return {run.exitCode, run.err};
    }

    test::TTempFolder folder_;
};

// Runs the rows in order and checks three things after each: the status, the whole of stderr and
// the folder's contents. A new kind of bad input needs only a new row, with a `need` if not every
// machine can produce it.
TEST_F(BadInputTest, EachGetsItsStatusAndMessageAndLosesNothing) {
    // Expected both for a step that rounds to zero, such as -0.00004 at four decimals, and for one
    // too small to count: doubles near 1e15 lie 0.125 apart, so adding 0.0001 to one changes
    // nothing.
    const std::string kStepMessage = "шаг между строками не должен быть равен нулю!\n";
    // The leading line break ends the sentence before it, so the rows that use this write their
    // message without one.
    const std::string kTryHelp = "\nTry 'reliefdxf-cli --help' for more information.\n";
    // Some expected numbers follow from the row's own arguments: a height of 1e9 in steps of 0.25
    // gives 4000000000 steps and one profile more, 4000000001, far above the 16777216 allowed. The
    // value 'nan' for --scale appears twice on purpose: the status is 1 without --mode, but 3 with
    // the points mode.
    const TBadInput rows[] = {
        {"depth",
         {"--depth", "abc", "face.bmp"},
         3,
         "reliefdxf-cli: --depth: 'abc' is not a valid number\n"},
        // As long as a Windows command line allows (32767 characters).
        {"long depth, quoted by its start",
         {"--depth", std::string(30000, '7') + "x", "face.bmp"},
         3,
         "reliefdxf-cli: --depth: '" + std::string(40, '7') + "...' is not a valid number\n"},
        {"scale",
         {"--scale", "abc", "face.bmp"},
         1,
         "маштаб не должен быть равен нулю!\n--scale: 'abc' is not a valid number\n"},
        {"scale nan",
         {"--scale", "nan", "face.bmp"},
         1,
         "маштаб не должен быть равен нулю!\n--scale: 'nan' is not a valid number\n"},
        {"scale 1e300",
         {"--scale", "1e300", "face.bmp"},
         1,
         "маштаб не должен быть равен нулю!\n--scale: '1e300' is out of range\n"},
        {"scale rounding to zero",
         {"--scale", "0.00001", "face.bmp"},
         1,
         "маштаб не должен быть равен нулю!\n--scale: '0.00001' rounds to zero at four decimals\n"},
        {"scale far below a ten-thousandth",
         {"--scale", "-1e-300", "face.bmp"},
         1,
         "маштаб не должен быть равен нулю!\n--scale: '-1e-300' rounds to zero at four "
         "decimals\n"},
        {"scale nan, points",
         {"--scale", "nan", "--mode", "points", "face.bmp"},
         3,
         "reliefdxf-cli: --scale: 'nan' is not a valid number\n"},
        {"step",
         {"--step", "1,5", "face.bmp"},
         3,
         "reliefdxf-cli: --step: '1,5' is not a valid number\n"},
        {"matrix height",
         {"--matrix-height", "4 8", "face.bmp"},
         3,
         "reliefdxf-cli: --matrix-height: '4 8' is not a valid number\n"},
        {"threshold",
         {"--mode", "bw", "--threshold", "7.5.0", "face.bmp"},
         1,
         "не правильно введена граница чуствительности!\n--threshold: '7.5.0' is not a valid "
         "number\n"},
        {"scale zero", {"--scale", "0", "face.bmp"}, 1, "маштаб не должен быть равен нулю!\n"},
        {"step zero", {"--step", "-0.00004", "face.bmp"}, 1, kStepMessage},
        {"huge matrix height, a step that no longer moves",
         {"--matrix-height", "1e15", "--step", "0.0001", "face.bmp"},
         1,
         kStepMessage},
        {"huge matrix height, a small step",
         {"--matrix-height", "1e9", "--step", "0.25", "face.bmp"},
         3,
         "reliefdxf-cli: --matrix-height: The matrix height '1e9' with the line step '0.25' gives "
         "4000000001 "
         "profiles of 65 moves: an export takes at most 16777216 profiles and 68719476736 "
         "moves\n"},
        {"missing picture",
         {"missing.bmp"},
         3,
         "reliefdxf-cli: Cannot load picture 'missing.bmp': No such file or directory\n"},
        {"folder as the picture",
         {"folder.bmp"},
         3,
         "reliefdxf-cli: Cannot load picture 'folder.bmp': it is a folder\n"},
        {"truncated picture",
         {"truncated.bmp", "-o", "face+.dxf"},
         3,
         "reliefdxf-cli: Cannot load picture 'truncated.bmp': the file is truncated: its 64 x 48 "
         "pixels need 9270 "
         "bytes, it has 1000\n"},
        {"100000 x 100000 header",
         {"huge.bmp", "-o", "face+.dxf"},
         3,
         "reliefdxf-cli: Cannot load picture 'huge.bmp': its header claims 100000 x 100000 pixels, "
         "more than a file "
         "of 54 bytes can hold\n"},
        {"empty picture file",
         {"empty.bmp", "-o", "face+.dxf"},
         3,
         "reliefdxf-cli: Cannot load picture 'empty.bmp': the file is empty\n"},
        {"missing template",
         {"--template", "none.dxf", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot open the template 'none.dxf': No such file or directory\n"},
        {"folder as the template",
         {"--template", "template-folder", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot read the template 'template-folder': it is a folder\n"},
        {"output in a missing folder",
         {"-o", "no/such/out.dxf", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot write 'no/such/out.dxf': No such file or directory\n"},
        {"output in a read-only folder",
         {"-o", "locked/out.dxf", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot write 'locked/out.dxf': Permission denied\n",
         TNeed::kReadOnlyFolder},
        {"folder as the output",
         {"-o", "output-folder", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot write 'output-folder': it is a folder\n"},
        {"full disk",
         {"-o", "/dev/full", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot write '/dev/full': No space left on device\n",
         TNeed::kDiskFullDevice},
        {"write error midway",
         {"face.bmp"},
         3,
         "reliefdxf-cli: Cannot write 'face+.dxf': File too large\n",
         TNeed::kFileSizeLimit},
        {"drawing over its picture",
         {"-o", "face.bmp", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot write 'face.bmp': it is the picture 'face.bmp' itself\n"},
        {"unknown geometry",
         {"--geometry", "arcs", "face.bmp"},
         2,
         "Unknown geometry 'arcs': use lines or polyline." + kTryHelp},
        {"polylines of points",
         {"--mode", "points", "--geometry", "polyline", "face.bmp"},
         2,
         "--geometry polyline applies to the lines mode only." + kTryHelp},
        {"mesh step zero",
         {"--mesh", "face.stl", "--mesh-step", "0", "face.bmp"},
         2,
         "--mesh-step needs a whole number of at least 1, not '0'." + kTryHelp},
        {"mesh step negative",
         {"--mesh", "face.stl", "--mesh-step", "-3", "face.bmp"},
         2,
         "--mesh-step needs a whole number of at least 1, not '-3'." + kTryHelp},
        {"mesh step text",
         {"--mesh", "face.stl", "--mesh-step", "two", "face.bmp"},
         2,
         "--mesh-step needs a whole number of at least 1, not 'two'." + kTryHelp},
        {"mesh step too large",
         {"--mesh", "face.stl", "--mesh-step", "99999999999999999999", "face.bmp"},
         2,
         "--mesh-step needs a whole number from 1 to 9223372036854775807: "
         "'99999999999999999999' is too large." +
             kTryHelp},
        {"jobs too large",
         {"--jobs", "+99999999999", "face.bmp"},
         2,
         "--jobs needs a whole number from 1 to 2147483647: '+99999999999' is too large." +
             kTryHelp},
        {"mesh base negative",
         {"--mesh", "face.stl", "--mesh-base", "-1", "face.bmp"},
         2,
         "--mesh-base needs a number above zero, not '-1'." + kTryHelp},
        {"mesh base text",
         {"--mesh", "face.stl", "--mesh-base", "thick", "face.bmp"},
         2,
         "--mesh-base needs a number above zero, not 'thick'." + kTryHelp},
        {"mesh step without a mesh",
         {"--mesh-step", "2", "face.bmp"},
         2,
         "--mesh-step needs --mesh." + kTryHelp},
        {"mesh with a drawing's option",
         {"--mesh", "face.stl", "--template", "or.dxf", "face.bmp"},
         2,
         "--mesh writes a mesh instead of a drawing: leave out --template." + kTryHelp},
        {"meshes of two pictures",
         {"--mesh", "face.stl", "face.bmp", "face.bmp"},
         2,
         "--mesh names one mesh: give one PICTURE with it." + kTryHelp},
        {"mesh at scale zero",
         {"--mesh", "face.stl", "--scale", "0", "face.bmp"},
         1,
         "маштаб не должен быть равен нулю!\n"},
        {"mesh over its picture",
         {"--mesh", "face.bmp", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot write 'face.bmp': it is the picture 'face.bmp' itself\n"},
        {"mesh in a read-only folder",
         {"--mesh", "locked/out.stl", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot write 'locked/out.stl': Permission denied\n",
         TNeed::kReadOnlyFolder},
        {"mesh on a full disk",
         {"--mesh", "/dev/full", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot write '/dev/full': No space left on device\n",
         TNeed::kDiskFullDevice},
        {"mesh write error midway",
         {"--mesh", "face.stl", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot write 'face.stl': File too large\n",
         TNeed::kFileSizeLimit},
    };
    for (const TBadInput& row : rows) {
        // The checks below are the same lines for every row, so a failure names its row only
        // through this.
        SCOPED_TRACE(row.name);
        // Asked before the snapshot is taken, so that the probe file plays no part in the
        // comparison.
        if (const std::string unmet = Unmet(row.need); !unmet.empty()) {
            std::cout << "Row '" << row.name << "' left out: " << unmet << "\n";
            // Goes on to the next row; GTEST_SKIP would return from the test and leave out all the
            // rows after this one.
            continue;
        }
        // Taken anew for each row, so that damage done by one is not reported again by those after
        // it.
        const std::map<std::string, std::string> before = Snapshot(folder_.Path());
        const auto [exitCode, message] = Run(row);
        // EXPECT rather than ASSERT: a wrong status still lets the message and the files be
        // checked, and the remaining rows run.
        EXPECT_EQ(exitCode, row.exitCode);
        EXPECT_EQ(message, row.message);
        // The maps must be equal as a whole, so an added or missing entry fails the row just as a
        // changed one does.
        EXPECT_EQ(Snapshot(folder_.Path()), before);
    }
}

}  // namespace
}  // namespace relief
