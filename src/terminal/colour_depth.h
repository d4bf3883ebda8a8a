// The colour depth of the terminal in front of the program, from what its
// environment says. Inside a multiplexer what the multiplexer passes on
// counts, not what the outer terminal or an inherited COLORTERM says: GNU
// screen never gets 24-bit colour, tmux only where tmux itself says it passes
// it on.
#pragma once

#include <cstdint>
#include <optional>

namespace korvane {

enum class ColourMode : std::uint8_t {
  kTrueColour,    // SGR 38;2 / 48;2 with the DAC's colours
  kIndexed256,    // the nearest entry of the xterm 256-colour cube or grey ramp
  kIndexed16,     // the nearest of the 16 standard colours
  kLinuxConsole,  // the 16 colours, with the console's own palette set from the DAC
};

// What the environment says of the terminal (unset: null).
struct TerminalEnvironment {
  const char* term = nullptr;
  const char* colorterm = nullptr;
  const char* term_program = nullptr;
  // Set by the terminals themselves; they reach programs in tmux or screen
  // too, which is why those are taken at their TERM.
  const char* xterm_version = nullptr;
  const char* vte_version = nullptr;
  const char* konsole_version = nullptr;
  bool terminfo_true_colour = false;  // the entry for TERM has RGB or Tc
  const char* sty = nullptr;          // set by GNU screen in its windows
  const char* tmux = nullptr;         // set by tmux in its panes
  // tmux's own word on its client's terminal: does it pass 24-bit colour on?
  // Nothing when tmux was not asked or did not say.
  std::optional<bool> tmux_passes_true_colour;
};

// The environment of this process; asks tmux when it runs inside one.
TerminalEnvironment EnvironmentOfThisProcess();

// The colour depth the environment announces.
ColourMode ColourModeFor(const TerminalEnvironment& environment);

// Whether the terminal in front is tmux (in its pane, or further out).
bool InsideTmux(const TerminalEnvironment& environment);

// Whether a tmux client-features list ("256,RGB,bpaste,...") has 24-bit colour.
bool TmuxFeaturesHaveTrueColour(const char* features);

}  // namespace korvane
