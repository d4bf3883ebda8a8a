#include "terminal/terminal_device.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace korvane {

// FIRST CUT: raw mode, 24-bit colour full redraws and a handful of keys.

TerminalDevice::TerminalDevice() {
  if (!isatty(0) || !isatty(1)) throw StartupRefused{"korvane-appgen: needs a terminal"};
  tcgetattr(0, &saved_);
  termios raw = saved_;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
}

TerminalDevice::~TerminalDevice() {
  WriteAll("\x1b[0m\x1b[?25h\r\n");
  tcsetattr(0, TCSANOW, &saved_);
}

void TerminalDevice::WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void TerminalDevice::Present(const Frame& frame) {
  std::string out = "\x1b[?25l\x1b[H";
  char sgr[64];
  for (int row = 0; row < kScreenRows; ++row) {
    std::snprintf(sgr, sizeof sgr, "\x1b[%d;1H", row + 1);
    out += sgr;
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = frame.cells[row * kScreenColumns + column];
      auto rgb = [&](int color) { return frame.dac[frame.attribute_palette[color & 15]]; };
      const DacColor fg = rgb(cell.attr & 15);
      const DacColor bg = rgb((cell.attr >> 4) & 7);
      auto eight = [](int v) { return (v << 2) | (v >> 4); };
      std::snprintf(sgr, sizeof sgr, "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", eight(fg.r), eight(fg.g),
                    eight(fg.b), eight(bg.r), eight(bg.g), eight(bg.b));
      out += sgr;
      out += (cell.ch >= 0x20 && cell.ch < 0x7F) ? static_cast<char>(cell.ch) : ' ';
    }
  }
  std::snprintf(sgr, sizeof sgr, "\x1b[0m\x1b[%d;%dH", frame.cursor_row, frame.cursor_column);
  out += sgr;
  if (frame.cursor_visible) out += "\x1b[?25h";
  WriteAll(out);
}

TimeMs TerminalDevice::Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<TimeMs>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void TerminalDevice::Beep() {
  WriteAll("\a");
}

std::optional<KeyEvent> TerminalDevice::WaitForKey(std::optional<TimeMs> deadline) {
  for (;;) {
    if (!input_.empty()) {
      const auto c = static_cast<unsigned char>(input_[0]);
      if (c == 0x1b && input_.size() >= 3 && input_[1] == '[') {
        const char final_byte = input_[2];
        input_.erase(0, 3);
        if (final_byte == 'A') return KeyEvent{72, 0xE0};
        if (final_byte == 'B') return KeyEvent{80, 0xE0};
        continue;
      }
      input_.erase(0, 1);
      if (c == 3) return KeyEvent{0, 0, true};
      if (c == '\r') return KeyEvent{28, 13};
      if (c == 0x7F) return KeyEvent{14, 8};
      if (c == 0x1b) return KeyEvent{1, 27};
      return KeyEvent{0, c};
    }
    int timeout = -1;
    if (deadline) {
      const TimeMs left = *deadline - Now();
      if (left <= 0) return std::nullopt;
      timeout = static_cast<int>(left);
    }
    pollfd fd{0, POLLIN, 0};
    if (poll(&fd, 1, timeout) > 0) {
      char buffer[256];
      const ssize_t n = read(0, buffer, sizeof buffer);
      if (n > 0) input_.append(buffer, static_cast<std::size_t>(n));
    }
  }
}

}  // namespace korvane
