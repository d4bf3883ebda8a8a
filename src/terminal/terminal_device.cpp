#include "terminal/terminal_device.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "console/monotonic_clock.h"
#include "console/program_exit.h"
#include "terminal/escapes.h"
#include "terminal/size_notice.h"

namespace korvane {

namespace {

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;

// How long the exit waits for an answer still owed to our query, so that it
// does not reach the shell as typed text.
constexpr TimeMs kLateReplyWaitMs = 100;
// How often a terminal that reports 0 x 0 is asked again.
constexpr int kSizePollMs = 20;
// How long the exit waits for the terminal to take the last frame: the
// screen the program ends on must arrive, on any link that still moves.
constexpr int kLastFrameWaitMs = 30000;
// A frame that must arrive is queued behind the one on its way while the
// buffer holds less than this; beyond it (a terminal that has stopped
// reading) only the newest frame is kept.
constexpr std::size_t kMaxQueuedBytes = 256 * 1024;

std::string SizeText(int columns, int rows) {
  return std::to_string(columns) + " x " + std::to_string(rows);
}

bool RowBlank(const CellGrid& cells, int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    if (!IsBlankGlyph(cells[CellIndex(column, row)].ch)) return false;
  }
  return true;
}

// An environment variable; empty when unset.
std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

bool BigEnough(TerminalSize size) {
  return size.columns >= kScreenColumns && size.rows >= kScreenRows;
}

// The size the terminal reports. One that reports 0 x 0 or less than the
// screen is asked again for a while: a terminal opened at the size asked
// for (foot -W 80x25) may start its program before its first resize. One
// that reports nothing (a serial line) is taken at the program's own size.
TerminalSize StartingSize() {
  const auto query = [] {
    return QueryTerminalSize(kOutputFd).value_or(
        QueryTerminalSize(kInputFd).value_or(TerminalSize{kScreenColumns, kScreenRows}));
  };
  TerminalSize size = query();
  for (TimeMs waited = 0; !BigEnough(size) && waited < kRealSizeWaitMs; waited += kSizePollMs) {
    poll(nullptr, 0, kSizePollMs);
    size = query();
  }
  return size.Known() ? size : TerminalSize{kScreenColumns, kScreenRows};
}

}  // namespace

TerminalDevice::TerminalDevice()
    : abilities_(TerminalAbilitiesOf(ColourModeFor(EnvironmentOfThisProcess()))),
      renderer_(abilities_),
      decoder_(KeyDecoderOptions{.linux_console = abilities_.console_keys}),
      in_tmux_(InsideTmux(TerminalEnvironment{.term = std::getenv("TERM"),
                                              .sty = std::getenv("STY"),
                                              .tmux = std::getenv("TMUX"),
                                              .tmux_passes_true_colour = {}})),
      kitty_(std::getenv("KITTY_WINDOW_ID") != nullptr || Variable("TERM") == "xterm-kitty") {
  OpenTerminal();
  SwitchOnFrameModes();
  SendStartupQueries();
  AwaitStartupReplies();
}

// Refuses a standard input or output that is no terminal and a terminal
// too small for the screen, then takes the terminal over.
void TerminalDevice::OpenTerminal() {
  if (!isatty(kInputFd) || !isatty(kOutputFd)) {
    throw StartupRefused{
        "korvane-appgen: standard input and output must be a terminal; on a desktop, --window "
        "opens a window instead"};
  }
  size_ = StartingSize();
  if (!BigEnough(size_)) {
    throw StartupRefused{"korvane-appgen: the terminal is " + SizeText(size_.columns, size_.rows) +
                         " characters; it needs at least " + SizeText(kScreenColumns, kScreenRows)};
  }
  try {
    tty_.emplace(kInputFd, kOutputFd);
  } catch (const std::runtime_error& error) {
    throw StartupRefused{std::string("korvane-appgen: ") + error.what()};
  }
  output_.emplace(kOutputFd);
}

void TerminalDevice::SwitchOnFrameModes() {
  // What the renderer may switch on in any frame, undone on every way out
  // (the cursor's style apart: it is put back only where it was changed).
  if (abilities_.palette_slots) {
    modes_.SwitchOn("", std::string(escape::kLinuxPaletteReset) + std::string(escape::kSgrReset) +
                            std::string(escape::kCursorShow));
  } else {
    modes_.SwitchOn("", std::string(escape::kSgrReset) + std::string(escape::kCursorShow));
  }
  SwitchOn(escape::kApplicationKeys, escape::kNormalKeys);
}

// The start of the run on the terminal: the queries of what it can do, and
// a blank screen.
void TerminalDevice::SendStartupQueries() {
  std::string start;
  start += escape::kKittyKeyboardQuery;
  // The shell's screen scrolls into the scrollback; ours starts blank.
  start += escape::kSgrReset;
  start.append(static_cast<std::size_t>(size_.rows), '\n');
  // Their answers come before the attributes', which ends the wait.
  if (abilities_.cursor_styles) start += escape::kCursorStyleQuery;
  if (abilities_.may_repeat) {
    start += escape::kRepeatProbe;
    decoder_.OweCursorPosition(true);
  }
  // A terminal that answers this before the attributes paces our fades.
  AskStatus(start, Now());
  start += escape::kDeviceAttributesQuery;
  start += escape::kHome;
  start += escape::kClearScreen;
  output_->Queue(start);
  output_->Send();
}

void TerminalDevice::AwaitStartupReplies() {
  // Every terminal answers the attributes query; one that speaks the kitty
  // protocol answers its query first. No answer in time: legacy keys.
  const TimeMs end = Now() + kStartupReplyTimeoutMs;
  while (!attributes_answered_ && !input_closed_) {
    const TimeMs left = end - Now();
    if (left <= 0) break;
    Wait(static_cast<int>(left));
    HandleReplies();
  }
  // No status answer before the attributes': the terminal gives none.
  if (!paced_) pace_ = LinkPace();
  Tty::SetOwedAnswers(pace_.Owed());
  // A terminal that did not say its cursor style keeps it, unless it is
  // tmux, which can be told to take its own default back. (GNU screen
  // passes the style on to the terminal around it, which it does not ask.)
  answers_.cursor_style_restorable = CursorStyleToRestore().has_value();
  TakeAnswers();
  // From here on CSI 1 ; n R is a key: an answer in that form would come
  // late from a terminal that answers nothing else, and a key taken for it
  // could switch REP on where there is none. An answer with the '?' is
  // still recognised whenever it comes.
  decoder_.OweCursorPosition(false);
}

TerminalDevice::~TerminalDevice() {
  const TimeMs end = Now() + kLateReplyWaitMs;
  while (!attributes_answered_ && !input_closed_ && Now() < end) {
    Wait(static_cast<int>(end - Now()));
    HandleReplies();
  }
  // The screen the program ends on always arrives, and in its time.
  if (!newest_sent_ && !too_small_) SendNewest();
  if (OutputHeld()) poll(nullptr, 0, static_cast<int>(release_at_ - Now()));
  ReleaseHeld();
  output_->Drain(kLastFrameWaitMs);
  // The answers still owed come once the terminal has shown it; they are
  // waited for so that none reaches the shell as typed text.
  const TimeMs answers_end = Now() + kLastFrameWaitMs;
  while (paced_ && pace_.Owed() > 0 && !pace_.Silent(Now()) && !input_closed_ &&
         Now() < answers_end) {
    Wait(static_cast<int>(answers_end - Now()));
    HandleReplies();
  }
  UpdateLeaveBytes();
  if (!tty_->Leave()) {
    std::fputs(
        "korvane-appgen: the terminal did not take its modes back; 'stty sane' restores them\n",
        stderr);
  }
  // Keys typed after the last read were meant for us, not for the shell.
  tcflush(kInputFd, TCIFLUSH);
  output_.reset();
  tty_.reset();
}

void TerminalDevice::SwitchOn(std::string_view on, std::string_view off) {
  modes_.SwitchOn(on, off);
  QueueOutput(on);
  SendOutput();
  leave_.row = 0;  // the leave bytes are due again
  UpdateLeaveBytes();
}

int TerminalDevice::PromptRow() const {
  // The shell's prompt starts on a fresh line under the cursor's row; a blank
  // row at the cursor is fresh already, so nothing scrolls away.
  if (too_small_) return notice_rows_ + 1;
  if (!have_frame_) return 1;
  int row = newest_.cursor_row;
  if (newest_.cursor_column != 1 || !RowBlank(newest_.cells, row)) ++row;
  return row;
}

bool TerminalDevice::DisplayHeld() {
  const std::size_t taken = output_->Total();
  while (!held_frames_.empty() && held_frames_.front().end <= taken) held_frames_.pop_front();
  return !held_frames_.empty() && held_frames_.front().begin < taken;
}

std::optional<int> TerminalDevice::CursorStyleToRestore() const {
  if (!abilities_.cursor_styles) return std::nullopt;
  if (cursor_style_) return cursor_style_;
  if (in_tmux_) return escape::kTmuxDefaultCursorStyle;
  return std::nullopt;
}

void TerminalDevice::UpdateLeaveBytes() {
  const LeaveState state{PromptRow(), DisplayHeld(), cursor_style_changed_};
  if (state == leave_) return;
  leave_ = state;
  // A frame cut short by a signal has left the display held; the rest of it
  // goes out after a suspend, and ends the hold then.
  std::string leave(state.held ? escape::kSyncEnd : "");
  leave += modes_.Undo();
  const std::optional<int> style = CursorStyleToRestore();
  if (state.cursor_style_changed && style) {
    leave += escape::kCsi;
    leave += std::to_string(*style);
    leave += escape::kCursorStyleEnd;
  }
  leave += escape::kCsi;
  if (state.row > size_.rows) {
    leave += std::to_string(size_.rows) + "H\r\n";
  } else {
    leave += std::to_string(state.row) + "H";
  }
  tty_->SetLeaveBytes(leave);
  std::string resume(state.held ? escape::kSyncBegin : "");
  resume += modes_.Redo();
  tty_->SetResumeBytes(resume);
}

void TerminalDevice::Present(const Frame& frame) {
  const bool same_picture =
      std::memcmp(newest_.cells.data(), frame.cells.data(), sizeof newest_.cells) == 0;
  // The newest frame has not gone out yet: queue it behind the one on its
  // way unless it may give way to this one.
  if (!newest_sent_ && have_frame_ && !MayGiveWay(newest_.step, frame.step, same_picture) &&
      output_->Waiting() < kMaxQueuedBytes && !too_small_) {
    SendNewest();
  }
  // A step that stands in for steps given way shows as late as the first of
  // them: it is timed from there.
  if (newest_sent_ || !have_frame_ || frame.step != newest_.step) newest_presented_at_ = Now();
  newest_ = StoredFrame(frame);
  newest_sent_ = false;
  have_frame_ = true;
  if (Tty::TakeResized()) HandleResize();
  // A key wait with a key already typed does not wait: its frame gives way
  // to the next one, so text typed ahead (or pasted) is drawn once, not a
  // frame per key.
  if (frame.step || !decoder_.HasKey()) Pump();
  UpdateLeaveBytes();
}

void TerminalDevice::Pump() {
  SendOutput();
  if (OutputIdle() && !newest_sent_ && !too_small_ && have_frame_ && StepMayGo()) {
    SendNewest();
    SendOutput();
  }
  UpdateLeaveBytes();
}

void TerminalDevice::SendOutput() {
  if (!OutputHeld()) ReleaseHeld();
  output_->Send();
}

bool TerminalDevice::OutputHeld() {
  return !held_end_.empty() && Now() < release_at_;
}

bool TerminalDevice::OutputIdle() const {
  return output_->Idle() && held_end_.empty();
}

bool TerminalDevice::StepMayGo() {
  return !newest_.step || !paced_ || pace_.MayWrite(QueuedBytes(), Now());
}

std::uint64_t TerminalDevice::QueuedBytes() const {
  return output_->Total() + output_->Waiting() + held_end_.size();
}

void TerminalDevice::AskStatus(std::string& out, TimeMs now) {
  out += escape::kStatusQuery;
  pace_.Asked(QueuedBytes() + out.size(), now);
  Tty::SetOwedAnswers(pace_.Owed());
}

void TerminalDevice::SendNewest() {
  frame_bytes_.clear();
  renderer_.Render(newest_.View(), frame_bytes_);
  const std::size_t begin = QueuedBytes();
  const bool held_display = frame_bytes_.starts_with(escape::kSyncBegin);
  if (held_display) held_frames_.push_back(HeldFrame{begin, begin + frame_bytes_.size()});
  const TimeMs now = Now();
  const bool ask = paced_ && !frame_bytes_.empty() && pace_.ShouldAsk(frame_bytes_.size(), now);
  const std::uint64_t end = begin + frame_bytes_.size() + (ask ? escape::kStatusQuery.size() : 0);
  const TimeMs shows_after = CrossingMs(pace_.InFlight(QueuedBytes(), now) + frame_bytes_.size());
  const std::optional<TimeMs> show_at =
      lag_.ShowAt(LaggedFrame{.step = newest_.step,
                              .changes_nothing = frame_bytes_.empty(),
                              .presented = newest_presented_at_,
                              .shows_after = shows_after,
                              .end = end,
                              .asked = ask},
                  now);
  // A frame held back for its lag: on a terminal that holds the display,
  // all of it goes now and only its end (which shows it) waits for its
  // time; elsewhere all of it waits, for its time less its crossing.
  std::size_t held_from = frame_bytes_.size();
  TimeMs release = now;
  if (show_at && held_display && frame_bytes_.ends_with(escape::kSyncEnd)) {
    held_from = frame_bytes_.size() - escape::kSyncEnd.size();
    release = *show_at;
  } else if (show_at) {
    held_from = 0;
    release = *show_at - shows_after;
  }
  // Its answer says when the terminal has read the frame, timed from when
  // its first bytes are written.
  if (ask) {
    AskStatus(frame_bytes_, held_from == 0 ? release : now);
  } else if (paced_ && !frame_bytes_.empty()) {
    pace_.NotAsked(end);
  }
  QueueOutput(std::string_view(frame_bytes_).substr(0, held_from));
  if (held_from < frame_bytes_.size()) {
    release_at_ = held_end_.empty() ? release : std::max(release_at_, release);
    held_end_ += std::string_view(frame_bytes_).substr(held_from);
  }
  if (newest_.cursor_visible && CursorStyleToRestore()) cursor_style_changed_ = true;
  newest_sent_ = true;
}

TimeMs TerminalDevice::CrossingMs(std::uint64_t bytes) const {
  // A link that stood still may take some of it at once (into buffers on
  // its way): half a step's worth is taken to cross in no time.
  const double rate = paced_ ? pace_.Rate() : 0;
  const double beyond =
      static_cast<double>(bytes) - rate * static_cast<double>(LinkPace::kStepMs) / 2;
  return rate > 0 && beyond > 0 ? static_cast<TimeMs>(beyond / rate) : 0;
}

void TerminalDevice::QueueOutput(std::string_view bytes) {
  // Behind a frame's end held back, everything waits with it: the order
  // stays, and so does the held frame's time.
  if (held_end_.empty()) {
    output_->Queue(bytes);
  } else {
    held_end_ += bytes;
  }
}

void TerminalDevice::ReleaseHeld() {
  if (held_end_.empty()) return;
  output_->Queue(held_end_);
  held_end_.clear();
}

void TerminalDevice::HandleResize() {
  if (const auto size = QueryTerminalSize(kOutputFd); size && size->Known()) size_ = *size;
  too_small_ = !BigEnough(size_);
  renderer_.Invalidate();
  if (too_small_) {
    ShowTooSmallNotice();
  } else {
    // Terminals rewrap their lines on a resize: paint everything afresh.
    std::string clear(escape::kSgrReset);
    clear += escape::kHome;
    clear += escape::kClearScreen;
    QueueOutput(clear);
    if (have_frame_) newest_sent_ = false;
  }
  leave_.row = 0;
  Pump();
}

void TerminalDevice::ShowTooSmallNotice() {
  const std::vector<std::string> rows = TooSmallNotice(size_);
  std::string notice(escape::kSgrReset);
  notice += escape::kCursorHide;
  notice += escape::kHome;
  notice += escape::kClearScreen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) notice += "\r\n";
    notice += rows[i];
  }
  notice_rows_ = static_cast<int>(rows.size());
  QueueOutput(notice);
}

std::optional<KeyEvent> TerminalDevice::WaitForKey(std::optional<TimeMs> deadline) {
  for (;;) {
    if (Tty::TakeResized()) HandleResize();
    if (Tty::TakeInterrupt()) return kBreakKey;
    decoder_.Advance(Now());
    HandleReplies();
    // A key already typed is taken before anything goes out: the frame of a
    // key wait that does not wait gives way to the next one.
    if (auto key = decoder_.NextKey()) return key;
    // An answer that just came may let a held step go.
    Pump();
    if (input_closed_) {
      // The terminal is gone: nobody is left to type.
      throw ProgramExit{kExitNotStarted};
    }
    const TimeMs now = Now();
    if (deadline && now >= *deadline) return std::nullopt;
    TimeMs timeout = deadline ? *deadline - now : -1;
    if (const auto held = decoder_.Deadline()) {
      const TimeMs until_held = std::max<TimeMs>(0, *held - now);
      timeout = timeout < 0 ? until_held : std::min(timeout, until_held);
    }
    Wait(static_cast<int>(timeout));
  }
}

void TerminalDevice::Wait(int timeout_ms) {
  // Output held for its lag is not written before its time.
  if (OutputHeld()) {
    const auto left = static_cast<int>(release_at_ - Now());
    timeout_ms = timeout_ms < 0 ? left : std::min(timeout_ms, left);
  }
  pollfd fds[2] = {{kInputFd, POLLIN, 0}, {output_->Fd(), POLLOUT, 0}};
  const nfds_t count = output_->Idle() ? 1 : 2;
  const int ready = poll(fds, count, timeout_ms);
  if (ready <= 0) return;  // timeout, or a signal to look at
  if (count == 2 && fds[1].revents != 0) Pump();
  if (fds[0].revents == 0) return;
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
    if (reply->kind == TerminalReplyKind::kStatus) {
      // Before the attributes' answer: the terminal answers, in order.
      if (!attributes_answered_) paced_ = true;
      if (paced_) {
        // It came a round trip after the terminal read what went before it.
        if (const auto position = pace_.Answered(Now())) {
          lag_.Read(*position, Now() - pace_.RoundTrip());
        }
      }
      Tty::SetOwedAnswers(pace_.Owed());
    }
    if (reply->kind == TerminalReplyKind::kDeviceAttributes) {
      // Answers come in order: one still owed now is not coming.
      attributes_answered_ = true;
      decoder_.OweCursorPosition(false);
    }
    // Only an answer to our probe, before the attributes', says the
    // terminal repeats.
    if (reply->kind == TerminalReplyKind::kCursorPosition && !attributes_answered_) {
      answers_.repeats = reply->value == escape::kRepeatProbeColumn;
      TakeAnswers();
    }
    // The first answer tells the style the terminal had before we sent any.
    if (reply->kind == TerminalReplyKind::kCursorStyle && !cursor_style_ && reply->value >= 0) {
      // kitty answers 1 for the style of its own settings, which only 0
      // brings back (to it, 1 is a blinking block set by a program).
      cursor_style_ = kitty_ && reply->value == 1 ? 0 : reply->value;
      answers_.cursor_style_restorable = true;
      TakeAnswers();
    }
    if (reply->kind == TerminalReplyKind::kKittyKeyboardFlags && !kitty_pushed_) {
      kitty_pushed_ = true;
      SwitchOn(escape::kKittyKeyboardPush, escape::kKittyKeyboardPop);
    }
  }
}

void TerminalDevice::TakeAnswers() {
  abilities_ = TerminalAbilitiesOf(abilities_.colour_mode, answers_);
  renderer_.SetAbilities(abilities_);
}

TimeMs TerminalDevice::Now() {
  return MonotonicMs();
}

void TerminalDevice::Beep() {
  QueueOutput("\a");
  SendOutput();
  UpdateLeaveBytes();
}

}  // namespace korvane
