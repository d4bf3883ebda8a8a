#include "terminal/terminal_device.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "console/program_exit.h"
#include "terminal/terminfo.h"

namespace korvane {

namespace {

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;

// Cursor keys and keypad in application mode, so the keypad tells its keys
// from the main ones.
constexpr std::string_view kEnterModes = "\x1b[?1h\x1b=";
constexpr std::string_view kLeaveModes = "\x1b[?1l\x1b>";
constexpr std::string_view kKittyQuery = "\x1b[?u";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
// Disambiguate escape codes: Esc, Alt and Ctrl combinations and the keypad
// arrive as CSI u.
constexpr std::string_view kKittyPush = "\x1b[>1u";
constexpr std::string_view kKittyPop = "\x1b[<u";
constexpr std::string_view kLinuxPaletteReset = "\x1b]R";
// How long the exit waits for an answer still owed to our query, so that it
// does not reach the shell as typed text.
constexpr TimeMs kLateReplyWaitMs = 100;

bool Contains(const char* text, std::string_view part) {
  return text != nullptr && std::string_view(text).find(part) != std::string_view::npos;
}

bool Equals(const char* text, std::string_view value) {
  return text != nullptr && std::string_view(text) == value;
}

std::string SizeText(int columns, int rows) {
  return std::to_string(columns) + " x " + std::to_string(rows);
}

bool RowBlank(const CellGrid& cells, int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    const std::uint8_t ch =
        cells[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)].ch;
    if (ch != ' ' && ch != 0 && ch != 0xFF) return false;
  }
  return true;
}

}  // namespace

TerminalEnvironment EnvironmentOfThisProcess() {
  TerminalEnvironment env{std::getenv("TERM"),         std::getenv("COLORTERM"),
                          std::getenv("TERM_PROGRAM"), std::getenv("XTERM_VERSION"),
                          std::getenv("VTE_VERSION"),  std::getenv("KONSOLE_VERSION")};
  env.terminfo_true_color = TerminfoHasTrueColor(env.term);
  return env;
}

ColorMode ColorModeFor(const TerminalEnvironment& env) {
  const char* term = env.term;
  if (Equals(env.colorterm, "truecolor") || Equals(env.colorterm, "24bit")) {
    return ColorMode::kTrueColor;
  }
  // Terminals known to take 24-bit colour whatever COLORTERM says.
  static constexpr std::string_view kTrueColorTerms[] = {
      "xterm-kitty", "alacritty", "foot", "wezterm", "xterm-ghostty", "contour", "iterm2", "rio"};
  for (std::string_view known : kTrueColorTerms) {
    if (term != nullptr && std::string_view(term).starts_with(known)) return ColorMode::kTrueColor;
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
  const bool multiplexer = term != nullptr && (std::string_view(term).starts_with("screen") ||
                                               std::string_view(term).starts_with("tmux"));
  if (!multiplexer) {
    // xterm takes 24-bit colour (showing the nearest of its palette unless
    // told to show it directly), even with TERM=xterm; so do VTE from 0.36
    // and Konsole.
    if (env.xterm_version != nullptr || env.konsole_version != nullptr)
      return ColorMode::kTrueColor;
    if (env.vte_version != nullptr && std::atoi(env.vte_version) >= 3600)
      return ColorMode::kTrueColor;
  }
  if (Contains(term, "256")) return ColorMode::kIndexed256;
  return ColorMode::kIndexed16;
}

TerminalDevice::TerminalDevice()
    : mode_(ColorModeFor(EnvironmentOfThisProcess())),
      renderer_(mode_),
      decoder_(KeyDecoderOptions{.linux_console = mode_ == ColorMode::kLinuxConsole}) {
  if (!isatty(kInputFd) || !isatty(kOutputFd)) {
    throw StartupRefused{"korvane-appgen: standard input and output must be a terminal"};
  }
  // A terminal that does not tell its size (a serial line) is taken at its word.
  size_ = QueryTerminalSize(kOutputFd).value_or(
      QueryTerminalSize(kInputFd).value_or(TerminalSize{kScreenColumns, kScreenRows}));
  if (size_.columns < kScreenColumns || size_.rows < kScreenRows) {
    throw StartupRefused{"korvane-appgen: the terminal is " + SizeText(size_.columns, size_.rows) +
                         " characters; it needs at least " + SizeText(kScreenColumns, kScreenRows)};
  }
  try {
    tty_.emplace(kInputFd, kOutputFd);
  } catch (const std::runtime_error& error) {
    throw StartupRefused{std::string("korvane-appgen: ") + error.what()};
  }
  tty_->SetResumeBytes(kEnterModes);
  leave_bytes_ = LeaveSequence();
  tty_->SetLeaveBytes(leave_bytes_);

  std::string start(kEnterModes);
  start += kKittyQuery;
  start += kDeviceAttributesQuery;
  // The shell's screen scrolls into the scrollback; ours starts blank.
  start += "\x1b[0m";
  start.append(static_cast<std::size_t>(size_.rows), '\n');
  start += "\x1b[H\x1b[2J";
  WriteAll(start);

  // Every terminal answers the attributes query; one that speaks the kitty
  // protocol answers its query first. No answer in time: legacy keys.
  const TimeMs end = Now() + kStartupReplyTimeoutMs;
  while (!attributes_answered_ && !input_closed_) {
    const TimeMs left = end - Now();
    if (left <= 0) break;
    ReadInput(static_cast<int>(left));
    HandleReplies();
  }
}

TerminalDevice::~TerminalDevice() {
  const TimeMs end = Now() + kLateReplyWaitMs;
  while (!attributes_answered_ && !input_closed_ && Now() < end) {
    ReadInput(static_cast<int>(end - Now()));
    HandleReplies();
  }
  leave_bytes_ = LeaveSequence();
  tty_->SetLeaveBytes(leave_bytes_);
  tty_->Leave();
  // Keys typed after the last read were meant for us, not for the shell.
  tcflush(kInputFd, TCIFLUSH);
  tty_.reset();
}

std::string TerminalDevice::LeaveSequence() const {
  std::string out = "\x1b[?2026l";
  if (kitty_pushed_) out += kKittyPop;
  out += kLeaveModes;
  if (mode_ == ColorMode::kLinuxConsole) {
    out += kLinuxPaletteReset;
    out += "\x1b[0m\x1b[?25h";
  } else {
    out += "\x1b[0m\x1b[?25h\x1b[0 q";
  }
  // The shell's prompt starts on a fresh line under the cursor's row; a blank
  // row at the cursor is fresh already, so nothing scrolls away.
  int row = 1;
  if (too_small_) {
    row = 2;
  } else if (have_frame_) {
    row = frame_.cursor_row;
    if (frame_.cursor_column != 1 || !RowBlank(frame_.cells, row)) ++row;
  }
  if (row > size_.rows) {
    out += "\x1b[" + std::to_string(size_.rows) + "H\r\n";
  } else {
    out += "\x1b[" + std::to_string(row) + "H";
  }
  return out;
}

void TerminalDevice::Present(const Frame& frame) {
  std::memcpy(frame_.cells.data(), frame.cells.data(), sizeof frame_.cells);
  std::memcpy(frame_.dac.data(), frame.dac.data(), sizeof frame_.dac);
  frame_.palette = frame.attribute_palette;
  frame_.cursor_column = frame.cursor_column;
  frame_.cursor_row = frame.cursor_row;
  frame_.cursor_visible = frame.cursor_visible;
  have_frame_ = true;
  if (Tty::TakeResized()) {
    HandleResize();
  } else {
    Draw();
  }
  std::string leave = LeaveSequence();
  if (leave != leave_bytes_) {
    leave_bytes_ = std::move(leave);
    tty_->SetLeaveBytes(leave_bytes_);
  }
}

void TerminalDevice::Draw() {
  if (too_small_ || !have_frame_) return;
  out_.clear();
  renderer_.Render(Frame{frame_.cells, frame_.dac, frame_.palette, frame_.cursor_column,
                         frame_.cursor_row, frame_.cursor_visible},
                   out_);
  WriteAll(out_);
}

void TerminalDevice::HandleResize() {
  size_ = QueryTerminalSize(kOutputFd).value_or(size_);
  too_small_ = size_.columns < kScreenColumns || size_.rows < kScreenRows;
  renderer_.Invalidate();
  if (too_small_) {
    ShowTooSmallNotice();
  } else {
    // Terminals rewrap their lines on a resize: paint everything afresh.
    out_ = "\x1b[0m\x1b[H\x1b[2J";
    if (have_frame_) {
      renderer_.Render(Frame{frame_.cells, frame_.dac, frame_.palette, frame_.cursor_column,
                             frame_.cursor_row, frame_.cursor_visible},
                       out_);
    }
    WriteAll(out_);
  }
  leave_bytes_ = LeaveSequence();
  tty_->SetLeaveBytes(leave_bytes_);
}

void TerminalDevice::ShowTooSmallNotice() {
  std::string notice = "Please make the terminal at least " +
                       SizeText(kScreenColumns, kScreenRows) + " characters (now " +
                       SizeText(size_.columns, size_.rows) + ").";
  notice.resize(std::min(notice.size(), static_cast<std::size_t>(size_.columns)));
  WriteAll("\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + notice);
}

std::optional<KeyEvent> TerminalDevice::WaitForKey(std::optional<TimeMs> deadline) {
  for (;;) {
    if (Tty::TakeResized()) HandleResize();
    if (Tty::TakeInterrupt()) return KeyEvent{0, 0, true};
    decoder_.Advance(Now());
    HandleReplies();
    if (auto key = decoder_.NextKey()) return key;
    if (input_closed_) {
      // The terminal is gone: nobody is left to type.
      throw ProgramExit{1};
    }
    const TimeMs now = Now();
    if (deadline && now >= *deadline) return std::nullopt;
    TimeMs timeout = deadline ? *deadline - now : -1;
    if (const auto held = decoder_.Deadline()) {
      const TimeMs until_held = std::max<TimeMs>(0, *held - now);
      timeout = timeout < 0 ? until_held : std::min(timeout, until_held);
    }
    ReadInput(static_cast<int>(timeout));
  }
}

void TerminalDevice::ReadInput(int timeout_ms) {
  pollfd fd{kInputFd, POLLIN, 0};
  const int ready = poll(&fd, 1, timeout_ms);
  if (ready <= 0) return;  // timeout, or a signal to look at
  char buffer[4096];
  const ssize_t n = read(kInputFd, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), Now());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    input_closed_ = true;
  }
}

void TerminalDevice::HandleReplies() {
  while (const auto reply = decoder_.NextReply()) {
    if (reply->kind == TerminalReplyKind::kDeviceAttributes) attributes_answered_ = true;
    if (reply->kind == TerminalReplyKind::kKittyKeyboardFlags && !kitty_pushed_) {
      WriteAll(kKittyPush);
      kitty_pushed_ = true;
      tty_->SetResumeBytes(std::string(kEnterModes) + std::string(kKittyPush));
      leave_bytes_ = LeaveSequence();
      tty_->SetLeaveBytes(leave_bytes_);
    }
  }
}

TimeMs TerminalDevice::Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<TimeMs>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void TerminalDevice::Beep() {
  WriteAll("\a");
}

void TerminalDevice::WriteAll(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(kOutputFd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Output left non-blocking by whoever started us: wait until it drains.
      pollfd fd{kOutputFd, POLLOUT, 0};
      poll(&fd, 1, 1000);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone; nothing to show it on
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace korvane
