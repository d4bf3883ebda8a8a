// korvane-appgen: the application generator of the Korvane art group.

#include <cstdio>

#include "console/console.h"
#include "console/output_file.h"
#include "console/program_exit.h"
#include "music/music.h"
#include "program/sequence.h"
#include "terminal/terminal_device.h"

int main() {
  using namespace korvane;
  IgnoreFileSizeLimitSignal();
  try {
    TerminalDevice device;
    ConsoleSession console(device);
    MusicPlayer music;
    RunProgramSequence();
  } catch (const ProgramExit& exit) {
    return exit.exit_code;
  } catch (const StartupRefused& refused) {
    std::fprintf(stderr, "%s\n", refused.message.c_str());
    return 1;
  }
  return 0;
}
