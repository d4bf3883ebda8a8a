// Every way the run ends (normal end aside) unwinds to main through this one
// exception, so that music, console and terminal clean up once, in their
// destructors.
#pragma once

namespace korvane {

struct ProgramExit {
  int exit_code = 0;
};

}  // namespace korvane
