#include "terminal/tty.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace korvane {

namespace {

// Signals that end the program: the terminal is given back, then the signal
// does what it would have done. (SIGXFSZ is ignored from the start: a file
// size limit fails the write instead.)
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL, SIGABRT, SIGXCPU};
constexpr int kFlagSignals[] = {SIGWINCH, SIGINT, SIGTSTP, SIGCONT};

struct EmergencyBytes {
  char bytes[Tty::kMaxEmergencyBytes];
  std::size_t length;
};

// Everything the handlers touch. The bytes are double-buffered so a handler
// never sees a half-written buffer.
int g_input_fd = -1;
int g_output_fd = -1;
termios g_saved{};
termios g_raw{};
EmergencyBytes g_leave[2]{};
EmergencyBytes g_resume[2]{};
std::atomic<int> g_leave_index{0};
std::atomic<int> g_resume_index{0};
volatile sig_atomic_t g_active = 0;  // raw mode is on and ours to undo
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_interrupted = 0;
struct sigaction g_previous[NSIG] {};

void WriteRaw(const EmergencyBytes& out) {
  std::size_t done = 0;
  while (done < out.length) {
    const ssize_t n = write(g_output_fd, out.bytes + done, out.length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Sets the terminal's modes, again when a signal interrupts; false when the
// terminal refuses them. Async-signal-safe.
bool SetModes(int when, const termios& modes) {
  while (tcsetattr(g_input_fd, when, &modes) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Raw mode again after a suspend, if the terminal takes it.
void ResumeTerminal() {
  if (g_active || !SetModes(TCSANOW, g_raw)) return;
  g_active = 1;
  WriteRaw(g_resume[g_resume_index.load()]);
}

// Gives the terminal back: false when its modes could not be restored.
bool LeaveTerminal() {
  if (!g_active) return true;
  g_active = 0;
  WriteRaw(g_leave[g_leave_index.load()]);
  return SetModes(TCSANOW, g_saved);
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  LeaveTerminal();
  // Keys typed ahead were meant for us, not for the shell.
  tcflush(g_input_fd, TCIFLUSH);
  // Again with the default action, which now ends the program.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  errno = saved_errno;
}

void OnFlagSignal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGWINCH:
      g_resized = 1;
      break;
    case SIGINT:
      g_interrupted = 1;
      break;
    case SIGTSTP: {
      // Give the terminal back to the shell, then stop for real.
      LeaveTerminal();
      signal(SIGTSTP, SIG_DFL);
      sigset_t tstp;
      sigemptyset(&tstp);
      sigaddset(&tstp, SIGTSTP);
      sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
      raise(SIGTSTP);
      // Continued, or never stopped: the kernel drops SIGTSTP for a process
      // group no shell controls. Either way the terminal is ours again.
      ResumeTerminal();
      g_resized = 1;
      struct sigaction action {};
      action.sa_handler = OnFlagSignal;
      sigemptyset(&action.sa_mask);
      for (int s : kFlagSignals) sigaddset(&action.sa_mask, s);
      for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
      sigaction(SIGTSTP, &action, nullptr);
      break;
    }
    case SIGCONT:
      ResumeTerminal();
      g_resized = 1;  // the screen may have changed meanwhile: paint it again
      break;
    default:
      break;
  }
  errno = saved_errno;
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Keep the handlers from interrupting each other halfway.
  for (int s : kFlagSignals) sigaddset(&action.sa_mask, s);
  for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = 0;  // no SA_RESTART: a signal wakes the key wait
  sigaction(signal_number, &action, &g_previous[signal_number]);
}

void SetBytes(EmergencyBytes (&buffers)[2], std::atomic<int>& index, std::string_view bytes) {
  const int next = 1 - index.load();
  const std::size_t length = std::min(bytes.size(), Tty::kMaxEmergencyBytes);
  std::memcpy(buffers[next].bytes, bytes.data(), length);
  buffers[next].length = length;
  index.store(next);
}

}  // namespace

std::optional<TerminalSize> QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

Tty::Tty(int input_fd, int output_fd) {
  if (tcgetattr(input_fd, &g_saved) != 0)
    throw std::runtime_error("cannot read the terminal's modes");
  g_input_fd = input_fd;
  g_output_fd = output_fd;
  g_raw = g_saved;
  g_raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  g_raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  g_raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g_raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  g_raw.c_cflag |= CS8;
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;
  g_leave[0].length = g_leave[1].length = 0;
  g_resume[0].length = g_resume[1].length = 0;
  g_resized = 0;
  g_interrupted = 0;

  for (int s : kEndingSignals) Install(s, OnEndingSignal);
  for (int s : kFlagSignals) Install(s, OnFlagSignal);
  // tcsetattr succeeds when any of the changes took: read the modes back.
  termios now{};
  if (!SetModes(TCSAFLUSH, g_raw) || tcgetattr(input_fd, &now) != 0 ||
      (now.c_lflag & (ECHO | ICANON | ISIG)) != 0) {
    SetModes(TCSANOW, g_saved);
    for (int s : kEndingSignals) sigaction(s, &g_previous[s], nullptr);
    for (int s : kFlagSignals) sigaction(s, &g_previous[s], nullptr);
    throw std::runtime_error("cannot switch the terminal to raw mode");
  }
  g_active = 1;
}

Tty::~Tty() {
  Leave();
  for (int s : kEndingSignals) sigaction(s, &g_previous[s], nullptr);
  for (int s : kFlagSignals) sigaction(s, &g_previous[s], nullptr);
}

bool Tty::Leave() {
  // Blocked meanwhile so no handler writes the bytes a second time.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  const bool restored = LeaveTerminal();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return restored;
}

void Tty::SetLeaveBytes(std::string_view bytes) {
  SetBytes(g_leave, g_leave_index, bytes);
}

void Tty::SetResumeBytes(std::string_view bytes) {
  SetBytes(g_resume, g_resume_index, bytes);
}

bool Tty::TakeResized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

bool Tty::TakeInterrupt() {
  if (!g_interrupted) return false;
  g_interrupted = 0;
  return true;
}

}  // namespace korvane
