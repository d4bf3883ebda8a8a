// Runs the real program in a pseudo-terminal and shows its output on a real
// terminal emulator (libvterm), so end-to-end tests can type keys and read
// back cells, colours, the cursor, the exit code and the tty modes.
//
//   PtyTerminal term({.columns = 80, .rows = 25});
//   ASSERT_TRUE(term.WaitForText("Press ENTER", 20s));
//   term.PressKey(VTERM_KEY_ENTER);
//   auto code = term.WaitForExit(120s);
//
// Coordinates are 1-based, column first, like the program's own. Each run
// gets a fresh temporary working directory (removed afterwards) unless one
// is given; the environment is clean apart from what RunOptions sets, so
// runs do not depend on the terminal the tests were started from.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace korvane::e2e {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

struct RunOptions {
  int columns = 80;
  int rows = 25;
  // The environment is built from scratch: PATH, HOME, LANG=C.UTF-8 and
  // TERM below, then `env` ("NAME=value" sets, "NAME" alone removes).
  std::string term = "xterm-256color";
  std::vector<std::string> env = {};
  std::string working_directory = {};  // empty: a fresh temporary directory
  std::string binary = KORVANE_BINARY;
  std::vector<std::string> args = {};
  bool stdin_is_terminal = true;   // false: stdin is /dev/null
  bool stdout_is_terminal = true;  // false: stdout is /dev/null
  // The emulator answers the device-attributes query (CSI c); false plays a
  // terminal that answers nothing.
  bool answer_queries = true;
  // Also answer the kitty keyboard query (CSI ? u), as kitty, foot or WezTerm do.
  bool answer_kitty_keyboard_query = false;
  // The emulator says where its cursor is when asked with a '?' (CSI ? 6 n),
  // as xterm does; false plays a terminal that does not (tmux, GNU screen),
  // so the program never learns that it repeats characters.
  bool answer_cursor_position_query = true;
  // The emulator answers the status request for its cursor style (DECRQSS
  // for DECSCUSR), as xterm, VTE, kitty and foot do; false plays one that
  // does not (tmux, GNU screen, urxvt, st).
  bool answer_cursor_style_query = true;
  // The emulator answers the status request (CSI 5 n), as every terminal
  // we know does; false plays one that does not, whose output is never
  // paced by the answers.
  bool answer_status_query = true;
  // The emulator's own cursor style before the program starts, as a
  // DECSCUSR number (0: libvterm's default, a blinking block).
  int cursor_style = 0;
  // The terminal takes at most this many bytes a second (0: as fast as they
  // come), in reads of a fiftieth of a second's worth, as over a slow link.
  std::size_t read_bytes_per_second = 0;
  // The emulator sees what it reads this much later, as across a long
  // round trip (an SSH session far away): the answers to the program's
  // queries come back that much later too. Keys typed go at once.
  Milliseconds latency = 0ms;
  // The emulator shows a frame held in synchronized output (CSI ? 2026 h to
  // CSI ? 2026 l) only once all of it has come, as kitty, foot, WezTerm and
  // iTerm2 do; false plays one that draws the bytes as they come, as
  // libvterm and xterm do. Queries inside are answered as they are read.
  bool hold_synchronized_output = false;
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ScreenCell {
  char32_t codepoint = U' ';  // a cell never written reads as a blank
  Rgb fg;                     // resolved to RGB through the emulator's palette
  Rgb bg;
  std::optional<int> fg_index;  // set when the colour was given as a palette index
  std::optional<int> bg_index;
  bool fg_default = false;  // the terminal's default colours (SGR 0)
  bool bg_default = false;
};

struct CursorState {
  int column = 1;
  int row = 1;
  bool visible = true;
  int shape = 0;  // VTERM_PROP_CURSORSHAPE_*; 0 until the program sets one
  bool blink = true;
};

// How the process ended: an exit code, or the signal that killed it.
struct ExitStatus {
  std::optional<int> exit_code;
  std::optional<int> signal;
};

class PtyTerminal {
 public:
  explicit PtyTerminal(RunOptions options = {});
  ~PtyTerminal();  // kills the program if it still runs
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Input, as the emulator's keyboard would send it in the modes the program
  // has switched on (cursor-key mode, keypad mode).
  void PressKey(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  void TypeChar(char32_t codepoint, VTermModifier mod = VTERM_MOD_NONE);
  void TypeText(std::string_view utf8);    // one character after the other
  void SendBytes(std::string_view bytes);  // raw, for sequences of other terminals
  static void Sleep(Milliseconds duration) { std::this_thread::sleep_for(duration); }

  // Waits until `text` (UTF-8) is shown anywhere, or at the given place.
  bool WaitForText(std::string_view text, Milliseconds timeout);
  bool WaitForTextAt(int column, int row, std::string_view text, Milliseconds timeout);
  std::optional<std::pair<int, int>> FindText(std::string_view text) const;  // column, row

  ScreenCell CellAt(int column, int row) const;
  std::string RowText(int row) const;  // UTF-8, trailing blanks kept
  std::string ScreenText() const;      // every row, each ended by '\n'; for failure messages
  CursorState Cursor() const;
  int ScrolledOffLines() const;  // rows pushed into the scrollback so far
  int Bells() const;
  std::string Output() const;  // every byte the program wrote to the terminal
  // When the output arrived: for each read, its time and the output's length
  // after it.
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::size_t>> Arrivals() const;
  std::string StandardError() const;

  // While paused the emulator reads nothing: a frozen terminal, or an SSH
  // client that was suspended. The program's writes fill the pty and stop.
  void PauseReading(bool paused);

  void Resize(int columns, int rows);  // new size for the tty and the emulator, then SIGWINCH
  void Signal(int signal_number);

  // Waits for the program to end and collects its last output.
  std::optional<ExitStatus> WaitForExit(Milliseconds timeout);
  // Shorthand: the exit code, or -1 after a signal or timeout.
  int WaitForExitCode(Milliseconds timeout);
  bool Running() const;
  // True once a stop (SIGSTOP) has taken effect on the program.
  bool Stopped() const;

  // The tty modes when the program started and now (read from the
  // terminal's own side, valid after the exit as well).
  const termios& TermiosAtStart() const { return termios_at_start_; }
  termios CurrentTermios() const;
  // Bytes typed that nobody has read from the terminal yet; after the exit,
  // what the shell would get.
  int PendingInput() const;
  // The bytes typed that nobody has read yet, taken as a shell would read
  // them, even where no line end follows (which PendingInput does not count
  // in canonical mode). Leaves the modes as they were.
  std::string TakePendingInput();

  const std::string& WorkingDirectory() const { return working_directory_; }
  pid_t Pid() const { return pid_; }  // the program's process, for /proc readings

 private:
  void ReaderLoop();
  // Hands the emulator what has been read and is due by now; returns how
  // long until the next of it is due (-1: nothing held).
  int FeedDue();
  void WakeReader();
  void Feed(const char* bytes, std::size_t length);
  void FeedEmulator(std::string_view bytes);
  void FeedWholeCharacters(std::string_view bytes);
  void WriteToProgram(const char* bytes, std::size_t length);
  void DrainOutput();
  static void OnOutput(const char* bytes, std::size_t length, void* user);
  static int OnMoveCursor(VTermPos pos, VTermPos old_pos, int visible, void* user);
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static int OnBell(void* user);
  static int OnPushLine(int columns, const VTermScreenCell* cells, void* user);

  RunOptions options_;
  std::string working_directory_;
  bool own_directory_ = false;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  int stderr_fd_ = -1;
  int wake_fds_[2] = {-1, -1};  // a byte in it wakes the reader
  pid_t pid_ = -1;
  std::optional<ExitStatus> exit_;
  termios termios_at_start_{};

  mutable std::mutex mutex_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  CursorState cursor_;
  int scrolled_off_ = 0;
  int bells_ = 0;
  std::string output_;
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::size_t>> arrivals_;
  std::string utf8_held_;  // the start of a character whose rest has not come yet
  // hold_synchronized_output: the bytes read but not shown yet, from the
  // start of a held frame (or of what may be one) on.
  std::string display_held_;
  std::string stderr_;
  bool stop_reader_ = false;
  bool reading_paused_ = false;
  // Read and not yet seen by the emulator, with when it is due (latency).
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> delayed_;
  std::thread reader_;
};

// Polls `done` until it holds or the timeout passes; false on timeout.
inline bool WaitUntil(const std::function<bool()>& done, Milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// How often `needle` occurs in `bytes`.
std::size_t Occurrences(std::string_view bytes, std::string_view needle);

// The termios fields that the program must leave as it found them.
bool SameTtyModes(const termios& a, const termios& b);
std::string DescribeTtyModes(const termios& t);

}  // namespace korvane::e2e
