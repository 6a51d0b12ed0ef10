#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace relief::test {

/// How a program ended, and everything it wrote.
struct TProgramRun {
    int exitCode = -1;  // -1 when a signal or the test ended it
    std::string out;
    std::string err;
};

/// A program to run: its path and arguments in UTF-8 (its own name not among them), the
/// folder it runs in, and variables set on top of this process's environment.
struct TProgramStart {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path folder;
    std::vector<std::pair<std::string, std::string>> environment;
};

/// A program running apart, its input empty and its outputs caught in files (a pipe nobody
/// reads would stop it); killed if still running when this is destroyed.
class TChildProcess {
  public:
    /// Starts it; throws std::runtime_error when it cannot.
    explicit TChildProcess(const TProgramStart& start);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    /// The system's number for the process.
    long long Id() const;
    /// Waits for its end; after `timeout` it is killed and the test fails.
    TProgramRun Finish(std::chrono::milliseconds timeout = std::chrono::seconds(60));

  private:
    struct TSystemProcess;  // the running process as the system knows it

    /// Its exit status once it has ended within `timeout` (-1 when a signal ended it).
    std::optional<int> WaitForEnd(std::chrono::milliseconds timeout);
    void Kill();

    TTempFolder captures_;  // "out" and "err", outliving the process that writes them
    std::unique_ptr<TSystemProcess> process_;
    bool finished_ = false;
};

/// Runs the program to its end (killed after `timeout`, failing the test).
TProgramRun RunProgram(const TProgramStart& start,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace relief::test
