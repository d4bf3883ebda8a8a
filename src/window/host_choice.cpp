/*
 * Applies a fixed order of rules: an explicit request wins, then a display without a terminal
 * gives the window, and all else the terminal.
 */
#include "window/host_choice.h"

#include <unistd.h>

#include <cstdlib>

namespace korvane {

namespace {

// A variable set to an empty string counts as unset.
bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

Host ChooseHost(bool window_option, bool on_terminal, bool display_present) {
  if (window_option) return Host::kWindow;
  if (!on_terminal && display_present) return Host::kWindow;
  return Host::kTerminal;
}

bool StartedOnTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

bool DisplayPresent() {
  return Named("DISPLAY") || Named("WAYLAND_DISPLAY");
}

}  // namespace korvane
