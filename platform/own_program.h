#pragma once

#include <string>
#include <vector>

namespace relief::platform {

/// The program's arguments as UTF-8, its name first, whatever the system's own encoding.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

/// The folder the running executable lies in, UTF-8; empty when the system does not say.
std::string ExecutableFolder();

/// Replaces this process with `program` run with `arguments` (its name first) and returns
/// the status it ends with; where the system cannot replace a process, runs it and waits.
/// Returns -1 when it cannot be started, with the system's reason in `failure`.
int RunInstead(const std::string& program, const std::vector<std::string>& arguments,
               std::string& failure);

}  // namespace relief::platform
