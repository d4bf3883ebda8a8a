#include "terminal/colour_depth.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/terminfo.h"
#include "terminal/tmux_query.h"

namespace korvane {

namespace {

bool Contains(const char* text, std::string_view part) {
  return text != nullptr && std::string_view(text).find(part) != std::string_view::npos;
}

bool Equals(const char* text, std::string_view value) {
  return text != nullptr && std::string_view(text) == value;
}

bool StartsWith(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).starts_with(prefix);
}

// The depth a terminal without a multiplexer announces.
ColourMode DirectTerminalMode(const TerminalEnvironment& env) {
  const char* term = env.term;
  if (Equals(env.colorterm, "truecolor") || Equals(env.colorterm, "24bit")) {
    return ColourMode::kTrueColour;
  }
  // Terminals known to take 24-bit colour whatever COLORTERM says.
  static constexpr std::string_view kTrueColourTerms[] = {
      "xterm-kitty", "alacritty", "foot", "wezterm", "xterm-ghostty", "contour", "iterm2", "rio"};
  for (std::string_view known : kTrueColourTerms) {
    if (StartsWith(term, known)) return ColourMode::kTrueColour;
  }
  if (Contains(term, "truecolor") || Contains(term, "24bit") || Contains(term, "-direct")) {
    return ColourMode::kTrueColour;
  }
  static constexpr std::string_view kTrueColourPrograms[] = {"iTerm.app", "WezTerm", "vscode",
                                                             "ghostty",   "Hyper",   "Tabby"};
  for (std::string_view known : kTrueColourPrograms) {
    if (Equals(env.term_program, known)) return ColourMode::kTrueColour;
  }
  if (env.terminfo_true_colour) return ColourMode::kTrueColour;
  if (Equals(term, "linux")) return ColourMode::kLinuxConsole;
  // xterm takes 24-bit colour (showing the nearest of its palette unless
  // told to show it directly), even with TERM=xterm; so do VTE from 0.36
  // and Konsole.
  if (env.xterm_version != nullptr || env.konsole_version != nullptr)
    return ColourMode::kTrueColour;
  if (env.vte_version != nullptr && std::atoi(env.vte_version) >= 3600) {
    return ColourMode::kTrueColour;
  }
  if (Contains(term, "256")) return ColourMode::kIndexed256;
  return ColourMode::kIndexed16;
}

}  // namespace

bool TmuxFeaturesHaveTrueColour(const char* features) {
  if (features == nullptr) return false;
  std::string_view rest(features);
  while (!rest.empty()) {
    const std::size_t comma = rest.find_first_of(",\n");
    if (rest.substr(0, comma) == "RGB") return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

TerminalEnvironment EnvironmentOfThisProcess() {
  TerminalEnvironment env;
  env.term = std::getenv("TERM");
  env.colorterm = std::getenv("COLORTERM");
  env.term_program = std::getenv("TERM_PROGRAM");
  env.xterm_version = std::getenv("XTERM_VERSION");
  env.vte_version = std::getenv("VTE_VERSION");
  env.konsole_version = std::getenv("KONSOLE_VERSION");
  env.terminfo_true_colour = TerminfoHasTrueColour(env.term);
  env.sty = std::getenv("STY");
  env.tmux = std::getenv("TMUX");
  if (env.tmux != nullptr && env.sty == nullptr) {
    if (const auto features = TmuxClientFeatures()) {
      env.tmux_passes_true_colour = TmuxFeaturesHaveTrueColour(features->c_str());
    }
  }
  return env;
}

namespace {

// tmux calls itself "screen" in older set-ups: TMUX tells them apart.
bool InsideScreen(const TerminalEnvironment& env) {
  return env.sty != nullptr || (StartsWith(env.term, "screen") && env.tmux == nullptr);
}

}  // namespace

bool InsideTmux(const TerminalEnvironment& env) {
  return env.tmux != nullptr || (StartsWith(env.term, "tmux") && env.sty == nullptr);
}

ColourMode ColourModeFor(const TerminalEnvironment& env) {
  const char* term = env.term;
  const bool in_tmux = env.tmux != nullptr;
  if (InsideScreen(env)) {
    // GNU screen 4 cannot parse 24-bit SGR, and an inherited COLORTERM or
    // an outer terminal's version variable says nothing about it.
    return Contains(term, "256") ? ColourMode::kIndexed256 : ColourMode::kIndexed16;
  }
  if (in_tmux) {
    // tmux takes 256 colours whatever its TERM and maps them for the outer
    // terminal; 24-bit only where it says its client takes them.
    return env.tmux_passes_true_colour == true ? ColourMode::kTrueColour : ColourMode::kIndexed256;
  }
  if (StartsWith(term, "tmux")) {
    // tmux further out (over ssh, say): nobody to ask; its terminfo entry
    // says whether it was set up for 24-bit colour.
    if (env.terminfo_true_colour || Contains(term, "-direct")) return ColourMode::kTrueColour;
    return Contains(term, "256") ? ColourMode::kIndexed256 : ColourMode::kIndexed16;
  }
  return DirectTerminalMode(env);
}

}  // namespace korvane
