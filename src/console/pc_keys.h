// The PC keyboard as the extended keyboard read reports it on a US layout:
// the key word (scan code, character code) of every key the program can be
// given, alone and with Shift, Ctrl or Alt. Each host turns what it receives
// (terminal sequences, window system scan codes) into these keys.
#pragma once

#include <cstdint>
#include <optional>

#include "console/device.h"

namespace korvane {

// The keys that are not text.
enum class PcKey : std::uint8_t {
  kEsc,
  kEnter,
  kTab,
  kBackspace,
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  // The keypad with NumLock on (digits, point) and its operator keys.
  kKp0,
  kKp1,
  kKp2,
  kKp3,
  kKp4,
  kKp5,
  kKp6,
  kKp7,
  kKp8,
  kKp9,
  kKpPoint,
  kKpEnter,
  kKpSlash,
  kKpStar,
  kKpMinus,
  kKpPlus,
  // The keypad with NumLock off, where the terminal tells it from the grey keys.
  kKpHome,
  kKpUp,
  kKpPageUp,
  kKpLeft,
  kKpBegin,
  kKpRight,
  kKpEnd,
  kKpDown,
  kKpPageDown,
  kKpInsert,
  kKpDelete,
};

// The scan codes of the keys the position menu acts on, whatever their
// character code (the keypad's arrows read as the grey ones).
inline constexpr std::uint8_t kScanEnter = 0x1C;
inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanDown = 0x50;

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The key word of a key; Alt counts before Ctrl, Ctrl before Shift.
KeyEvent PcKeyEvent(PcKey key, KeyModifiers mods);
// A character key: ASCII with its US scan code and the Ctrl and Alt forms
// (Ctrl+C is Ctrl+Break), others as their CP437 code with scan code 0.
// Nothing for a character CP437 lacks or a control character.
std::optional<KeyEvent> PcCharacterKeyEvent(char32_t c, KeyModifiers mods);

// Alt held with keypad digits types the character of that decimal code
// when Alt is let go, as the PC's BIOS does: the code wraps at 256, and a
// code of 0 types nothing.
class AltKeypadCode {
 public:
  void Digit(int digit) {
    code_ = (code_ * 10 + digit) % 1000;
    typed_ = true;
  }
  // Alt was let go: the key the digits typed, if any; the code starts anew.
  std::optional<KeyEvent> Release() {
    const bool typed = typed_ && code_ % 256 != 0;
    const auto ch = static_cast<std::uint8_t>(code_ % 256);
    Clear();
    if (!typed) return std::nullopt;
    return KeyEvent{0, ch};
  }
  void Clear() {
    code_ = 0;
    typed_ = false;
  }

 private:
  int code_ = 0;
  bool typed_ = false;
};

}  // namespace korvane
