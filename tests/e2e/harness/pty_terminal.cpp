/*
 * Runs a program on the slave side of a pty and plays its terminal on the master side. A reader
 * thread takes the program's bytes, slowed or delayed if asked, records them, and passes them
 * through query filtering, frame holding and UTF-8 holding into libvterm. Keys and the emulator's
 * replies go the other way, through libvterm's output callback into the master. The emulator and
 * the captured state are shared under mutex_, which is not recursive: the callbacks run while the
 * reader or a key method holds it, so they must not lock it. Waiting methods poll with short
 * locks, so the reader can work in between.
 */
#include "harness/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "console/cp437.h"

namespace korvane::e2e {

namespace {

std::string Utf8(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

// Takes valid UTF-8 for granted: the lead byte alone decides how many bytes follow. For C3 A9,
// extra is 1, C3 & 1F gives 3, and 3 << 6 | 29 gives U+00E9. Text that ends inside a character
// yields what was gathered so far.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    out.push_back(c);
  }
  return out;
}

std::string MakeTempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in the string's own buffer, so `pattern` holds the real name
  // afterwards. The directory exists from here on, and the destructor removes it because
  // own_directory_ is set.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::vector<std::string> BuildEnvironment(const RunOptions& options) {
  std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8"};
  if (const char* home = getenv("HOME")) env.push_back(std::string("HOME=") + home);
  if (!options.term.empty()) env.push_back("TERM=" + options.term);
  // Entries are applied in order, each first removing what has the same name, so the last one
  // wins. "TERM=dumb" replaces the TERM line, "TERM" alone only removes it, and "TERM=" leaves it
  // set but empty.
  for (const std::string& entry : options.env) {
    const std::string name = entry.substr(0, entry.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    if (entry.find('=') != std::string::npos) env.push_back(entry);
  }
  return env;
}

// The colour comes in by value because libvterm converts it in place; the caller's copy keeps its
// palette index and default flags.
Rgb ToRgb(const VTermScreen* screen, VTermColor color) {
  vterm_screen_convert_color_to_rgb(screen, &color);
  return Rgb{color.rgb.red, color.rgb.green, color.rgb.blue};
}

}  // namespace

PtyTerminal::PtyTerminal(RunOptions options) : options_(std::move(options)) {
  working_directory_ = options_.working_directory;
  if (working_directory_.empty()) {
    working_directory_ = MakeTempDirectory();
    own_directory_ = true;
  }

  winsize size{};
  size.ws_col = static_cast<unsigned short>(options_.columns);
  size.ws_row = static_cast<unsigned short>(options_.rows);
  if (openpty(&master_fd_, &slave_fd_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // A sane cooked terminal, as a shell would leave it.
  termios modes{};
  tcgetattr(slave_fd_, &modes);
  modes.c_iflag |= ICRNL | IXON | IUTF8;
  modes.c_oflag |= OPOST | ONLCR;
  modes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  tcsetattr(slave_fd_, TCSANOW, &modes);
  // Read back instead of copied from `modes`: tcsetattr reports success even if the driver took
  // only some of the changes, and later comparisons need what is really in force.
  tcgetattr(slave_fd_, &termios_at_start_);

  int stderr_pipe[2];
  if (pipe2(stderr_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  // A terminal that reports 0 x 0 still has a screen of some size.
  vterm_ = vterm_new(std::max(options_.rows, 1), std::max(options_.columns, 1));
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &PtyTerminal::OnOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Static because libvterm keeps the pointer, not a copy of the table. It is set before the reset
  // below so that whatever the reset reports already reaches the callbacks.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = &PtyTerminal::OnMoveCursor,
      .settermprop = &PtyTerminal::OnTermProp,
      .bell = &PtyTerminal::OnBell,
      .resize = nullptr,
      .sb_pushline = &PtyTerminal::OnPushLine,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
  // Written straight to the emulator and not through Feed, so this sequence never appears in
  // Output() or Arrivals().
  if (options_.cursor_style != 0) {
    const std::string style = "\x1b[" + std::to_string(options_.cursor_style) + " q";
    vterm_input_write(vterm_, style.data(), style.size());
  }

  // All strings and pointer arrays are built before the vfork: the child shares this memory and
  // must not allocate. The pointers borrow from `env` and options_, which stay alive because the
  // parent is suspended until the exec.
  const std::vector<std::string> env = BuildEnvironment(options_);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(options_.binary.c_str())};
  for (const std::string& a : options_.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // vfork: the child borrows our memory until it execs, so starting a run
  // costs the same however many runs (and threads) this process holds; a
  // fork would copy the page tables of all of them, under a lock that
  // stalls every other thread meanwhile. The child only makes system calls.
  pid_ = vfork();
  if (pid_ < 0) throw std::runtime_error("vfork failed");
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can acquire one, so setsid has to come
    // before TIOCSCTTY. With the pty as controlling terminal, Ctrl-C and size changes reach the
    // program as signals.
    setsid();
    ioctl(slave_fd_, TIOCSCTTY, 0);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(options_.stdin_is_terminal ? slave_fd_ : null_fd, 0);
    dup2(options_.stdout_is_terminal ? slave_fd_ : null_fd, 1);
    dup2(stderr_pipe[1], 2);
    // A failed chdir ends as exit code 126 and a failed exec as 127, which the test sees through
    // WaitForExit. It is _exit because exit would run the parent's exit handlers and flush its
    // stdio buffers in shared memory.
    if (chdir(working_directory_.c_str()) != 0) _exit(126);
    // Signals the test runner ignores must not stay ignored in the program.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    // The signal mask survives an exec, so a signal blocked in the calling thread would otherwise
    // stay blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Drops the child's copies of the pty master, the slave and whatever else the test process has
    // open, leaving the program with 0, 1 and 2 only.
    closefrom(3);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent must give up its write end, or the read end would never report a hangup, stderr_fd_
  // would never become -1 and DrainOutput would always wait its full two seconds.
  close(stderr_pipe[1]);
  stderr_fd_ = stderr_pipe[0];
  if (pipe2(wake_fds_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
  reader_ = std::thread([this] { ReaderLoop(); });
}

// The order matters: the program is killed and reaped first, then the reader is told to stop and
// joined, and only then are the descriptors closed and the emulator freed, since the reader uses
// them all until it returns.
PtyTerminal::~PtyTerminal() {
  if (Running()) {
    kill(pid_, SIGKILL);
    WaitForExit(5s);
  }
  {
    std::lock_guard lock(mutex_);
    stop_reader_ = true;
  }
  WakeReader();
  if (reader_.joinable()) reader_.join();
  for (int fd : wake_fds_) {
    if (fd >= 0) close(fd);
  }
  if (master_fd_ >= 0) close(master_fd_);
  if (slave_fd_ >= 0) close(slave_fd_);
  if (stderr_fd_ >= 0) close(stderr_fd_);
  vterm_free(vterm_);
  if (own_directory_) {
    std::error_code ignored;
    std::filesystem::remove_all(working_directory_, ignored);
  }
}

void PtyTerminal::ReaderLoop() {
  char buffer[65536];
  // A slow link: reads of a fiftieth of a second's worth, no more bytes by
  // any moment than the rate allows. A link that stood idle carries no
  // faster afterwards: it saves up no more than one read's worth.
  const std::size_t rate = options_.read_bytes_per_second;
  // At 9600 bytes a second a read takes at most 192 bytes. Rates under 50 would round down to 0,
  // which could never read anything, so the floor is one byte.
  const std::size_t read_size = rate == 0 ? sizeof buffer : std::max<std::size_t>(1, rate / 50);
  constexpr Milliseconds kReadPeriod = 20ms;
  auto link_free = std::chrono::steady_clock::now();  // when it has carried what was read
  for (;;) {
    bool paused = false;
    {
      std::lock_guard lock(mutex_);
      if (stop_reader_) return;
      paused = reading_paused_;
    }
    // Called without the lock, since FeedDue and Feed take it themselves. Its -1 for "nothing
    // held" is also poll's value for waiting without a limit.
    const int next_due = FeedDue();
    if (rate != 0) {
      // What was read earlier is shown meanwhile, when it falls due.
      auto due = link_free;
      const auto now = std::chrono::steady_clock::now();
      if (next_due >= 0) due = std::min(due, now + Milliseconds(next_due));
      // The wake pipe does not cut this sleep short, so a stop or pause is noticed only after it.
      // From 50 bytes a second upwards that is 20 ms at most, the time one read costs.
      if (due > now) {
        std::this_thread::sleep_until(due);
        continue;
      }
    }
    // Sleeps until there is output, until what was read late falls due, or
    // until the wake pipe says that the pause or the stop has changed: a
    // thousand idle terminals cost nothing.
    pollfd fds[3] = {
        {paused ? -1 : master_fd_, POLLIN, 0}, {stderr_fd_, POLLIN, 0}, {wake_fds_[0], POLLIN, 0}};
    // poll skips entries with a negative descriptor, which is how a paused master and a closed
    // stderr drop out. A timeout or an interrupted call goes back to the top, where the flags and
    // the due times are looked at again.
    if (poll(fds, 3, next_due) <= 0) continue;
    if (fds[2].revents & POLLIN) {
      char drained[64];
      // The bytes carry no meaning; the flags are read again at the top of the loop. The pipe is
      // non-blocking, so this ends once it is empty.
      while (read(wake_fds_[0], drained, sizeof drained) > 0) {
      }
    }
    if (fds[0].revents & POLLIN) {
      const ssize_t n = read(master_fd_, buffer, std::min(read_size, sizeof buffer));
      if (n > 0 && rate != 0) {
        // 192 bytes at 9600 a second cost 20000 microseconds, so the next read waits 20 ms. After
        // an idle spell the count starts at now - 20 ms, which lets one more full read follow at
        // once and no more.
        link_free = std::max(link_free, std::chrono::steady_clock::now() - kReadPeriod) +
                    std::chrono::microseconds(static_cast<std::size_t>(n) * 1000000 / rate);
      }
      if (n > 0) {
        if (options_.latency > 0ms) {
          // Every entry gets the same latency, so the queue stays sorted by due time and FeedDue
          // need only look at its front.
          std::lock_guard lock(mutex_);
          delayed_.emplace_back(std::chrono::steady_clock::now() + options_.latency,
                                std::string(buffer, static_cast<std::size_t>(n)));
        } else {
          Feed(buffer, static_cast<std::size_t>(n));
        }
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = read(stderr_fd_, buffer, sizeof buffer);
      std::lock_guard lock(mutex_);
      if (n > 0) stderr_.append(buffer, static_cast<std::size_t>(n));
    }
    // A hangup together with POLLIN means that bytes are still in the pipe, so it is closed only
    // when none are left. The -1 takes it out of the poll and tells DrainOutput that stderr is
    // complete.
    if ((fds[1].revents & POLLHUP) && !(fds[1].revents & POLLIN)) {
      // The program's stderr is closed: stop polling it.
      std::lock_guard lock(mutex_);
      close(stderr_fd_);
      stderr_fd_ = -1;
    }
  }
}

int PtyTerminal::FeedDue() {
  for (;;) {
    // The piece is moved out of the queue under the lock and fed after the lock is released,
    // because Feed locks the same mutex.
    std::string due;
    {
      std::lock_guard lock(mutex_);
      if (delayed_.empty()) return -1;
      const auto now = std::chrono::steady_clock::now();
      if (delayed_.front().first > now) {
        // Rounded up, so 0.4 ms left becomes 1 ms; rounding down would give 0 and have the reader
        // spin until the piece is due.
        const auto left = std::chrono::ceil<Milliseconds>(delayed_.front().first - now);
        return static_cast<int>(left.count());
      }
      due = std::move(delayed_.front().second);
      delayed_.pop_front();
    }
    Feed(due.data(), due.size());
  }
}

void PtyTerminal::Feed(const char* bytes, std::size_t length) {
  std::lock_guard lock(mutex_);
  output_.append(bytes, length);
  // Stores the running total, so reads of 100 and 50 bytes leave 100 and 150. With latency set,
  // the time is when the emulator gets the bytes, not when they were read.
  arrivals_.emplace_back(std::chrono::steady_clock::now(), output_.size());
  std::string_view rest(bytes, length);
  // Queries are looked for within one read: the program writes each in one piece.
  static constexpr std::string_view kKittyQuery = "\x1b[?u";
  static constexpr std::string_view kAttributesQuery = "\x1b[c";
  static constexpr std::string_view kCursorPositionQuery = "\x1b[?6n";
  static constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";
  static constexpr std::string_view kStatusQuery = "\x1b[5n";
  const auto unanswered = [&](bool answered, std::string_view query) {
    // A query the emulator may answer is left in the text, and npos, the largest size_t, never
    // wins the minimum below. The others are found and cut out so that libvterm never sees them.
    return answered ? std::string_view::npos : rest.find(query);
  };
  for (;;) {
    const std::size_t kitty = rest.find(kKittyQuery);
    const std::size_t attributes = unanswered(options_.answer_queries, kAttributesQuery);
    const std::size_t position = unanswered(
        options_.answer_queries && options_.answer_cursor_position_query, kCursorPositionQuery);
    const std::size_t style = unanswered(
        options_.answer_queries && options_.answer_cursor_style_query, kCursorStyleQuery);
    const std::size_t status =
        unanswered(options_.answer_queries && options_.answer_status_query, kStatusQuery);
    const std::size_t at = std::min({kitty, attributes, position, style, status});
    if (at == std::string_view::npos) break;
    // The text before a query goes first, which keeps the screen in order and, unless a frame is
    // being held, lets the emulator reply to earlier queries before later ones are handled.
    FeedEmulator(rest.substr(0, at));
    if (at == kitty) {
      if (options_.answer_kitty_keyboard_query) WriteToProgram("\x1b[?0u", 6);
      rest.remove_prefix(at + kKittyQuery.size());
    } else if (at == attributes) {
      rest.remove_prefix(at + kAttributesQuery.size());
    } else if (at == position) {
      rest.remove_prefix(at + kCursorPositionQuery.size());
    } else if (at == status) {
      rest.remove_prefix(at + kStatusQuery.size());
    } else {
      rest.remove_prefix(at + kCursorStyleQuery.size());
    }
  }
  FeedEmulator(rest);
}

namespace {

// Where a character begins in `bytes` whose last bytes are still to come;
// the size of `bytes` when it ends on a whole character.
std::size_t IncompleteUtf8Tail(std::string_view bytes) {
  std::size_t at = bytes.size();
  for (int back = 0; back < 3 && at > 0; ++back) {
    const auto b = static_cast<unsigned char>(bytes[at - 1]);
    if ((b & 0xC0) != 0x80) break;  // not a continuation byte
    --at;
  }
  // Empty input, or nothing but continuation bytes, has no lead byte to wait for and is passed on
  // as it is.
  if (at == 0) return bytes.size();
  const auto lead = static_cast<unsigned char>(bytes[at - 1]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // For E2 94, the start of a three-byte character, the loop steps back over 94, E2 asks for 3
  // bytes and 2 are there, so the result is the index of E2. Once the third byte has come, the
  // whole size is returned.
  return bytes.size() - (at - 1) < length ? at - 1 : bytes.size();
}

// How many bytes at the end of `bytes` could be the start of `sequence`,
// whose rest is still to come.
std::size_t PartialTail(std::string_view bytes, std::string_view sequence) {
  // Tries the longest tail first and stops one short of the full sequence, which the caller has
  // already searched for. Text ending in ESC [ ? 2 0 keeps 5 bytes back when the sequence is the
  // hold marker.
  for (std::size_t length = std::min(bytes.size(), sequence.size() - 1); length > 0; --length) {
    if (bytes.ends_with(sequence.substr(0, length))) return length;
  }
  return 0;
}

}  // namespace

void PtyTerminal::FeedEmulator(std::string_view bytes) {
  if (!options_.hold_synchronized_output) {
    FeedWholeCharacters(bytes);
    return;
  }
  static constexpr std::string_view kHold = "\x1b[?2026h";
  static constexpr std::string_view kRelease = "\x1b[?2026l";
  // What was kept back is put in front of the new bytes, so a marker split between two reads is
  // found whole. Both returns below assign display_held_ again, so its moved-from state is never
  // read.
  std::string pending = std::move(display_held_);
  pending += bytes;
  std::string_view rest = pending;
  for (;;) {
    const std::size_t hold = rest.find(kHold);
    if (hold == std::string_view::npos) {
      const std::size_t shown = rest.size() - PartialTail(rest, kHold);
      FeedWholeCharacters(rest.substr(0, shown));
      display_held_ = rest.substr(shown);
      return;
    }
    FeedWholeCharacters(rest.substr(0, hold));
    rest.remove_prefix(hold);
    // Until the release marker arrives, everything from the hold marker on is kept and searched
    // again with each call. There is no time limit: a frame that is never released is never shown.
    const std::size_t release = rest.find(kRelease);
    if (release == std::string_view::npos) {
      display_held_ = rest;
      return;
    }
    FeedWholeCharacters(rest.substr(0, release + kRelease.size()));
    rest.remove_prefix(release + kRelease.size());
  }
}

void PtyTerminal::FeedWholeCharacters(std::string_view bytes) {
  // libvterm (0.1) turns a character split between two writes into two
  // replacement characters when text comes before it in the first write,
  // shifting the rest of the row: it only ever gets whole characters. A
  // read ends wherever the pty's buffer did, often inside a glyph.
  std::string whole = std::move(utf8_held_);
  whole += bytes;
  const std::size_t end = IncompleteUtf8Tail(whole);
  utf8_held_ = whole.substr(end);
  vterm_input_write(vterm_, whole.data(), end);
  vterm_screen_flush_damage(screen_);
}

void PtyTerminal::WriteToProgram(const char* bytes, std::size_t length) {
  // A write may take only part of the bytes, so the loop goes on with the rest; an interrupted
  // call is repeated and any other error drops what is left. It takes no lock, because libvterm's
  // callback calls it with mutex_ already held.
  while (length > 0) {
    const ssize_t n = write(master_fd_, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// The emulator's answers to the program's queries and the keys it encodes.
void PtyTerminal::OnOutput(const char* bytes, std::size_t length, void* user) {
  static_cast<PtyTerminal*>(user)->WriteToProgram(bytes, length);
}

int PtyTerminal::OnMoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  // libvterm counts rows and columns from 0, while this class counts from 1.
  self->cursor_.column = pos.col + 1;
  self->cursor_.row = pos.row + 1;
  self->cursor_.visible = visible != 0;
  return 1;
}

int PtyTerminal::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_.visible = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_.shape = value->number;
  if (prop == VTERM_PROP_CURSORBLINK) self->cursor_.blink = value->boolean != 0;
  return 1;
}

int PtyTerminal::OnBell(void* user) {
  ++static_cast<PtyTerminal*>(user)->bells_;
  return 1;
}

int PtyTerminal::OnPushLine(int, const VTermScreenCell*, void* user) {
  ++static_cast<PtyTerminal*>(user)->scrolled_off_;
  return 1;
}

void PtyTerminal::PressKey(VTermKey key, VTermModifier mod) {
  std::lock_guard lock(mutex_);
  // libvterm encodes the key for the modes the program has set and hands the bytes to OnOutput
  // before this call returns.
  vterm_keyboard_key(vterm_, key, mod);
}

void PtyTerminal::TypeChar(char32_t codepoint, VTermModifier mod) {
  std::lock_guard lock(mutex_);
  vterm_keyboard_unichar(vterm_, codepoint, mod);
}

void PtyTerminal::TypeText(std::string_view utf8) {
  for (char32_t c : DecodeUtf8(utf8)) TypeChar(c);
}

void PtyTerminal::SendBytes(std::string_view bytes) {
  WriteToProgram(bytes.data(), bytes.size());
}

std::optional<std::pair<int, int>> PtyTerminal::FindText(std::string_view text) const {
  for (int row = 1; row <= options_.rows; ++row) {
    const std::string line = RowText(row);
    const std::size_t at = line.find(text);
    if (at == std::string::npos) continue;
    // Columns count characters, not bytes.
    const int column = static_cast<int>(DecodeUtf8(line.substr(0, at)).size()) + 1;
    return std::pair{column, row};
  }
  return std::nullopt;
}

bool PtyTerminal::WaitForText(std::string_view text, Milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The screen is looked at before the clock, so even a timeout of 0 gets one look.
    if (FindText(text)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(10ms);
  }
}

bool PtyTerminal::WaitForTextAt(int column, int row, std::string_view text, Milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  const std::size_t length = DecodeUtf8(text).size();
  for (;;) {
    std::string shown;
    for (std::size_t i = 0; i < length; ++i) {
      shown += Utf8(CellAt(column + static_cast<int>(i), row).codepoint);
    }
    if (shown == text) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(10ms);
  }
}

ScreenCell PtyTerminal::CellAt(int column, int row) const {
  std::lock_guard lock(mutex_);
  ScreenCell out;
  // Outside the screen a default blank is returned and the emulator is not asked, so WaitForTextAt
  // can run past the right edge.
  if (column < 1 || row < 1 || column > options_.columns || row > options_.rows) return out;
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  out.codepoint = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  out.fg_default = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
  out.bg_default = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  if (VTERM_COLOR_IS_INDEXED(&cell.fg)) out.fg_index = cell.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&cell.bg)) out.bg_index = cell.bg.indexed.idx;
  out.fg = ToRgb(screen_, cell.fg);
  out.bg = ToRgb(screen_, cell.bg);
  // Only the RGB values are swapped for reverse video; the palette indexes and default flags still
  // describe the colours as the program set them.
  if (cell.attrs.reverse) std::swap(out.fg, out.bg);
  return out;
}

std::string PtyTerminal::RowText(int row) const {
  std::string line;
  for (int column = 1; column <= options_.columns; ++column) {
    // Each cell is locked separately, so a row read while the program draws can mix old and new
    // cells; the waiting methods simply look again.
    line += Utf8(CellAt(column, row).codepoint);
  }
  return line;
}

std::string PtyTerminal::ScreenText() const {
  std::string all;
  for (int row = 1; row <= options_.rows; ++row) all += RowText(row) + "\n";
  return all;
}

CursorState PtyTerminal::Cursor() const {
  std::lock_guard lock(mutex_);
  CursorState state = cursor_;
  // The position comes from the emulator's state and replaces the one the callbacks stored;
  // visibility, shape and blinking come from the callbacks.
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  state.column = pos.col + 1;
  state.row = pos.row + 1;
  return state;
}

int PtyTerminal::ScrolledOffLines() const {
  std::lock_guard lock(mutex_);
  return scrolled_off_;
}

int PtyTerminal::Bells() const {
  std::lock_guard lock(mutex_);
  return bells_;
}

std::string PtyTerminal::Output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::vector<std::pair<std::chrono::steady_clock::time_point, std::size_t>> PtyTerminal::Arrivals()
    const {
  std::lock_guard lock(mutex_);
  return arrivals_;
}

std::string PtyTerminal::StandardError() const {
  std::lock_guard lock(mutex_);
  return stderr_;
}

void PtyTerminal::PauseReading(bool paused) {
  {
    std::lock_guard lock(mutex_);
    // The flag is set before the wake-up is written. A reader that has just checked it and is
    // about to poll still finds the byte in the pipe, so the change cannot be missed.
    reading_paused_ = paused;
  }
  WakeReader();
}

void PtyTerminal::WakeReader() {
  const char byte = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t ignored = write(wake_fds_[1], &byte, 1);
}

void PtyTerminal::Resize(int columns, int rows) {
  {
    // The emulator and the bounds used by CellAt change before the tty does, so that a program
    // redrawing on SIGWINCH already meets a screen of the new size.
    std::lock_guard lock(mutex_);
    options_.columns = columns;
    options_.rows = rows;
    vterm_set_size(vterm_, rows, columns);
  }
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_fd_, TIOCSWINSZ, &size);  // the tty driver sends SIGWINCH itself
}

void PtyTerminal::Signal(int signal_number) {
  // Once the program has been reaped its number may belong to another process, so nothing is sent
  // after that.
  if (Running()) kill(pid_, signal_number);
}

bool PtyTerminal::Running() const {
  if (exit_ || pid_ <= 0) return false;
  // Looks without reaping: a program that has ended but is not yet waited
  // for counts as ended.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  // With WNOHANG, waitid also succeeds when nothing has ended and leaves si_pid at 0, which here
  // means still running.
  return info.si_pid == 0;
}

bool PtyTerminal::Stopped() const {
  // The state letter follows the command name, which is in parentheses.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name may itself contain parentheses, so the last one counts. In "12 (a) b) T 1" the state
  // letter stands two characters after it.
  const std::size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'T';
}

void PtyTerminal::DrainOutput() {
  // Everything the program wrote is in the pty by now; wait until the reader
  // has taken it and the stderr pipe is closed.
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < end) {
    pollfd fd{master_fd_, POLLIN, 0};
    bool stderr_open = false;
    bool held = false;
    {
      std::lock_guard lock(mutex_);
      stderr_open = stderr_fd_ >= 0;
      held = !delayed_.empty();
    }
    // Done when the pty holds nothing unread, stderr is closed and no delayed piece is waiting.
    // The two-second limit covers a paused reader, or a descendant that still holds stderr open.
    if (poll(&fd, 1, 0) == 0 && !stderr_open && !held) break;
    Sleep(5ms);
  }
  // The reader may have taken the last bytes from the pty or the queue without having fed them
  // yet; this gives it time to finish.
  Sleep(20ms);
}

std::optional<ExitStatus> PtyTerminal::WaitForExit(Milliseconds timeout) {
  // A process can be reaped only once, so the result is kept and later calls return it. After a
  // timeout nothing is stored and the caller may wait again.
  if (exit_) return exit_;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ExitStatus result;
      if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
      DrainOutput();
      exit_ = result;
      return exit_;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    Sleep(10ms);
  }
}

int PtyTerminal::WaitForExitCode(Milliseconds timeout) {
  const auto status = WaitForExit(timeout);
  // An exit code read from the wait status lies between 0 and 255, so -1 cannot be mistaken for
  // one.
  if (!status || !status->exit_code) return -1;
  return *status->exit_code;
}

termios PtyTerminal::CurrentTermios() const {
  termios now{};
  // The parent keeps its own slave descriptor open, so the modes and unread input can still be
  // examined after the program has ended.
  tcgetattr(slave_fd_, &now);
  return now;
}

int PtyTerminal::PendingInput() const {
  int count = 0;
  if (ioctl(slave_fd_, TIOCINQ, &count) != 0) return -1;
  return count;
}

std::string PtyTerminal::TakePendingInput() {
  termios found{};
  tcgetattr(slave_fd_, &found);
  termios raw = found;
  // Leaving canonical mode makes an unfinished line readable, and VMIN and VTIME at 0 make read
  // return 0 at once when nothing is left, which ends the loop. TCSANOW changes the modes without
  // discarding the input.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave_fd_, TCSANOW, &raw);
  std::string pending;
  char buffer[256];
  for (ssize_t n; (n = read(slave_fd_, buffer, sizeof buffer)) > 0;) {
    pending.append(buffer, static_cast<std::size_t>(n));
  }
  tcsetattr(slave_fd_, TCSANOW, &found);
  return pending;
}

std::size_t Occurrences(std::string_view bytes, std::string_view needle) {
  std::size_t count = 0;
  // Matches do not overlap: "aa" occurs twice in "aaaa". The needle must not be empty, since the
  // search moves on by its length.
  for (std::size_t at = bytes.find(needle); at != std::string_view::npos;
       at = bytes.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

bool SameTtyModes(const termios& a, const termios& b) {
  // Compared field by field, which leaves out the line discipline, the separate speed fields and
  // any padding.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string DescribeTtyModes(const termios& t) {
  char text[160];
  std::snprintf(text, sizeof text, "iflag=%#o oflag=%#o cflag=%#o lflag=%#o VMIN=%d VTIME=%d",
                t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag, t.c_cc[VMIN], t.c_cc[VTIME]);
  return text;
}

}  // namespace korvane::e2e
