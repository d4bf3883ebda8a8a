#include "music/standard_error_silenced.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvane {

StandardErrorSilenced::StandardErrorSilenced() {
  // Saved above the standard descriptors, so that restoring it cannot
  // close one of them.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const bool was_closed = saved_ < 0 && errno == EBADF;
  if (saved_ < 0 && !was_closed) return;  // no descriptor free
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null == STDERR_FILENO) {
    quiet_ = true;  // standard error was closed; it is the null device now
  } else if (null >= 0) {
    quiet_ = dup2(null, STDERR_FILENO) == STDERR_FILENO;
    close(null);
  }
  if (!quiet_ && saved_ >= 0) {
    close(saved_);
    saved_ = -1;
  }
  close_at_end_ = quiet_ && was_closed;
}

StandardErrorSilenced::~StandardErrorSilenced() {
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  } else if (close_at_end_) {
    close(STDERR_FILENO);
  }
}

}  // namespace korvane
