#include "program/run_on_host.h"

#include "console/console.h"
#include "console/output_file.h"
#include "console/program_exit.h"
#include "music/music.h"
#include "program/sequence.h"

namespace korvane {

int RunOnHost(Device& device) {
  IgnoreFileSizeLimitSignal();
  try {
    ConsoleSession console(device);
    MusicPlayer music;
    RunProgramSequence();
  } catch (const ProgramExit& exit) {
    return exit.exit_code;
  }
  return 0;
}

}  // namespace korvane
