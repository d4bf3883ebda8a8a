// The Linux terminal as the console's display and keyboard: frames go out
// through the renderer at the terminal's colour depth in its top-left 80 x 25
// cells, keys come in through the key decoder, and the terminal is left as
// it was found (modes, cursor, colours) with the last screen still showing.
#pragma once

#include <optional>
#include <string>

#include "console/device.h"
#include "terminal/key_decoder.h"
#include "terminal/renderer.h"
#include "terminal/tty.h"

namespace korvane {

// A terminal that does not answer our device-attributes query within this
// long speaks no protocol beyond the legacy one.
inline constexpr TimeMs kStartupReplyTimeoutMs = 300;

// What the environment says of the terminal (unset: null).
struct TerminalEnvironment {
  const char* term = nullptr;
  const char* colorterm = nullptr;
  const char* term_program = nullptr;
  // Set by the terminals themselves; they reach programs in tmux or screen
  // too, which is why those are taken at their TERM.
  const char* xterm_version = nullptr;
  const char* vte_version = nullptr;
  const char* konsole_version = nullptr;
  bool terminfo_true_color = false;  // the entry for TERM has RGB or Tc
};
TerminalEnvironment EnvironmentOfThisProcess();

// The colour depth the terminal's environment announces.
ColorMode ColorModeFor(const TerminalEnvironment& environment);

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
  // Reads what the terminal sent, waiting at most `timeout_ms` (-1: until
  // something comes).
  void ReadInput(int timeout_ms);
  void HandleReplies();
  void HandleResize();
  void Draw();
  void ShowTooSmallNotice();
  std::string LeaveSequence() const;
  void WriteAll(std::string_view bytes);

  ColorMode mode_;
  std::optional<Tty> tty_;
  Renderer renderer_;
  KeyDecoder decoder_;
  StoredFrame frame_;
  bool have_frame_ = false;
  TerminalSize size_;
  bool too_small_ = false;
  bool kitty_pushed_ = false;
  bool attributes_answered_ = false;
  bool input_closed_ = false;
  std::string out_;
  std::string leave_bytes_;
};

}  // namespace korvane
