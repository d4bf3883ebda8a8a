#include "terminal/terminal_output.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/monotonic_clock.h"

namespace korvane {

namespace {

// A file description of our own on the terminal behind `fd`, non-blocking;
// -1 when there is none.
int OpenOwnDescription(int fd) {
  char path[PATH_MAX];
  if (ttyname_r(fd, path, sizeof path) != 0) return -1;
  const int own = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat a {
  }, b{};
  if (fstat(fd, &a) != 0 || fstat(own, &b) != 0 || a.st_rdev != b.st_rdev) {
    close(own);
    return -1;
  }
  return own;
}

}  // namespace

TerminalOutput::TerminalOutput(int fd) : fd_(fd) {
  const int own = OpenOwnDescription(fd);
  if (own >= 0) {
    fd_ = own;
    own_fd_ = true;
  }
}

TerminalOutput::~TerminalOutput() {
  if (own_fd_) close(fd_);
}

void TerminalOutput::Queue(std::string_view bytes) {
  if (gone_) return;
  if (Idle()) {
    buffer_.clear();
    sent_ = 0;
  }
  buffer_ += bytes;
}

void TerminalOutput::Send() {
  while (!Idle() && !gone_) {
    const ssize_t n = write(fd_, buffer_.data() + sent_, buffer_.size() - sent_);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      total_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (own_fd_) return;  // the terminal is busy: the rest goes when it is ready
      // Left non-blocking by whoever started us: this description is not
      // ours to change, so wait here.
      pollfd ready{fd_, POLLOUT, 0};
      poll(&ready, 1, 1000);
      continue;
    }
    // Hung up or closed: nobody is left to show it to.
    gone_ = true;
    sent_ = buffer_.size();
  }
  if (Idle()) {
    buffer_.clear();
    sent_ = 0;
  }
}

bool TerminalOutput::Drain(int timeout_ms) {
  const long long end = MonotonicMs() + timeout_ms;
  Send();
  while (!Idle() && !gone_) {
    const long long left = end - MonotonicMs();
    if (left <= 0) return false;
    pollfd ready{fd_, POLLOUT, 0};
    if (poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    Send();
  }
  return Idle();
}

}  // namespace korvane
