#include "terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace korvane {

namespace {

// Signals that end the program: the terminal is given back, then the signal
// does what it would have done. (SIGXFSZ is ignored from the start: a file
// size limit fails the write instead.)
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL, SIGABRT, SIGXCPU};
constexpr int kFlagSignals[] = {SIGWINCH, SIGINT, SIGTSTP, SIGCONT};
constexpr int kStopSignals[] = {SIGTSTP, SIGCONT};

// How long the way out waits for a terminal that does not take its bytes (a
// frozen terminal, a suspended SSH client): after that the modes come back
// without them, and the program ends.
constexpr int kLeaveWriteWaitMs = 500;
// How long a signal that ends the program waits for the status answers
// still owed: on a slow link they follow the rest of a frame.
constexpr int kOwedAnswersWaitMs = 1000;

struct EmergencyBytes {
  char bytes[Tty::kMaxEmergencyBytes];
  std::size_t length;
};

// Everything the handlers touch. The bytes are double-buffered so a handler
// never sees a half-written buffer.
int g_input_fd = -1;
int g_output_fd = -1;
// A non-blocking file description of our own on the output terminal, so the
// way out never sleeps on a terminal that does not read; -1 where the
// terminal could not be opened again.
int g_leave_fd = -1;
int g_output_flags = 0;  // the shared description's flags, as found
termios g_saved{};
termios g_raw{};
// Raw mode whose reads return at once, for taking the owed answers: no
// read can block on input another thread took first.
termios g_raw_polling{};
std::atomic<std::size_t> g_owed_answers{0};
EmergencyBytes g_leave[2]{};
EmergencyBytes g_resume[2]{};
std::atomic<int> g_leave_index{0};
std::atomic<int> g_resume_index{0};
std::atomic<int> g_active{0};  // raw mode is on and ours to undo
// The terminal is given back for good: nothing may take it again.
std::atomic<bool> g_final{false};
// Handlers (on any thread) in the middle of taking the terminal again.
std::atomic<int> g_resuming{0};
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_interrupted = 0;
struct sigaction g_previous[NSIG] {};

long long MonotonicNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Writes the bytes as far as the terminal takes them within
// kLeaveWriteWaitMs, and gives up on the rest; false when it did.
// Async-signal-safe.
bool WriteBounded(const EmergencyBytes& out) {
  int fd = g_leave_fd;
  if (fd < 0) {
    // No description of our own: the shared one, non-blocking only for the
    // moment of this write, and left with the flags it was found with.
    fd = g_output_fd;
    fcntl(fd, F_SETFL, g_output_flags | O_NONBLOCK);
  }
  const long long end = MonotonicNowMs() + kLeaveWriteWaitMs;
  std::size_t done = 0;
  while (done < out.length) {
    const ssize_t n = write(fd, out.bytes + done, out.length - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const long long left = end - MonotonicNowMs();
      if (left <= 0) break;
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, static_cast<int>(left));
      continue;
    }
    break;  // hung up: nobody is left to read them
  }
  if (fd == g_output_fd) fcntl(fd, F_SETFL, g_output_flags);
  return done == out.length;
}

// Sets the terminal's modes, again when a signal interrupts; false when the
// terminal refuses them. Async-signal-safe.
bool SetModes(int when, const termios& modes) {
  while (tcsetattr(g_input_fd, when, &modes) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Counts the status answers (CSI digits n) in `bytes`; `state` carries a
// sequence cut between two reads. Async-signal-safe.
std::size_t CountStatusAnswers(const char* bytes, std::size_t length, int& state) {
  enum : int { kText, kEsc, kCsi, kDigits };
  std::size_t answers = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = bytes[i];
    if (c == '\x1b') {
      state = kEsc;
    } else if (state == kEsc) {
      state = c == '[' ? kCsi : kText;
    } else if ((state == kCsi || state == kDigits) && c >= '0' && c <= '9') {
      state = kDigits;
    } else {
      if (state == kDigits && c == 'n') ++answers;
      state = kText;
    }
  }
  return answers;
}

// Reads and drops input until the status answers still owed have come (or
// the main thread has taken them), for at most kOwedAnswersWaitMs. Raw mode
// stays on meanwhile, so the answers are not echoed. Async-signal-safe.
void TakeOwedAnswers() {
  if (g_owed_answers.load() == 0 || !SetModes(TCSANOW, g_raw_polling)) return;
  const long long end = MonotonicNowMs() + kOwedAnswersWaitMs;
  std::size_t taken = 0;
  int state = 0;
  while (taken < g_owed_answers.load()) {
    const long long left = end - MonotonicNowMs();
    if (left <= 0) break;
    pollfd ready{g_input_fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0 || (ready.revents & POLLIN) == 0) break;  // hung up
    char buffer[256];
    const ssize_t n = read(g_input_fd, buffer, sizeof buffer);
    if (n < 0 && errno != EINTR && errno != EAGAIN) break;
    if (n > 0) taken += CountStatusAnswers(buffer, static_cast<std::size_t>(n), state);
  }
}

// Raw mode again after a suspend, if the terminal takes it and has not been
// given back for good meanwhile (a SIGCONT may come on any thread while the
// program ends).
void ResumeTerminal() {
  g_resuming.fetch_add(1);
  int expected = 0;
  if (!g_final.load() && g_active.compare_exchange_strong(expected, 1)) {
    if (SetModes(TCSANOW, g_raw)) {
      WriteBounded(g_resume[g_resume_index.load()]);
    } else {
      g_active.store(0);
    }
  }
  g_resuming.fetch_sub(1);
}

// Gives the terminal back: the leave bytes from whoever takes raw mode off
// first, then, where asked and the terminal took them, the owed answers,
// and the saved modes whether or not the bytes went out. False when the
// modes could not be restored.
bool LeaveTerminal(bool take_answers = false) {
  int expected = 1;
  if (g_active.compare_exchange_strong(expected, 0) &&
      WriteBounded(g_leave[g_leave_index.load()]) && take_answers) {
    TakeOwedAnswers();
  }
  return SetModes(TCSANOW, g_saved);
}

// Gives the terminal back for good: no stop or continue can take it again,
// and one that is taking it now is waited for (its bytes are bounded too).
bool LeaveForGood(bool take_answers = false) {
  g_final.store(true);
  const long long end = MonotonicNowMs() + 2 * kLeaveWriteWaitMs;
  while (g_resuming.load() > 0 && MonotonicNowMs() < end) poll(nullptr, 0, 1);
  return LeaveTerminal(take_answers);
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  // After a hang-up nobody is left to answer.
  LeaveForGood(signal_number != SIGHUP);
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
      if (g_final.load()) break;  // ending: the terminal is the shell's already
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
      if (g_final.load()) break;  // stop handling was switched off meanwhile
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

// A file description of our own on the terminal behind `fd`, non-blocking;
// -1 when it cannot be opened again.
int OpenLeaveDescription(int fd) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const int own = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat found {
  }, opened{};
  if (own >= 0 &&
      (fstat(fd, &found) != 0 || fstat(own, &opened) != 0 || found.st_rdev != opened.st_rdev)) {
    close(own);
    return -1;
  }
  return own;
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
  g_raw_polling = g_raw;
  g_raw_polling.c_cc[VMIN] = 0;
  g_owed_answers = 0;
  g_leave[0].length = g_leave[1].length = 0;
  g_resume[0].length = g_resume[1].length = 0;
  g_resized = 0;
  g_interrupted = 0;
  g_final = false;
  g_output_flags = fcntl(output_fd, F_GETFL);
  if (g_output_flags < 0) g_output_flags = 0;
  g_leave_fd = OpenLeaveDescription(output_fd);

  for (int s : kEndingSignals) Install(s, OnEndingSignal);
  for (int s : kFlagSignals) Install(s, OnFlagSignal);
  // tcsetattr succeeds when any of the changes took: read the modes back.
  termios now{};
  if (!SetModes(TCSAFLUSH, g_raw) || tcgetattr(input_fd, &now) != 0 ||
      (now.c_lflag & (ECHO | ICANON | ISIG)) != 0) {
    SetModes(TCSANOW, g_saved);
    for (int s : kEndingSignals) sigaction(s, &g_previous[s], nullptr);
    for (int s : kFlagSignals) sigaction(s, &g_previous[s], nullptr);
    if (g_leave_fd >= 0) close(g_leave_fd);
    g_leave_fd = -1;
    throw std::runtime_error("cannot switch the terminal to raw mode");
  }
  g_active = 1;
}

Tty::~Tty() {
  Leave();
  // The run's exit code is settled: a Ctrl+C the shell's modes now turn into
  // SIGINT (the rest of a burst, a paste) must not end the process with it.
  signal(SIGINT, SIG_IGN);
  for (int s : kEndingSignals) sigaction(s, &g_previous[s], nullptr);
  for (int s : kFlagSignals) {
    if (s != SIGINT) sigaction(s, &g_previous[s], nullptr);
  }
  if (g_leave_fd >= 0) close(g_leave_fd);
  g_leave_fd = -1;
}

bool Tty::Leave() {
  // Blocked meanwhile on this thread, so no handler here interrupts it.
  sigset_t all, previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  // Stop and continue handling off first: once the terminal is given back,
  // no SIGCONT may put raw mode back.
  for (int s : kStopSignals) sigaction(s, &g_previous[s], nullptr);
  const bool restored = LeaveForGood();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return restored;
}

void Tty::SetLeaveBytes(std::string_view bytes) {
  SetBytes(g_leave, g_leave_index, bytes);
}

void Tty::SetResumeBytes(std::string_view bytes) {
  SetBytes(g_resume, g_resume_index, bytes);
}

void Tty::SetOwedAnswers(std::size_t count) {
  g_owed_answers.store(count);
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
