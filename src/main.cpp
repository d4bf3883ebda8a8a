// korvane-appgen: the application generator of the Korvane art group.

#include <cstdio>
#include <string_view>

#include "console/console.h"
#include "console/program_exit.h"
#include "music/music.h"
#include "program/sequence.h"
#include "terminal/terminal_device.h"
#include "window/host_choice.h"
#include "window/window_device.h"

namespace {

// One run of the program on a host; its exit code.
int RunOn(korvane::Device& device) {
  using namespace korvane;
  try {
    ConsoleSession console(device);
    MusicPlayer music;
    RunProgramSequence();
  } catch (const ProgramExit& exit) {
    return exit.exit_code;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane;
  const bool window_option = argc > 1 && std::string_view(argv[1]) == "--window";
  try {
    if (ChooseHost(window_option, StartedOnTerminal(), DisplayPresent()) == Host::kWindow) {
      WindowDevice window;
      const int exit_code = RunOn(window);
      // As on the PC, the last screen stays on display after the run.
      window.HoldLastScreen();
      return exit_code;
    }
    TerminalDevice terminal;
    return RunOn(terminal);
  } catch (const StartupRefused& refused) {
    std::fprintf(stderr, "%s\n", refused.message.c_str());
    return 1;
  }
}
