// The key decoder on arbitrary bytes (built from the tokens in
// key_decoder.dict: 7-bit and C1 introducers, raw and in UTF-8, strings,
// pastes, mouse reports), fed in arbitrary pieces at arbitrary
// times: it must not crash or hang, must hold no more than one sequence's
// worth of bytes, every key it gives must be one the PC keyboard can give,
// and once its timeouts have passed nothing it saw can keep it from reading
// the next key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "terminal/key_decoder.h"

namespace {

bool ValidKey(const korvane::KeyEvent& key) {
  if (key.is_break) return key.scan == 0 && key.ch == 0;
  // A character without a key (scan 0) must be a character; a scan code is
  // one the extended read can give.
  if (key.scan == 0) return key.ch != 0;
  return key.scan <= 0xA6 || key.scan == 0xE0;
}

void TakeAll(korvane::KeyDecoder& decoder) {
  while (auto key = decoder.NextKey()) {
    if (!ValidKey(*key)) std::abort();
  }
  while (decoder.NextReply()) {
  }
}

constexpr korvane::TimeMs kLongestTimeout =
    std::max(korvane::kLoneEscTimeoutMs, korvane::kOpenSequenceTimeoutMs);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::KeyDecoderOptions options;
  if (size > 0) options.linux_console = (data[0] & 1) != 0;
  korvane::KeyDecoder decoder(options);
  // An answer to the cursor-position question may be owed, or not.
  if (size > 0) decoder.OweCursorPosition((data[0] & 2) != 0);
  korvane::TimeMs now = 0;
  std::size_t at = size > 0 ? 1 : 0;
  while (at < size) {
    // One control byte: the piece's length and the time before it arrives.
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(1 + (control & 0x0F), size - at);
    now += (control >> 4) * 10;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now);
    at += length;
    if (decoder.HeldBytes() > korvane::KeyDecoder::kMaxSequenceBytes + 8) std::abort();
    TakeAll(decoder);
    if (auto deadline = decoder.Deadline()) {
      if (*deadline - now > kLongestTimeout) std::abort();
    }
  }
  decoder.Advance(now + kLongestTimeout);
  TakeAll(decoder);
  // Once the timeouts have passed nothing is held back, and Ctrl+C is
  // Ctrl+Break again.
  if (decoder.Deadline() || decoder.State() != korvane::InputState::kKeys) std::abort();
  decoder.Feed("\x03", now + kLongestTimeout);
  const auto key = decoder.NextKey();
  if (!key || !key->is_break) std::abort();
  return 0;
}
