#include "child_process.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace relief::test {

TProgramRun TChildProcess::Finish(std::chrono::milliseconds timeout) {
    std::optional<int> status = WaitForEnd(timeout);
    if (!status) {
        ADD_FAILURE() << "still running after " << timeout.count() << " ms";
        Kill();
        WaitForEnd(std::chrono::seconds(60));
        status = -1;
    }
    finished_ = true;
    return {*status, ReadFile(captures_ / "out"), ReadFile(captures_ / "err")};
}

TProgramRun RunProgram(const TProgramStart& start, std::chrono::milliseconds timeout) {
    TChildProcess process(start);
    return process.Finish(timeout);
}

}  // namespace relief::test
