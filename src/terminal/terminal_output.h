// The bytes on their way to the terminal: a buffer of our own in front of a
// non-blocking file description, handed over as fast as the terminal takes
// them and never waited for, except at the very end. A slow terminal makes
// the buffer fill, never the program's clock stop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

class TerminalOutput {
 public:
  // Writes to the terminal on `fd` through a file description of its own,
  // opened non-blocking, so the shell's description (shared with stdin and
  // stderr) keeps its flags. Where the terminal cannot be opened again, the
  // output goes to `fd` itself and every Send waits until it is taken.
  explicit TerminalOutput(int fd);
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  // Appends bytes to the buffer; they go out whole and in order.
  void Queue(std::string_view bytes);
  // Hands the terminal as much of the buffer as it takes now.
  void Send();
  // Everything queued is with the terminal.
  bool Idle() const { return sent_ == buffer_.size(); }
  // Bytes queued and not yet taken.
  std::size_t Waiting() const { return buffer_.size() - sent_; }
  // The descriptor to poll for POLLOUT while not idle.
  int Fd() const { return fd_; }
  // Waits until everything queued is taken or `timeout_ms` has passed;
  // false when bytes were left.
  bool Drain(int timeout_ms);
  // Bytes handed to the terminal so far.
  std::size_t Total() const { return total_; }

 private:
  int fd_;
  bool own_fd_ = false;
  bool gone_ = false;  // the terminal is gone: nothing more reaches it
  std::string buffer_;
  std::size_t sent_ = 0;
  std::size_t total_ = 0;
};

}  // namespace korvane
