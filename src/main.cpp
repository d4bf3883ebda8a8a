// korvane-appgen: the application generator of the Korvane art group.

#include <cstdio>
#include <string_view>

#include "console/console.h"
#include "console/program_exit.h"
#include "music/music.h"
#include "program/command_line.h"
#include "program/sequence.h"
#include "terminal/terminal_device.h"

namespace {

// --help and --version: standard output only, never the terminal's modes. A
// failed write (a closed pipe, a full disk) is an error, not a silent success.
int PrintText(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    std::perror("korvane-appgen: standard output");
    return 1;
  }
  return 0;
}

int RunProgram() {
  using namespace korvane;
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

}  // namespace

int main(int argc, char** argv) {
  using korvane::CommandLineRequest;
  switch (korvane::ReadCommandLine(argc, argv)) {
    case CommandLineRequest::kUsage:
      return PrintText(korvane::UsageText());
    case CommandLineRequest::kVersion:
      return PrintText(korvane::VersionText());
    case CommandLineRequest::kRun:
      break;
  }
  return RunProgram();
}
