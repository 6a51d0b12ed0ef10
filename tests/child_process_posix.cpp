#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "child_process.h"

extern char** environ;

namespace relief::test {

struct TChildProcess::TSystemProcess {
    pid_t id = -1;
};

namespace {

/// Pointers to the texts, ended by a null one, as exec takes them.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> Environment(const TProgramStart& start) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        bool replaced = false;
        for (const auto& [name, value] : start.environment)
            replaced = replaced || text.starts_with(name + "=");
        if (!replaced)
            variables.push_back(text);
    }
    for (const auto& [name, value] : start.environment)
        variables.push_back(name + "=" + value);
    return variables;
}

int OpenFile(const std::filesystem::path& path, int flags) {
    const int file = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (file < 0)
        throw std::runtime_error("cannot open '" + path.string() + "': " + std::strerror(errno));
    return file;
}

}  // namespace

TChildProcess::TChildProcess(const TProgramStart& start)
    : process_(std::make_unique<TSystemProcess>()) {
    std::vector<std::string> arguments{start.program};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    std::vector<std::string> environment = Environment(start);
    // Everything the child needs is made before the fork: after it, only calls that take no
    // locks are safe.
    const std::vector<char*> argv = Pointers(arguments);
    const std::vector<char*> envp = Pointers(environment);
    const std::string folder = start.folder.empty() ? "." : start.folder.string();
    const int input = OpenFile("/dev/null", O_RDONLY);
    const int out = OpenFile(captures_ / "out", O_WRONLY | O_CREAT | O_TRUNC);
    const int err = OpenFile(captures_ / "err", O_WRONLY | O_CREAT | O_TRUNC);
    process_->id = fork();
    if (process_->id == 0) {
        // Started as from a terminal, with the interruptions at their defaults, however the
        // tests were started (a background job of a script ignores SIGINT, nohup SIGHUP): the
        // program rightly keeps a signal ignored by whoever started it.
        for (const int interruption : {SIGINT, SIGTERM, SIGHUP})
            signal(interruption, SIG_DFL);
        if (chdir(folder.c_str()) == 0 && dup2(input, 0) == 0 && dup2(out, 1) == 1 &&
            dup2(err, 2) == 2)
            execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(input);
    close(out);
    close(err);
    if (process_->id < 0)
        throw std::runtime_error("cannot start '" + start.program + "': " + std::strerror(errno));
}

TChildProcess::~TChildProcess() {
    if (finished_)
        return;
    Kill();
    WaitForEnd(std::chrono::seconds(60));
}

long long TChildProcess::Id() const {
    return process_->id;
}

std::optional<int> TChildProcess::WaitForEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(process_->id, &status, WNOHANG);
        if (ended == process_->id)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TChildProcess::Kill() {
    kill(process_->id, SIGKILL);
}

}  // namespace relief::test
