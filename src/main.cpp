// korvane-appgen: the application generator of the Korvane art group.

#include <cstdio>
#include <string_view>

#include "console/program_exit.h"
#include "program/command_line.h"
#include "program/run_on_host.h"
#include "terminal/terminal_device.h"
#include "window/host_choice.h"
#include "window/window_device.h"

namespace {

// --help and --version: standard output only, never the terminal's modes. A
// failed write (a closed pipe, a full disk) is an error, not a silent success.
int PrintText(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    std::perror("korvane-appgen: standard output");
    return korvane::kExitNotStarted;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane;
  const CommandLine line = ReadCommandLine(argc, argv);
  const CommandLineRequest request = line.request;
  switch (request) {
    case CommandLineRequest::kUsage:
      return PrintText(UsageText());
    case CommandLineRequest::kVersion:
      return PrintText(VersionText());
    case CommandLineRequest::kUsageError:
      // As GNU programs do: the reason and the usage on stderr.
      std::fprintf(stderr, "%s%.*s", UsageErrorText(line.unknown).c_str(),
                   static_cast<int>(UsageText().size()), UsageText().data());
      return kExitUsageError;
    case CommandLineRequest::kRun:
    case CommandLineRequest::kRunInWindow:
      break;
  }
  try {
    const bool window_option = request == CommandLineRequest::kRunInWindow;
    if (ChooseHost(window_option, StartedOnTerminal(), DisplayPresent()) == Host::kWindow) {
      WindowDevice window;
      const int exit_code = RunOnHost(window);
      // As on the PC, the last screen stays on display after the run.
      window.HoldLastScreen(exit_code);
      return exit_code;
    }
    TerminalDevice terminal;
    return RunOnHost(terminal);
  } catch (const StartupRefused& refused) {
    std::fprintf(stderr, "%s\n", refused.message.c_str());
    return kExitNotStarted;
  }
}
