// Turns the bytes a terminal sends for key presses into PC key events: the
// scan code and character code the PC keyboard's extended read gives for the
// same key on a US layout. Fed bytes and the time they arrived; does no I/O.
// Recognises legacy CSI/SS3 sequences (with modifier parameters, cursor-key
// and keypad application forms, the Linux console's and rxvt's forms), the
// kitty keyboard protocol, UTF-8 text, and the terminal's replies to our
// own queries, which never become keys. What it does not know is consumed
// whole and never becomes text: any CSI sequence however long, the strings
// (OSC, DCS, APC, PM, SOS) up to their terminator, mouse reports, and the
// markers around a bracketed paste (the text inside is typed text).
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

// A string, an over-long CSI sequence or a paste whose end has not come is
// given up once nothing has arrived for this long, so that a terminator lost
// on the way cannot swallow the keys typed after it.
inline constexpr TimeMs kOpenSequenceTimeoutMs = 500;

// What the decoder is in the middle of, across reads.
enum class InputState : std::uint8_t {
  kKeys,          // keys, text and sequences
  kSequenceTail,  // the rest of a CSI sequence too long to hold: skipped
  kString,        // a terminal string up to BEL or ST: skipped
  kPaste,         // a bracketed paste: text, and no sequence but its end marker
};

enum class TerminalReplyKind : std::uint8_t {
  kDeviceAttributes,    // CSI ? ... c: the answer to our sentinel query
  kKittyKeyboardFlags,  // CSI ? flags u: the terminal speaks the kitty protocol
  kCursorPosition,      // CSI ? row ; column R: the value is the column
  kCursorStyle,         // DCS 1 $ r Ps SP q ST: the value is Ps, -1 when none is given
  kStatus,              // CSI 0 n (or 3 n): the terminal has read all we sent before asking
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
  // When the held bytes resolve, or an open string, sequence or paste is
  // given up, if nothing else arrives.
  std::optional<TimeMs> Deadline() const;

  std::optional<KeyEvent> NextKey();
  std::optional<TerminalReply> NextReply();
  bool HasKey() const { return !keys_.empty(); }
  // Bytes held for a sequence still to complete: never more than one
  // sequence's worth, whatever comes.
  std::size_t HeldBytes() const { return held_.size(); }
  InputState State() const { return state_; }
  // While the answer to our cursor-position question is owed, CSI 1 ; n R
  // is taken for it (from a terminal that answers without the '?'), not for
  // F3 with modifiers; the answer ends the debt.
  void OweCursorPosition(bool owed) { cursor_position_owed_ = owed; }

  // The longest sequence we hold; the rest of a longer one is skipped.
  static constexpr std::size_t kMaxSequenceBytes = 64;

 private:
  // Decodes what it can from the front of `held_`; with `flush`, what cannot
  // complete is resolved at once.
  void Decode(bool flush);

  KeyDecoderOptions options_;
  std::string held_;
  InputState state_ = InputState::kKeys;
  bool cursor_position_owed_ = false;
  TimeMs last_byte_ms_ = 0;
  std::deque<KeyEvent> keys_;
  std::deque<TerminalReply> replies_;
};

}  // namespace korvane
