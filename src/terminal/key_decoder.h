// Turns the bytes a terminal sends for key presses into PC key events: the
// scan code and character code the PC keyboard's extended read gives for the
// same key on a US layout. Fed bytes and the time they arrived; does no I/O.
// Recognises legacy CSI/SS3 sequences (with modifier parameters, cursor-key
// and keypad application forms, the Linux console's and rxvt's forms), the
// kitty keyboard protocol, UTF-8 text, and the terminal's replies to our
// own queries, which never become keys.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/device.h"

namespace korvane {

// A lone ESC is the Esc key once nothing has followed it for this long; a
// terminal sends the rest of a sequence in the same burst.
inline constexpr TimeMs kLoneEscTimeoutMs = 50;

enum class TerminalReplyKind : std::uint8_t {
  kDeviceAttributes,    // CSI ? ... c: the answer to our sentinel query
  kKittyKeyboardFlags,  // CSI ? flags u: the terminal speaks the kitty protocol
};

struct TerminalReply {
  TerminalReplyKind kind = TerminalReplyKind::kDeviceAttributes;
  int value = 0;
  friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

struct KeyDecoderOptions {
  // The Linux console's application keypad sends SS3 Q/R/S/l for the keypad's
  // /, *, - and + (elsewhere SS3 Q/R/S are F2..F4).
  bool linux_console = false;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderOptions options = {}) : options_(options) {}

  // Bytes that arrived at `now_ms`.
  void Feed(std::string_view bytes, TimeMs now_ms);
  // Time passes: held bytes older than the timeout resolve (a lone ESC
  // becomes Esc, an unfinished sequence is dropped).
  void Advance(TimeMs now_ms);
  // When the held bytes resolve if nothing else arrives.
  std::optional<TimeMs> Deadline() const;

  std::optional<KeyEvent> NextKey();
  std::optional<TerminalReply> NextReply();
  bool HasKey() const { return !keys_.empty(); }

  // The longest sequence we wait for; anything longer is dropped as junk.
  static constexpr std::size_t kMaxSequenceBytes = 64;

 private:
  // Decodes what it can from the front of `held_`; with `flush`, what cannot
  // complete is resolved at once.
  void Decode(bool flush);

  KeyDecoderOptions options_;
  std::string held_;
  TimeMs last_byte_ms_ = 0;
  std::deque<KeyEvent> keys_;
  std::deque<TerminalReply> replies_;
};

}  // namespace korvane
