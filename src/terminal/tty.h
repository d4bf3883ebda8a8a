// The terminal line itself: its size, raw mode, and the signal handlers that
// give the terminal back on every way out the program does not see coming
// (SIGTERM, SIGHUP, SIGQUIT, fatal signals) and around a suspend (SIGTSTP /
// SIGCONT). The handlers only write prepared bytes, read and drop input, set
// termios and set flags; the bytes go out non-blocking and are given up on
// after a short wait, so a terminal that stops reading can neither hold the
// program nor keep its modes raw.
#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

namespace korvane {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  // A terminal that does not know its size yet reports 0 x 0.
  bool Known() const { return columns > 0 && rows > 0; }
};

// The size the terminal on `fd` reports (possibly 0 x 0); nothing when it
// reports none (a serial line).
std::optional<TerminalSize> QueryTerminalSize(int fd);

class Tty {
 public:
  // Saves the modes of the terminal on `input_fd`, switches it to raw mode
  // (no echo, no line editing, no signals from keys, 8 bit, no output
  // processing) and installs the signal handlers. One at a time.
  Tty(int input_fd, int output_fd);
  // Restores the saved modes and the signal handlers found, but for SIGINT,
  // which stays ignored to the end: the exit code is settled by then.
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  // What a signal that ends or suspends the program writes before the saved
  // modes come back (at most kMaxEmergencyBytes), and what SIGCONT writes
  // after raw mode is back.
  static constexpr std::size_t kMaxEmergencyBytes = 256;
  void SetLeaveBytes(std::string_view bytes);
  void SetResumeBytes(std::string_view bytes);

  // How many status requests the terminal has been sent and not answered.
  // A signal that ends the program waits briefly for their answers, still
  // in raw mode, and drops them, so that none reaches the shell as typed
  // text; a hang-up does not wait (nobody is left to answer).
  static void SetOwedAnswers(std::size_t count);

  // Gives the terminal back for good: switches stop/continue handling off,
  // writes the leave bytes (as far as the terminal takes them within a short
  // wait) and restores the saved modes, once, whatever signal arrives
  // meanwhile on any thread. False when the terminal refused its modes back.
  bool Leave();

  // Flags raised by signals, each read once.
  static bool TakeResized();    // SIGWINCH, or back from a suspend
  static bool TakeInterrupt();  // SIGINT: Ctrl+Break
};

}  // namespace korvane
