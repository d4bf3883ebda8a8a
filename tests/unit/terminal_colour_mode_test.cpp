// The colour depth chosen from what the environment says of the terminal.
#include <gtest/gtest.h>

#include "terminal/terminal_device.h"

namespace korvane {
namespace {

// Runs ColorModeFor over a table of environments and compares each result with the expected mode.
// A Case pairs an environment, written as a braced list, with its mode, and a single loop checks
// them. The rows carry no names, so a failure is recognised by the variables it prints.
struct Case {
  TerminalEnvironment env;
  ColorMode expected;
};

TEST(TerminalColourMode, ChosenFromTermColortermAndTermProgram) {
  // The braces fill TerminalEnvironment by position: TERM, COLORTERM, TERM_PROGRAM, XTERM_VERSION,
  // VTE_VERSION, KONSOLE_VERSION, then a flag. Members left off the end take their defaults, and a
  // member inserted in between would shift the values of the longer rows. In fifth place "7006"
  // raises xterm-256color to true colour, while "3405" leaves it at 256.
  const Case cases[] = {
      {{"xterm-256color", "truecolor", nullptr}, ColorMode::kTrueColor},
      {{"xterm", "24bit", nullptr}, ColorMode::kTrueColor},
      {{"xterm-kitty", nullptr, nullptr}, ColorMode::kTrueColor},
      {{"alacritty", nullptr, nullptr}, ColorMode::kTrueColor},
      {{"foot-extra", nullptr, nullptr}, ColorMode::kTrueColor},
      {{"xterm-direct", nullptr, nullptr}, ColorMode::kTrueColor},
      {{"xterm-256color", nullptr, "iTerm.app"}, ColorMode::kTrueColor},
      {{"xterm-256color", nullptr, "WezTerm"}, ColorMode::kTrueColor},
      {{"xterm-256color", nullptr, nullptr}, ColorMode::kIndexed256},
      {{"screen-256color", nullptr, nullptr}, ColorMode::kIndexed256},
      {{"tmux-256color", "", nullptr}, ColorMode::kIndexed256},
      {{"xterm-256color", nullptr, "Apple_Terminal"}, ColorMode::kIndexed256},
      {{"linux", nullptr, nullptr}, ColorMode::kLinuxConsole},
      {{"xterm", nullptr, nullptr}, ColorMode::kIndexed16},
      {{"vt220", nullptr, nullptr}, ColorMode::kIndexed16},
      {{nullptr, nullptr, nullptr}, ColorMode::kIndexed16},
      {{"screen", "yes", nullptr}, ColorMode::kIndexed16},
      {{"xterm", nullptr, nullptr, "XTerm(379)"}, ColorMode::kTrueColor},
      {{"xterm-256color", nullptr, nullptr, nullptr, "7006"}, ColorMode::kTrueColor},
      {{"xterm-256color", nullptr, nullptr, nullptr, "3405"}, ColorMode::kIndexed256},
      {{"xterm-256color", nullptr, nullptr, nullptr, nullptr, "230805"}, ColorMode::kTrueColor},
      {{"screen-256color", nullptr, nullptr, "XTerm(379)"}, ColorMode::kIndexed256},
      {{"tmux", nullptr, nullptr, nullptr, "7006"}, ColorMode::kIndexed16},
      {{"tmux-256color", nullptr, nullptr, nullptr, nullptr, nullptr, true}, ColorMode::kTrueColor},
  };
  for (const Case& c : cases) {
    // Streaming a null const char* is undefined behaviour, so unset variables are swapped for a
    // visible word. An empty string still prints as empty, which keeps COLORTERM="" distinct from
    // an unset one.
    const auto shown = [](const char* v) { return v ? v : "(unset)"; };
    EXPECT_EQ(ColorModeFor(c.env), c.expected)
        << "TERM=" << shown(c.env.term) << " COLORTERM=" << shown(c.env.colorterm)
        << " TERM_PROGRAM=" << shown(c.env.term_program)
        << " XTERM_VERSION=" << shown(c.env.xterm_version)
        << " VTE_VERSION=" << shown(c.env.vte_version)
        << " KONSOLE_VERSION=" << shown(c.env.konsole_version);
  }
}

}  // namespace
}  // namespace korvane
