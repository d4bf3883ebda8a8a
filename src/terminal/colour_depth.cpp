#include "terminal/colour_depth.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/monotonic_clock.h"
#include "terminal/terminfo.h"

extern char** environ;

namespace korvane {

namespace {

// How long tmux may take to say what its client's terminal takes.
constexpr int kTmuxAnswerTimeoutMs = 500;

bool Contains(const char* text, std::string_view part) {
  return text != nullptr && std::string_view(text).find(part) != std::string_view::npos;
}

bool Equals(const char* text, std::string_view value) {
  return text != nullptr && std::string_view(text) == value;
}

bool StartsWith(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).starts_with(prefix);
}

// Runs `tmux display-message -p '#{client_termfeatures}'` and returns what it
// printed; nothing when tmux cannot be run or does not answer in time. tmux
// before 3.2 does not know the format and prints an empty line.
std::optional<std::string> TmuxClientFeatures() {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char tmux[] = "tmux", display[] = "display-message", print[] = "-p",
       format[] = "#{client_termfeatures}";
  char* argv[] = {tmux, display, print, format, nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string text;
  bool finished = false;
  const long long end = MonotonicMs() + kTmuxAnswerTimeoutMs;
  for (long long left = kTmuxAnswerTimeoutMs; left > 0; left = end - MonotonicMs()) {
    pollfd fd{out[0], POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      finished = true;
      break;
    }
  }
  close(out[0]);
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// The depth a terminal without a multiplexer announces.
ColorMode DirectTerminalMode(const TerminalEnvironment& env) {
  const char* term = env.term;
  if (Equals(env.colorterm, "truecolor") || Equals(env.colorterm, "24bit")) {
    return ColorMode::kTrueColor;
  }
  // Terminals known to take 24-bit colour whatever COLORTERM says.
  static constexpr std::string_view kTrueColorTerms[] = {
      "xterm-kitty", "alacritty", "foot", "wezterm", "xterm-ghostty", "contour", "iterm2", "rio"};
  for (std::string_view known : kTrueColorTerms) {
    if (StartsWith(term, known)) return ColorMode::kTrueColor;
  }
  if (Contains(term, "truecolor") || Contains(term, "24bit") || Contains(term, "-direct")) {
    return ColorMode::kTrueColor;
  }
  static constexpr std::string_view kTrueColorPrograms[] = {"iTerm.app", "WezTerm", "vscode",
                                                            "ghostty",   "Hyper",   "Tabby"};
  for (std::string_view known : kTrueColorPrograms) {
    if (Equals(env.term_program, known)) return ColorMode::kTrueColor;
  }
  if (env.terminfo_true_color) return ColorMode::kTrueColor;
  if (Equals(term, "linux")) return ColorMode::kLinuxConsole;
  // xterm takes 24-bit colour (showing the nearest of its palette unless
  // told to show it directly), even with TERM=xterm; so do VTE from 0.36
  // and Konsole.
  if (env.xterm_version != nullptr || env.konsole_version != nullptr) return ColorMode::kTrueColor;
  if (env.vte_version != nullptr && std::atoi(env.vte_version) >= 3600) {
    return ColorMode::kTrueColor;
  }
  if (Contains(term, "256")) return ColorMode::kIndexed256;
  return ColorMode::kIndexed16;
}

}  // namespace

bool TmuxFeaturesHaveTrueColor(const char* features) {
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
  env.terminfo_true_color = TerminfoHasTrueColor(env.term);
  env.sty = std::getenv("STY");
  env.tmux = std::getenv("TMUX");
  if (env.tmux != nullptr && env.sty == nullptr) {
    if (const auto features = TmuxClientFeatures()) {
      env.tmux_passes_true_color = TmuxFeaturesHaveTrueColor(features->c_str());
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

ColorMode ColorModeFor(const TerminalEnvironment& env) {
  const char* term = env.term;
  const bool in_tmux = env.tmux != nullptr;
  if (InsideScreen(env)) {
    // GNU screen 4 cannot parse 24-bit SGR, and an inherited COLORTERM or
    // an outer terminal's version variable says nothing about it.
    return Contains(term, "256") ? ColorMode::kIndexed256 : ColorMode::kIndexed16;
  }
  if (in_tmux) {
    // tmux takes 256 colours whatever its TERM and maps them for the outer
    // terminal; 24-bit only where it says its client takes them.
    return env.tmux_passes_true_color == true ? ColorMode::kTrueColor : ColorMode::kIndexed256;
  }
  if (StartsWith(term, "tmux")) {
    // tmux further out (over ssh, say): nobody to ask; its terminfo entry
    // says whether it was set up for 24-bit colour.
    if (env.terminfo_true_color || Contains(term, "-direct")) return ColorMode::kTrueColor;
    return Contains(term, "256") ? ColorMode::kIndexed256 : ColorMode::kIndexed16;
  }
  return DirectTerminalMode(env);
}

}  // namespace korvane
