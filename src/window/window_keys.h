// The window's keyboard: SDL's scan codes (a key's place on the keyboard) and
// text events turned into the PC's key words. Keys that are not text, and
// every key held with Ctrl or Alt, come from the scan code by table, as on a
// PC with its US keyboard; plain typing comes from the text events, so the
// desktop's layout gives the characters (é on a French keyboard is 0x82).
// Fed events, does no I/O.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "console/device.h"
#include "console/pc_keys.h"

namespace korvane {

class WindowKeyboard {
 public:
  // A key went down (or repeats); `modifiers` is SDL's modifier state at the
  // time, NumLock included.
  void KeyDown(SDL_Scancode scancode, std::uint16_t modifiers);
  void KeyUp(SDL_Scancode scancode);
  // Text the desktop's layout made of the last key, UTF-8.
  void Text(std::string_view utf8);

  std::optional<KeyEvent> NextKey();
  void Clear();

 private:
  void Push(const KeyEvent& key) { keys_.push_back(key); }

  std::deque<KeyEvent> keys_;
  // The key just pressed made its key word already: the text SDL sends for
  // it (a keypad digit, Alt+letter) is not typed a second time.
  bool swallow_text_ = false;
  // The PC scan code of the character key just pressed, for its text.
  std::uint8_t text_scan_ = 0;
  AltKeypadCode alt_code_;
};

// True for the keys that only modify or lock others; they are no key press
// of their own.
bool IsModifierKey(SDL_Scancode scancode);

}  // namespace korvane
