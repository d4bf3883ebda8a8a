/*
 * Queues key words first in, first out, up to a fixed capacity.
 */
#include "console/keyboard.h"

namespace korvane {

void Keyboard::Push(const KeyEvent& key) {
  // Raised before the capacity check, so a full buffer loses the key word but not the break.
  if (key.is_break) break_raised_ = true;
  if (words_.size() >= kCapacity) return;
  words_.push_back(key.is_break ? 0 : KeyWord(key));
}

std::optional<std::uint16_t> Keyboard::Pop() {
  if (words_.empty()) return std::nullopt;
  const std::uint16_t word = words_.front();
  words_.pop_front();
  return word;
}

std::optional<std::uint8_t> Keyboard::TakePending() {
  auto scan = pending_scan_;
  pending_scan_.reset();
  return scan;
}

}  // namespace korvane
