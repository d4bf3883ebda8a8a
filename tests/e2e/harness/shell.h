// Runs a shell command line and collects what it prints, for the tests of the
// program outside a terminal (install, package, command line).
#pragma once

#include <string>

namespace korvane::e2e {

struct CommandResult {
  int status = -1;     // as from wait(): WEXITSTATUS gives the exit code
  std::string output;  // standard output and standard error together
};

CommandResult Shell(const std::string& command);

// The exit code of a finished command, or -1 when it did not exit normally.
int ExitCode(const CommandResult& result);

}  // namespace korvane::e2e
