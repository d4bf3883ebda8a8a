// What the command line asks for. The run itself takes no options: the usage
// and the version are printed without touching the terminal, and any other
// argument is passed over.
#pragma once

#include <string_view>

namespace korvane {

enum class CommandLineRequest {
  kRun,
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
