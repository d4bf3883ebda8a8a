// The BIOS-like key buffer: key words (scan code high, character code low)
// in arrival order, and the scan code ReadKey leaves pending for its next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "console/device.h"

namespace korvane {

inline std::uint16_t KeyWord(const KeyEvent& key) {
  return static_cast<std::uint16_t>((key.scan << 8) | key.ch);
}

class Keyboard {
 public:
  // Type-ahead beyond this many keys is dropped, as a full BIOS buffer does.
  static constexpr std::size_t kCapacity = 256;

  // Ctrl+Break enters the buffer as key word 0 and raises the break flag.
  void Push(const KeyEvent& key);
  bool Empty() const { return words_.empty(); }
  std::optional<std::uint16_t> Pop();
  void Flush() { words_.clear(); }

  bool BreakRaised() const { return break_raised_; }
  void ClearBreak() { break_raised_ = false; }

  std::optional<std::uint8_t> TakePending();
  void SetPending(std::uint8_t scan) { pending_scan_ = scan; }
  bool HasPending() const { return pending_scan_.has_value(); }

 private:
  std::deque<std::uint16_t> words_;
  std::optional<std::uint8_t> pending_scan_;
  bool break_raised_ = false;
};

}  // namespace korvane
