#include "console/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/runtime_error.h"

namespace korvane {

namespace {

// The host's name of a file in the current directory named `cp437_name`, or
// nothing when the name cannot stand for one.
std::optional<std::string> HostFileName(std::string_view cp437_name) {
  if (cp437_name.find('/') != std::string_view::npos) return std::nullopt;
  if (cp437_name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string name;
  for (char c : cp437_name) name += Cp437ToUtf8(static_cast<std::uint8_t>(c));
  return name;
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RewriteFile(OutputFile& file, std::string_view cp437_name) {
  IoResult = 0;
  if (file.fd_ >= 0) {
    ::close(file.fd_);
    file.fd_ = -1;
  }
  const std::optional<std::string> name = HostFileName(cp437_name);
  if (!name) {
    IoResult = kPathNotFound;
    return;
  }
  // Opened without waiting (a FIFO would block until someone reads it),
  // without emptying (the file may not be ours to empty) and without taking
  // a terminal as the controlling one; what was opened is looked at first.
  const int fd = ::open(name->c_str(),
                        O_CREAT | O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    IoResult = DosErrorFromErrno(errno);
    return;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    IoResult = DosErrorFromErrno(errno);
    ::close(fd);
    return;
  }
  // Anything but a regular file with this one name is not ours to overwrite:
  // a second link would carry the application into a file elsewhere.
  if (!S_ISREG(opened.st_mode) || opened.st_nlink != 1) {
    IoResult = kAccessDenied;
    ::close(fd);
    return;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
    IoResult = DosErrorFromErrno(errno);
    ::close(fd);
    return;
  }
  file.fd_ = fd;
}

void WriteFile(OutputFile& file, std::string_view bytes) {
  IoResult = 0;
  if (file.fd_ < 0) {
    IoResult = kFileNotOpen;
    return;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      IoResult = DosErrorFromErrno(errno);
      return;
    }
    // A regular file that takes nothing more is as good as a full disk.
    if (written == 0) {
      IoResult = kDiskFull;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void CloseFile(OutputFile& file) {
  IoResult = 0;
  if (file.fd_ < 0) {
    IoResult = kFileNotOpen;
    return;
  }
  const int fd = file.fd_;
  file.fd_ = -1;  // closed whatever close reports: the descriptor is gone
  if (::close(fd) != 0 && errno != EINTR) IoResult = DosErrorFromErrno(errno);
}

void IgnoreFileSizeLimitSignal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace korvane
