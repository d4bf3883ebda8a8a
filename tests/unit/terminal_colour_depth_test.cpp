// The colour depth chosen from what the environment says of the terminal:
// the terminals and multiplexers tried, one row each.
#include "terminal/colour_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Checks ColourModeFor against a table of terminal environments, and separately how
// TmuxFeaturesHaveTrueColour reads a feature list. Each table row starts from Env, which fills in
// three variables; With then lays further settings over the result, and nested calls combine
// several, such as a multiplexer inside a known terminal. The finished environment sits in a Case
// beside the mode it must give, and one loop compares them all. The rows spell out their values
// instead of reading the variables of the running process.
struct Case {
  const char* tried;  // where this environment comes from
  TerminalEnvironment env;
  ColourMode expected;
};

// Members not set here keep the defaults of TerminalEnvironment, so a row speaks only of what it
// names. A null pointer means the variable is unset, as in the row without TERM; an empty string
// is a separate input, used for COLORTERM in the "tmux over ssh" row.
TerminalEnvironment Env(const char* term, const char* colorterm = nullptr,
                        const char* term_program = nullptr) {
  TerminalEnvironment env;
  env.term = term;
  env.colorterm = colorterm;
  env.term_program = term_program;
  return env;
}

// The environment comes in by value, so the change works on a copy and the result can go straight
// into another With. Nested calls apply from the inside out; the changes combined below touch
// different members, so their order does not matter.
template <typename Change>
TerminalEnvironment With(TerminalEnvironment env, Change change) {
  change(env);
  return env;
}

TEST(TerminalColourDepth, ChosenForTheTerminalInFront) {
  const auto xterm_version = [](TerminalEnvironment& e) { e.xterm_version = "XTerm(379)"; };
  // The version pointer is captured by value because the returned lambda outlives this call. Only
  // the pointer is captured, so the text must live on, as a literal does. With xterm-256color,
  // "7006" must give true colour and "3405" must stay at 256.
  const auto vte = [](const char* version) {
    return [version](TerminalEnvironment& e) { e.vte_version = version; };
  };
  // STY alone must rule out 24-bit: xterm-256color with COLORTERM=truecolor expects true colour,
  // but 256 colours once this is applied.
  const auto in_screen = [](TerminalEnvironment& e) { e.sty = "1234.pts-0.host"; };
  // The argument has three states: tmux says yes, says no, or gives no answer (nullopt). No answer
  // must count as no, so both expect 256 colours even with COLORTERM=truecolor.
  const auto in_tmux = [](std::optional<bool> passes) {
    return [passes](TerminalEnvironment& e) {
      e.tmux = "/tmp/tmux-0/default,1234,0";
      e.tmux_passes_true_colour = passes;
    };
  };
  // Some rows matter most as pairs. TERM=screen expects 16 colours with STY set but 256 with TMUX
  // set. RGB in terminfo lifts tmux-256color to true colour when TMUX is unset, yet leaves
  // screen-256color at 256.
  const Case cases[] = {
      {"xterm-256color with COLORTERM", Env("xterm-256color", "truecolor"),
       ColourMode::kTrueColour},
      {"COLORTERM=24bit", Env("xterm", "24bit"), ColourMode::kTrueColour},
      {"kitty", Env("xterm-kitty"), ColourMode::kTrueColour},
      {"alacritty", Env("alacritty"), ColourMode::kTrueColour},
      {"foot", Env("foot-extra"), ColourMode::kTrueColour},
      {"a -direct entry", Env("xterm-direct"), ColourMode::kTrueColour},
      {"iTerm2", Env("xterm-256color", nullptr, "iTerm.app"), ColourMode::kTrueColour},
      {"WezTerm", Env("xterm-256color", nullptr, "WezTerm"), ColourMode::kTrueColour},
      {"plain xterm-256color", Env("xterm-256color"), ColourMode::kIndexed256},
      {"Apple Terminal", Env("xterm-256color", nullptr, "Apple_Terminal"), ColourMode::kIndexed256},
      {"Linux console", Env("linux"), ColourMode::kLinuxConsole},
      {"xterm without version", Env("xterm"), ColourMode::kIndexed16},
      {"vt220", Env("vt220"), ColourMode::kIndexed16},
      {"no TERM", Env(nullptr), ColourMode::kIndexed16},
      {"xterm", With(Env("xterm"), xterm_version), ColourMode::kTrueColour},
      {"GNOME Terminal", With(Env("xterm-256color"), vte("7006")), ColourMode::kTrueColour},
      {"old VTE", With(Env("xterm-256color"), vte("3405")), ColourMode::kIndexed256},
      {"Konsole",
       With(Env("xterm-256color"), [](TerminalEnvironment& e) { e.konsole_version = "230805"; }),
       ColourMode::kTrueColour},
      {"terminfo with RGB",
       With(Env("xterm-256color"), [](TerminalEnvironment& e) { e.terminfo_true_colour = true; }),
       ColourMode::kTrueColour},
      // GNU screen: never 24-bit, whatever the outer terminal said.
      {"screen in a 24-bit terminal", With(Env("screen", "truecolor"), in_screen),
       ColourMode::kIndexed16},
      {"screen-256color in a 24-bit terminal", With(Env("screen-256color", "truecolor"), in_screen),
       ColourMode::kIndexed256},
      {"screen in xterm", With(With(Env("screen-256color"), xterm_version), in_screen),
       ColourMode::kIndexed256},
      {"screen in GNOME Terminal", With(With(Env("screen.xterm-256color"), vte("7006")), in_screen),
       ColourMode::kIndexed256},
      {"screen with RGB in terminfo",
       With(With(Env("screen-256color"), in_screen),
            [](TerminalEnvironment& e) { e.terminfo_true_colour = true; }),
       ColourMode::kIndexed256},
      {"screen over ssh (no STY)", Env("screen-256color", "truecolor"), ColourMode::kIndexed256},
      {"STY with TERM unchanged", With(Env("xterm-256color", "truecolor"), in_screen),
       ColourMode::kIndexed256},
      {"screen inside tmux", With(With(Env("screen-256color"), in_tmux(true)), in_screen),
       ColourMode::kIndexed256},
      // tmux: 24-bit only where tmux says its client takes it.
      {"tmux saying RGB", With(Env("tmux-256color", "truecolor"), in_tmux(true)),
       ColourMode::kTrueColour},
      {"tmux not saying RGB", With(Env("tmux-256color", "truecolor"), in_tmux(false)),
       ColourMode::kIndexed256},
      {"tmux too old to say", With(Env("screen-256color", "truecolor"), in_tmux(std::nullopt)),
       ColourMode::kIndexed256},
      {"tmux with TERM=screen", With(Env("screen"), in_tmux(false)), ColourMode::kIndexed256},
      {"tmux in xterm", With(With(Env("tmux-256color"), xterm_version), in_tmux(false)),
       ColourMode::kIndexed256},
      {"tmux over ssh", Env("tmux-256color", ""), ColourMode::kIndexed256},
      {"tmux over ssh, 16 colours", With(Env("tmux"), vte("7006")), ColourMode::kIndexed16},
      {"tmux over ssh, RGB in terminfo",
       With(Env("tmux-256color"), [](TerminalEnvironment& e) { e.terminfo_true_colour = true; }),
       ColourMode::kTrueColour},
  };
  for (const Case& c : cases) {
    // A mismatch does not stop the loop, so one run names every failing row by its text.
    EXPECT_EQ(ColourModeFor(c.env), c.expected) << c.tried;
  }
}

TEST(TerminalColourDepth, TmuxFeaturesNameRgb) {
  // RGB must be found in the middle of a list here, and below as the whole input with no comma or
  // newline beside it.
  EXPECT_TRUE(TmuxFeaturesHaveTrueColour("256,RGB,bpaste,clipboard,title\n"));
  EXPECT_TRUE(TmuxFeaturesHaveTrueColour("RGB"));
  EXPECT_FALSE(TmuxFeaturesHaveTrueColour("256,bpaste,clipboard,title\n"));
  EXPECT_FALSE(TmuxFeaturesHaveTrueColour("\n"));  // tmux before 3.2
  // An entry has to match in full: RGBX starts with RGB but does not count.
  EXPECT_FALSE(TmuxFeaturesHaveTrueColour("256,RGBX"));
  // A null pointer must be accepted and count as having no features.
  EXPECT_FALSE(TmuxFeaturesHaveTrueColour(nullptr));
}

}  // namespace
}  // namespace korvane
