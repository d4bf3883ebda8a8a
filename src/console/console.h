// The emulated PC console the program talks to: the text screen, the DAC
// ports, the keyboard buffer, the millisecond wait and the cursor shape, as
// the classic console operations. Frames reach the Device whenever the
// program lets time pass (a wait, a key read, the end of the run).
#pragma once

#include <cstdint>
#include <string_view>

#include "console/device.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "console/vga.h"

namespace korvane {

inline constexpr std::uint16_t kCursorHidden = 0x2000;
inline constexpr std::uint16_t kCursorNormal = 0x0607;

class Console {
 public:
  explicit Console(Device& device);

  TextScreen& Screen() { return screen_; }
  const TextScreen& Screen() const { return screen_; }
  Vga& Video() { return vga_; }
  const Vga& Video() const { return vga_; }
  Keyboard& Keys() { return keyboard_; }
  const Keyboard& Keys() const { return keyboard_; }
  Device& Host() { return device_; }

  std::uint16_t CursorShape() const { return cursor_shape_; }
  void SetCursorShape(std::uint16_t shape) { cursor_shape_ = shape; }
  bool CursorVisible() const { return (cursor_shape_ & kCursorHidden) == 0; }

  // Hands the current frame to the device; `step` marks a frame shown for
  // a timed wait, which a later frame of the same picture may replace.
  void Present(bool step = false);
  // Moves keys from the device into the buffer until `deadline`.
  void PumpUntil(TimeMs deadline);
  // Waits until the buffer holds a key.
  void WaitForKeyInBuffer();

 private:
  Device& device_;
  TextScreen screen_;
  Vga vga_;
  Keyboard keyboard_;
  std::uint16_t cursor_shape_ = kCursorNormal;
};

// Starts the console on a device for the lifetime of the object; at its end
// the final frame is shown, whichever way the run ended.
class ConsoleSession {
 public:
  explicit ConsoleSession(Device& device);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  Console& Get() { return console_; }

 private:
  Console console_;
  Console* previous_;
};

// The running console. Only valid inside a ConsoleSession.
Console& TheConsole();

// The current text attribute: bits 0-3 foreground, 4-6 background, 7 blink.
extern std::uint8_t TextAttr;

void ClearScreen();
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void WriteText(std::string_view text);
void WriteChar(std::uint8_t ch);
void WriteLine();
void SetForeground(std::uint8_t color);
std::uint8_t ReadKey();
std::uint16_t ReadKeyStroke();
void Delay(std::uint32_t ms);
void SetCursorShape(std::uint16_t shape);
void PortOut(std::uint16_t port, std::uint8_t value);
std::uint8_t PortIn(std::uint16_t port);

// Writes at the cursor without the Ctrl+Break check; for the runtime's own
// last words (the runtime error line, "^C").
void WriteUnchecked(std::string_view text);

}  // namespace korvane
