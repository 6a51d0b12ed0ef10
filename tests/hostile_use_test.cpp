// What a careless user or an attacker can hand the command line: outputs that are the picture,
// pipes and endless devices, drawings larger than the disk, interruptions. Each gets its exit
// status and message in bounded time, and leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "child_process.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace relief {
namespace {

using test::ReadFile;
using test::Snapshot;
using test::WriteFile;

/// A picture of black and white columns: every profile over it breaks at every column.
TPicture8 Stripes(int width, int height) {
    TPicture8 picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2)
            picture.At(x, y) = {0, 0, 0};
    }
    return picture;
}

/// A folder with the sample picture, a previous drawing, links back to the picture and a pipe.
class HostileUseTest : public testing::Test {
  protected:
    HostileUseTest() {
        fs::copy_file(RELIEFDXF_SOURCE_DIR "/examples/face.bmp", folder_ / "face.bmp");
        fs::copy_file(folder_ / "face.bmp", folder_ / "same.bmp");
        WriteFile(folder_ / "face+.dxf", "A PREVIOUS DRAWING\r\n");
        fs::create_symlink("face.bmp", folder_ / "link.dxf");
        fs::create_hard_link(folder_ / "face.bmp", folder_ / "hard.dxf");
        EXPECT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    }

    /// The command line in the folder, in the C locale so that system errors read the same
    /// everywhere.
    test::TProgramStart Start(const std::vector<std::string>& arguments) const {
        return {RELIEFDXF_CLI, arguments, folder_.Path(), {{"LC_ALL", "C.UTF-8"}}};
    }

    test::TTempFolder folder_;
};

TEST_F(HostileUseTest, EachGetsItsStatusAndMessageQuicklyAndLosesNothing) {
    test::WriteBmp24(folder_ / "stripes.bmp", Stripes(1000, 10));
    // 10^7 profiles 0.0001 apart over rows of 1000 stripes: 3.8 TB of LINEs.
    const std::int64_t stripesDrawing = 3781099898277;
    struct TCase {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;  // stderr, or its start when `wholeMessage` is false
        bool wholeMessage = true;
    };
    const std::string cannotWrite = "reliefdxf-cli: Cannot write '";
    const TCase cases[] = {
        {"the picture as the output",
         {"-o", "same.bmp", "same.bmp"},
         3,
         cannotWrite + "same.bmp': it is the picture 'same.bmp' itself\n"},
        {"a link to the picture as the output",
         {"-o", "link.dxf", "face.bmp"},
         3,
         cannotWrite + "link.dxf': it is the picture 'face.bmp' itself\n"},
        {"a hard link to the picture as the output",
         {"-o", "hard.dxf", "face.bmp"},
         3,
         cannotWrite + "hard.dxf': it is the picture 'face.bmp' itself\n"},
        {"an endless device as the template",
         {"--template", "/dev/zero", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot read the template '/dev/zero': it is not a regular file\n"},
        {"a pipe as the template",
         {"--template", "pipe", "face.bmp"},
         3,
         "reliefdxf-cli: Cannot read the template 'pipe': it is not a regular file\n"},
        {"a pipe as the output",
         {"-o", "pipe", "face.bmp"},
         3,
         cannotWrite + "pipe': it is a pipe\n"},
        {"the null device as the output", {"-o", "/dev/null", "face.bmp"}, 0, ""},
        {"a drawing larger than the disk",
         {"--scale", "100", "--step", "0.0001", "stripes.bmp"},
         3,
         cannotWrite + "stripes+.dxf': the drawing takes 3.8 TB (" +
             std::to_string(stripesDrawing) + " bytes) and its disk has ",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exitCode == 3 && !c.wholeMessage &&
            fs::space(folder_.Path()).available >= static_cast<std::uintmax_t>(stripesDrawing)) {
            std::cout << "Row '" << c.name << "' left out: the disk has room for it\n";
            continue;
        }
        const auto before = Snapshot(folder_.Path());
        const auto start = std::chrono::steady_clock::now();
        // A process still running after 30 s is a hang.
        const test::TProgramRun run = test::RunProgram(Start(c.arguments), 30s);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::string& message = run.err;
        if (c.wholeMessage)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
        EXPECT_EQ(Snapshot(folder_.Path()), before);
    }
}

TEST_F(HostileUseTest, InterruptedExportLeavesNothingBehind) {
    // About 1.6 GB of LINEs: long enough to be interrupted while writing.
    test::WriteBmp24(folder_ / "face.bmp", Stripes(2000, 20));
    const std::vector<std::string> arguments{"--quiet", "--step", "0.01", "face.bmp"};
    if (fs::space(folder_.Path()).available < (std::uintmax_t{4} << 30))
        GTEST_SKIP() << "less than 4 GiB free for the drawing";
    const std::pair<int, int> interruptions[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& [signal, exitCode] : interruptions) {
        SCOPED_TRACE(signal);
        const auto before = Snapshot(folder_.Path());
        test::TChildProcess process(Start(arguments));
        // Interrupted once the drawing has started: its file is open, named or not.
        const fs::path files = "/proc/" + std::to_string(process.Id()) + "/fd";
        auto writing = [&] {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(files, error)) {
                const std::string target = fs::read_symlink(entry.path(), error).string();
                if (target.starts_with(folder_.Path().string()) &&
                    target.find("face+.dxf") == std::string::npos &&
                    target.find("face.bmp") == std::string::npos)
                    return true;
            }
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!writing() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(writing()) << "the export never started writing";
        process.Interrupt(signal);
        EXPECT_EQ(process.Finish(30s).exitCode, exitCode);
        EXPECT_EQ(Snapshot(folder_.Path()), before);
    }
}

}  // namespace
}  // namespace relief
