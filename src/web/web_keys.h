// The web page's keyboard: DOM keyboard events turned into the PC's key
// words. Keys that are not text, and every key held with Ctrl or Alt, come
// from the event's `code` (the key's place on the keyboard) by table, as on
// a PC with its US keyboard; plain typing comes from its `key`, so the
// visitor's layout gives the characters (é on a French keyboard is 0x82).
// Text from an on-screen keyboard, which has no key codes, comes as text.
// Fed events, does no I/O.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "console/device.h"
#include "console/pc_keys.h"

namespace korvane {

// The modifier state of a DOM keyboard event (`shiftKey`, `ctrlKey`,
// `altKey`, `getModifierState("AltGraph")`).
struct DomModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool alt_graph = false;
};

class WebKeyboard {
 public:
  // A keydown (or its repeat). Returns whether the event made (or is part
  // of) a key for the program, so that the page keeps it from the browser.
  bool KeyDown(std::string_view code, std::string_view key, DomModifiers modifiers);
  void KeyUp(std::string_view code);
  // Typed text without a key of its own (an on-screen keyboard's input), UTF-8.
  void Text(std::string_view utf8);

  std::optional<KeyEvent> NextKey();
  bool Empty() const { return keys_.empty(); }
  void Clear();

 private:
  void Push(const KeyEvent& key) { keys_.push_back(key); }

  std::deque<KeyEvent> keys_;
  AltKeypadCode alt_code_;
};

}  // namespace korvane
