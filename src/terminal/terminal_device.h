// The Linux terminal as the console's display and keyboard: frames go out
// through the renderer at the terminal's colour depth in its top-left 80 x 25
// cells, keys come in through the key decoder, and the terminal is left as
// it was found (modes, cursor, colours) with the last screen still showing.
//
// The terminal never holds the program's clock back. Output is non-blocking
// through a buffer of our own; while the terminal has not taken the last
// frame, later frames are not queued behind it: the device keeps the newest
// state and sends it, diffed against what the terminal was sent, once the
// terminal can take it. The kernel takes tens of kilobytes before it would
// make us wait, so where the terminal answers status requests a fade step
// also waits while more is in flight than the link carries in one step
// (LinkPace). A slow link sees fewer, larger steps of a fade that keeps its
// time; the last frame of a fade and every frame that is not a fade step
// always arrive. Where a frame takes longer than a step to cross, the
// frames of a fade are written so that each shows a steady time after its
// step, whatever its size (SteadyLag).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/device.h"
#include "terminal/colour_depth.h"
#include "terminal/key_decoder.h"
#include "terminal/link_pace.h"
#include "terminal/renderer.h"
#include "terminal/steady_lag.h"
#include "terminal/terminal_abilities.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_output.h"
#include "terminal/tty.h"

namespace korvane {

// A terminal that does not answer our device-attributes query within this
// long speaks no protocol beyond the legacy one.
inline constexpr TimeMs kStartupReplyTimeoutMs = 300;
// A terminal that reports 0 x 0 (one that does not know its size yet) or a
// size below the screen's is given this long to report a real one.
inline constexpr TimeMs kRealSizeWaitMs = 1000;

// Whether a frame the terminal has not been sent yet may give way to the
// next one. A step of a fade gives way to a later frame of the same picture,
// and a key wait's frame to the next key wait's (which shows it and more, so
// an echo waits behind at most the frame on its way). Any other frame goes
// out first: the last step before a new picture, and a screen at rest
// before a fade starts.
constexpr bool MayGiveWay(bool held_is_step, bool next_is_step, bool same_picture) {
  return held_is_step ? same_picture : !next_is_step;
}

class TerminalDevice : public Device {
 public:
  TerminalDevice();
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void Present(const Frame& frame) override;
  std::optional<KeyEvent> WaitForKey(std::optional<TimeMs> deadline) override;
  TimeMs Now() override;
  void Beep() override;

 private:
  // The start-up, in its order.
  void OpenTerminal();
  void SwitchOnFrameModes();
  void SendStartupQueries();
  void AwaitStartupReplies();
  // Waits up to `timeout_ms` (-1: until something happens) for input or for
  // the terminal to take more output, and deals with what came.
  void Wait(int timeout_ms);
  void HandleReplies();
  void HandleResize();
  // Hands the terminal what it can take now and, once it has taken
  // everything, the newest frame.
  void Pump();
  // Renders the newest frame into the output.
  void SendNewest();
  // How long `bytes` take to cross the link, as far as its rate tells.
  TimeMs CrossingMs(std::uint64_t bytes) const;
  // Queues bytes for the terminal, behind the end of a frame held back.
  void QueueOutput(std::string_view bytes);
  // Queues the end of a frame held back for its lag, if there is one.
  void ReleaseHeld();
  // Hands the terminal what it can take now, and the end of a frame held
  // back once its time has come.
  void SendOutput();
  // Whether the end of a frame is held back, its time not come yet.
  bool OutputHeld();
  // Everything queued, held back or not, is with the terminal.
  bool OutputIdle() const;
  // Whether the newest frame, a fade step, may go out now for the link's pace.
  bool StepMayGo();
  // Bytes queued for the terminal since the start.
  std::uint64_t QueuedBytes() const;
  // Appends a status request to `out`, which is queued next, and counts it
  // owed.
  void AskStatus(std::string& out, TimeMs now);
  void ShowTooSmallNotice();
  void SwitchOn(std::string_view on, std::string_view off);
  // The row the shell's prompt starts on after the program.
  int PromptRow() const;
  // Whether the terminal has been sent the start of a held frame and not
  // yet its end: a way out then ends the hold, and a resume opens it again.
  bool DisplayHeld();
  // The style that puts the terminal's cursor back as it was: the one it
  // answered, or tmux's own default; nothing where none is known.
  std::optional<int> CursorStyleToRestore() const;
  // Decides what the terminal can do again from its answers so far.
  void TakeAnswers();
  void UpdateLeaveBytes();

  TerminalAbilities abilities_;
  TerminalAnswers answers_;
  std::optional<Tty> tty_;
  std::optional<TerminalOutput> output_;
  Renderer renderer_;
  KeyDecoder decoder_;
  TerminalModes modes_;
  StoredFrame newest_;
  // When the newest frame, or the first of those it stands in for, was
  // presented.
  TimeMs newest_presented_at_ = 0;
  bool newest_sent_ = true;
  bool have_frame_ = false;
  TerminalSize size_;
  bool too_small_ = false;
  int notice_rows_ = 0;
  bool kitty_pushed_ = false;
  bool attributes_answered_ = false;
  bool input_closed_ = false;
  bool in_tmux_ = false;
  bool kitty_ = false;
  // The terminal answers status requests: fade steps follow the link's pace.
  bool paced_ = false;
  LinkPace pace_;
  SteadyLag lag_;
  // The end of a frame held back for its lag (on a terminal that holds the
  // display, what shows it; elsewhere all of it), and when it goes.
  std::string held_end_;
  TimeMs release_at_ = 0;
  std::optional<int> cursor_style_;  // as the terminal answered at start
  bool cursor_style_changed_ = false;
  // Where in the output each held frame not yet taken whole starts and ends.
  struct HeldFrame {
    std::size_t begin = 0, end = 0;
  };
  std::deque<HeldFrame> held_frames_;
  // What the leave and resume bytes were built for; rebuilt when it changes.
  struct LeaveState {
    int row = 0;  // 0: due again
    bool held = false;
    bool cursor_style_changed = false;
    friend bool operator==(const LeaveState&, const LeaveState&) = default;
  };
  LeaveState leave_{};
  std::string frame_bytes_;
};

}  // namespace korvane
