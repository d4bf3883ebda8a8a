// The colour depth chosen from what the environment says of the terminal.
#include <gtest/gtest.h>

#include "terminal/terminal_device.h"

namespace korvane {
namespace {

struct Case {
  const char* term;
  const char* colorterm;
  const char* term_program;
  ColorMode expected;
};

TEST(TerminalColourMode, ChosenFromTermColortermAndTermProgram) {
  const Case cases[] = {
      {"xterm-256color", "truecolor", nullptr, ColorMode::kTrueColor},
      {"xterm", "24bit", nullptr, ColorMode::kTrueColor},
      {"xterm-kitty", nullptr, nullptr, ColorMode::kTrueColor},
      {"alacritty", nullptr, nullptr, ColorMode::kTrueColor},
      {"foot-extra", nullptr, nullptr, ColorMode::kTrueColor},
      {"xterm-direct", nullptr, nullptr, ColorMode::kTrueColor},
      {"xterm-256color", nullptr, "iTerm.app", ColorMode::kTrueColor},
      {"xterm-256color", nullptr, "WezTerm", ColorMode::kTrueColor},
      {"xterm-256color", nullptr, nullptr, ColorMode::kIndexed256},
      {"screen-256color", nullptr, nullptr, ColorMode::kIndexed256},
      {"tmux-256color", "", nullptr, ColorMode::kIndexed256},
      {"xterm-256color", nullptr, "Apple_Terminal", ColorMode::kIndexed256},
      {"linux", nullptr, nullptr, ColorMode::kLinuxConsole},
      {"xterm", nullptr, nullptr, ColorMode::kIndexed16},
      {"vt220", nullptr, nullptr, ColorMode::kIndexed16},
      {nullptr, nullptr, nullptr, ColorMode::kIndexed16},
      {"screen", "yes", nullptr, ColorMode::kIndexed16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorModeFor(c.term, c.colorterm, c.term_program), c.expected)
        << "TERM=" << (c.term ? c.term : "(unset)")
        << " COLORTERM=" << (c.colorterm ? c.colorterm : "(unset)")
        << " TERM_PROGRAM=" << (c.term_program ? c.term_program : "(unset)");
  }
}

}  // namespace
}  // namespace korvane
