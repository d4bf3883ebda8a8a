// What the command line asks for: a run (in the terminal, or with --window
// in a window on the desktop), or the usage or the version, printed without
// touching the terminal. Any other argument is passed over.
#pragma once

#include <string_view>

namespace korvane {

enum class CommandLineRequest {
  kRun,
  kRunInWindow,
  kUsage,
  kVersion,
};

// The first argument that names an option decides; the rest are ignored.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// The short usage for --help: what the program does, its keys, the file it
// writes, the exit codes and where the manual page is.
std::string_view UsageText();

// "korvane-appgen" and the version, one line.
std::string_view VersionText();

}  // namespace korvane
