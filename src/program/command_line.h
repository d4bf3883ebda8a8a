// What the command line asks for: a run (in the terminal, or with --window
// in a window on the desktop), or the usage or the version, printed without
// touching the terminal. The run itself takes no options: any other argument
// is a usage error.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

enum class CommandLineRequest {
  kRun,
  kRunInWindow,
  kUsage,
  kVersion,
  kUsageError,  // an argument the program does not know
};

struct CommandLine {
  CommandLineRequest request = CommandLineRequest::kRun;
  std::string_view unknown = {};  // the argument a usage error is about
};

// Any argument the program does not know makes a usage error; otherwise the
// first option decides.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The short usage for --help: what the program does, its keys, the file it
// writes, the exit codes and where the manual page is.
std::string_view UsageText();

// The line a usage error starts with, before the usage.
std::string UsageErrorText(std::string_view unknown);

// "korvane-appgen" and the version, one line.
std::string_view VersionText();

}  // namespace korvane
