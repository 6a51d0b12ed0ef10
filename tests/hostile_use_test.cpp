// What a careless user or an attacker can hand the command line: outputs that are the picture,
// pipes and endless devices, drawings larger than the disk, alone or together, interruptions,
// a report nobody reads. Each gets its exit status and message in bounded time, and leaves
// every file as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <regex>
#include <thread>

#include "child_process.h"
#include "interrupts.h"
#include "pending_drawings.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace relief {
namespace {

using test::ReadFile;
using test::Snapshot;
using test::WriteFile;

// How long a refusal may take; an emulated program (qemu-user) runs ten times slower.
#ifdef RELIEFDXF_CLI_EMULATED
constexpr auto kQuickly = 100s;
#else
constexpr auto kQuickly = 10s;
#endif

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
        // A process still running after three times that is a hang.
        const test::TProgramRun run = test::RunProgram(Start(c.arguments), 3 * kQuickly);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kQuickly);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::string& message = run.err;
        if (c.wholeMessage)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
        EXPECT_EQ(Snapshot(folder_.Path()), before);
    }
}

// A picture or template bearing an output's temporary name, an hour old, is read, never taken
// for a killed run's leftover: not for its name, nor for the mark a leftover carries, as the
// run knows the files it reads. A true leftover beside it is still removed.
TEST_F(HostileUseTest, ARunNeverRemovesAFileItReads) {
    const std::string named = "a+.dxf.00000000.tmp";
    const std::string leftover = "a+.dxf.00000001.tmp";
    const std::string picture = ReadFile(folder_ / "face.bmp");
    const std::string shipped = ReadFile(RELIEFDXF_SOURCE_DIR "/export/or.dxf");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const std::string& content;
    } cases[] = {
        {"the picture", {"-o", "a+.dxf", named}, picture},
        {"the template", {"--template", named, "a.bmp"}, shipped},
        {"the next picture of the batch", {"-j", "1", "a.bmp", named}, picture},
    };
    WriteFile(folder_ / "a.bmp", picture);
    WriteFile(folder_ / leftover, "");
    const bool marks = test::MarkAsLeftover(folder_ / leftover);
    for (const auto& c : cases) {
        for (const bool marked : {false, true}) {
            if (marked && !marks)
                continue;
            SCOPED_TRACE(std::string(c.name) + (marked ? ", marked" : ""));
            WriteFile(folder_ / named, c.content);
            WriteFile(folder_ / leftover, "LEFT");
            test::MarkAsLeftover(folder_ / leftover);
            if (marked)
                test::MarkAsLeftover(folder_ / named);
            for (const std::string& name : {named, leftover})
                fs::last_write_time(folder_ / name, fs::file_time_type::clock::now() - 1h);
            const test::TProgramRun run = test::RunProgram(Start(c.arguments), 3 * kQuickly);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_TRUE(fs::exists(folder_ / named) && ReadFile(folder_ / named) == c.content);
            EXPECT_NE(ReadFile(folder_ / "a+.dxf"), "");
            EXPECT_EQ(fs::exists(folder_ / leftover), !marks);
            fs::remove(folder_ / "a+.dxf");
            fs::remove(folder_ / named);
        }
    }
}

TEST_F(HostileUseTest, InterruptedExportLeavesNothingBehind) {
    // About 1.6 GB of LINEs: long enough to be interrupted while writing.
    test::WriteBmp24(folder_ / "face.bmp", Stripes(2000, 20));
    const std::vector<std::string> arguments{"--quiet", "--step", "0.01", "face.bmp"};
    if (fs::space(folder_.Path()).available < (std::uintmax_t{4} << 30))
        GTEST_SKIP() << "less than 4 GiB free for the drawing";
    // The tests started as a background job of a script, or by nohup, may be: the program
    // under test is started as from a terminal all the same.
    struct TIgnoredHere {
        int signal;
        void (*previous)(int) = std::signal(signal, SIG_IGN);
        ~TIgnoredHere() { std::signal(signal, previous); }
    };
    const TIgnoredHere ignoredHere[] = {{SIGINT}, {SIGHUP}};
    const std::pair<int, int> interruptions[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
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
        kill(static_cast<pid_t>(process.Id()), signal);
        EXPECT_EQ(process.Finish(30s).exitCode, exitCode);
        EXPECT_EQ(Snapshot(folder_.Path()), before);
    }
}

/// How a run without a reader for its report ended: its exit status (128 + the signal's number
/// when a signal ended it) and what it wrote on stderr.
struct TUnreadRun {
    int status;
    std::string err;
};

/// Runs the command line in `folder` with its standard output a pipe whose reader has gone,
/// or closed when `closed`; SIGPIPE, which a write to that pipe raises, is left to end it.
TUnreadRun RunUnread(const fs::path& folder, const std::vector<std::string>& arguments,
                     bool closed) {
    int ends[2];
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    const fs::path errors = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (closed)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> words{RELIEFDXF_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, RELIEFDXF_CLI, &actions, &attributes, argv.data(), environ), 0);
    close(ends[1]);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string err = ReadFile(errors);
    fs::remove(errors);
    return {WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status), err};
}

// A report nobody reads (`| head`) never stops the conversions: every picture is converted and
// the exit status tells of the drawings.
TEST_F(HostileUseTest, AReportNobodyReadsStopsNoConversion) {
    ASSERT_EQ(test::RunProgram(Start({"-o", "reference.dxf", "face.bmp"})).exitCode, 0);
    const std::string drawing = ReadFile(folder_ / "reference.dxf");
    ASSERT_FALSE(drawing.empty());
    const std::vector<std::string> pictures{"a.bmp", "b.bmp", "c.bmp", "d.bmp"};
    for (const std::string& picture : pictures)
        fs::copy_file(folder_ / "face.bmp", folder_ / picture);
    const std::tuple<const char*, bool, std::string> cases[] = {
        {"a pipe closed before the run", false,
         "reliefdxf-cli: the standard output was closed: the report is lost from 'a.bmp' on\n"},
        // What the program opens must not become its standard output and take in the report.
        {"no standard output", true, ""},
    };
    for (const auto& [what, closed, message] : cases) {
        SCOPED_TRACE(what);
        std::vector<std::string> arguments{"-j", "1"};
        arguments.insert(arguments.end(), pictures.begin(), pictures.end());
        const TUnreadRun run = RunUnread(folder_.Path(), arguments, closed);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, message);
        for (const char* output : {"a+.dxf", "b+.dxf", "c+.dxf", "d+.dxf"}) {
            EXPECT_EQ(ReadFile(folder_ / output), drawing) << output;
            fs::remove(folder_ / output);
        }
    }
}

// Drawings converted at once share their disk: of two that fit alone but not together, one is
// refused before it writes anything, rather than both running out of room.
TEST_F(HostileUseTest, DrawingsConvertedAtOnceShareTheDisksRoom) {
    // A small disk of its own: a memory file system mounted where only this run sees it.
    if (std::system("unshare --user --map-root-user --mount true 2>/dev/null") != 0)
        GTEST_SKIP() << "this system does not let a test mount a small file system of its own";
    // 251 x 251 points, 6.9 MB each, on 10 MiB.
    test::WriteBmp24(folder_ / "a.bmp", TPicture8(250, 250));
    fs::copy_file(folder_ / "a.bmp", folder_ / "b.bmp");
    fs::create_directory(folder_ / "small");
    const std::string script =
        "mount -t tmpfs -o size=10m tmpfs small && cd small && cp ../a.bmp ../b.bmp . && "
        "\"$0\" -j 2 --quiet --mode points a.bmp b.bmp; echo \"exit $?\"; ls *.dxf *.tmp";
    const test::TProgramRun run = test::RunProgram(
        {"/usr/bin/unshare",
         {"--user", "--map-root-user", "--mount", "sh", "-c", script, RELIEFDXF_CLI},
         folder_.Path(),
         {}});
    const std::string& out = run.out;
    const std::string& err = run.err;
    std::smatch written;
    ASSERT_TRUE(std::regex_match(out, written,
                                 std::regex("(a|b)\\+\\.dxf: 63001 entities\nexit 3\n"
                                            "(a|b)\\+\\.dxf\n")))
        << out << err;
    EXPECT_EQ(written[1], written[2]);
    const std::string refused = written[1] == "a" ? "b" : "a";
    const std::string message = "reliefdxf-cli: " + refused + ".bmp: Cannot write '" + refused +
                                "+.dxf': the drawing takes 6.9 MB (";
    EXPECT_EQ(err.substr(0, message.size()), message) << err;
}

// A file takes whole blocks: two drawings being written at once that fit the free room by their
// bytes but not by their blocks are not both let through, to run out of room part-way.
TEST_F(HostileUseTest, DrawingsConvertedAtOnceAreCountedInWholeBlocks) {
    if (std::system("unshare --user --map-root-user --mount true 2>/dev/null") != 0)
        GTEST_SKIP() << "this system does not let a test mount a small file system of its own";
    constexpr std::int64_t kBlock = 4096;  // a memory file system's page
    test::WriteBmp24(folder_ / "a.bmp", TPicture8(250, 250));
    const std::int64_t pictureBlocks =
        (static_cast<std::int64_t>(fs::file_size(folder_ / "a.bmp")) + kBlock - 1) / kBlock;
    // A template padded so that each drawing ends 1000 bytes into its last block: two drawings
    // then fit 2 x 1000 bytes short of their last blocks' room.
    const std::string shipped = ReadFile(RELIEFDXF_SOURCE_DIR "/export/or.dxf");
    WriteFile(folder_ / "t.dxf", shipped);
    ASSERT_EQ(test::RunProgram(Start({"--quiet", "--mode", "points", "--template", "t.dxf", "-o",
                                      "sized.dxf", "a.bmp"}),
                               3 * kQuickly)
                  .exitCode,
              0);
    const auto unpadded = static_cast<std::int64_t>(fs::file_size(folder_ / "sized.dxf"));
    std::int64_t padding = ((1000 - unpadded % kBlock) % kBlock + kBlock) % kBlock;
    if (padding < 7)
        padding += kBlock;
    // A comment: "999", then the text, each line ended by CR LF in the copy.
    WriteFile(folder_ / "t.dxf", "999\n" + std::string(padding - 7, 'x') + "\n" + shipped);
    const std::int64_t drawing = unpadded + padding;
    const std::int64_t drawingBlocks = (drawing + kBlock - 1) / kBlock;
    ASSERT_EQ(drawing % kBlock, 1000);
    fs::copy_file(folder_ / "a.bmp", folder_ / "b.bmp");
    fs::create_directory(folder_ / "small");
    // Room for both pictures, and for both drawings by their bytes, one block short of their
    // blocks.
    const std::int64_t room = 2 * pictureBlocks + 2 * drawingBlocks - 1;
    ASSERT_GE((room - 2 * pictureBlocks) * kBlock, 2 * drawing);
    const std::string script = "mount -t tmpfs -o size=" + std::to_string(room * kBlock / 1024) +
                               "k tmpfs small && cd small && cp ../a.bmp ../b.bmp . && "
                               "\"$0\" -j 2 --quiet --mode points --template ../t.dxf a.bmp b.bmp; "
                               "echo \"exit $?\"; ls *.dxf *.tmp";
    const test::TProgramRun run = test::RunProgram(
        {"/usr/bin/unshare",
         {"--user", "--map-root-user", "--mount", "sh", "-c", script, RELIEFDXF_CLI},
         folder_.Path(),
         {{"LC_ALL", "C.UTF-8"}}},
        3 * kQuickly);
    std::smatch written;
    ASSERT_TRUE(std::regex_match(run.out, written,
                                 std::regex("(a|b)\\+\\.dxf: 63001 entities\nexit 3\n"
                                            "(a|b)\\+\\.dxf\n")))
        << run.out << run.err;
    EXPECT_EQ(written[1], written[2]);
    const std::string refused = written[1] == "a" ? "b" : "a";
    const std::string message = "reliefdxf-cli: " + refused + ".bmp: Cannot write '" + refused +
                                "+.dxf': the drawing takes 6.9 MB (" + std::to_string(drawing) +
                                " bytes) and its disk has ";
    EXPECT_EQ(run.err.substr(0, message.size()), message) << run.err;
}

// SIGINT, SIGTERM and SIGHUP (a closed terminal) remove a named temporary file and end the
// process with 128 + the signal's number; a signal ignored by whoever started the program
// (nohup) stays ignored.
TEST(PendingDrawingsDeathTest, InterruptionsRemoveNamedTemporaryFilesUnlessIgnored) {
    struct TCase {
        int signal;
        bool ignored;
        int exitCode;
    };
    const TCase cases[] = {
        {SIGINT, false, 130}, {SIGTERM, false, 143}, {SIGHUP, false, 129}, {SIGHUP, true, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.signal);
        test::TTempFolder folder;
        EXPECT_EXIT(
            {
                // Whatever the tests were started with.
                std::signal(c.signal, c.ignored ? SIG_IGN : SIG_DFL);
                platform::TSystemPendingDrawings drawings(false);
                platform::ExitCleanlyOnInterrupt(drawings);
                auto drawing = drawings.Create({"out.dxf", (folder / "out.dxf").string()}, 7);
                drawing->Write("PARTIAL", 7);
                kill(getpid(), c.signal);
                std::this_thread::sleep_for(500ms);
                drawing.reset();
                std::_Exit(0);
            },
            testing::ExitedWithCode(c.exitCode), "");
        EXPECT_TRUE(folder.Names().empty());
    }
}

}  // namespace
}  // namespace relief
