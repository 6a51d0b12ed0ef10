#include "child_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_support.h"

namespace relief::test {
namespace {

/// What a program wrote to a text stream, read back as text: a Windows program's line ends
/// ("\r\n") become "\n", as on other systems.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TProgramRun TChildProcess::Finish(std::chrono::milliseconds timeout) {
    std::optional<int> status = WaitForEnd(timeout);
    if (!status) {
        ADD_FAILURE() << "still running after " << timeout.count() << " ms";
        Kill();
        WaitForEnd(std::chrono::seconds(60));
        status = -1;
    }
    finished_ = true;
    return {*status, ReadText(captures_ / "out"), ReadText(captures_ / "err")};
}

TProgramRun RunProgram(const TProgramStart& start, std::chrono::milliseconds timeout) {
    TChildProcess process(start);
    return process.Finish(timeout);
}

}  // namespace relief::test
