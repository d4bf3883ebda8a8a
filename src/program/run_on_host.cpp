/*
 * Wraps the sequence in scoped objects, so that a normal end and a thrown ProgramExit both tear
 * down the music first, then the console, before the exit code is returned.
 */
#include "program/run_on_host.h"

#include <optional>

#include "console/console.h"
#include "console/output_file.h"
#include "console/program_exit.h"
#include "music/music.h"
#include "music/music_choice.h"
#include "program/sequence.h"

namespace korvane {

int RunOnHost(Device& device) {
  IgnoreFileSizeLimitSignal();
  try {
    ConsoleSession console(device);
    std::optional<MusicPlayer> music;  // none: every music call does nothing
    if (MusicWantedHere()) music.emplace();
    RunProgramSequence();
  } catch (const ProgramExit& exit) {
    return exit.exit_code;
  }
  return 0;
}

}  // namespace korvane
