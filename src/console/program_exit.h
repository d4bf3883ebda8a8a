// Every way the run ends (normal end aside) unwinds to main through this one
// exception, so that music, console and terminal clean up once, in their
// destructors.
#pragma once

namespace korvane {

// The exit codes of the program's own: Ctrl+Break, a run that cannot start
// (or whose terminal is gone), and a command line it does not take. A file
// error ends with its number.
inline constexpr int kExitBreak = 255;
inline constexpr int kExitNotStarted = 1;
inline constexpr int kExitUsageError = 2;

struct ProgramExit {
  int exit_code = 0;
};

}  // namespace korvane
