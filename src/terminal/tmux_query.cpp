/*
 * Runs tmux as a child process with its standard output on a pipe, gathers what it prints until
 * end of file or a deadline, then reaps it. The text is returned only when end of file came in
 * time and the child exited with status 0, so partial output is dropped.
 */
#include "terminal/tmux_query.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "console/monotonic_clock.h"

extern char** environ;

namespace korvane {

namespace {

// How long tmux may take to say what its client's terminal takes.
constexpr int kTmuxAnswerTimeoutMs = 500;

}  // namespace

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
  // The parent's copy of the write end has to close before reading: while it stayed open, read
  // would report no end of file and the query would run into the deadline.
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
  // Without end of file the child may still be running, and the waitpid below would block for as
  // long as it does.
  if (!finished) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace korvane
