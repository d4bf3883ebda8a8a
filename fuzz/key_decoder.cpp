// The key decoder on arbitrary bytes, fed in arbitrary pieces at arbitrary
// times: it must not crash or hang, must hold no more than one sequence's
// worth of bytes, and every key it gives must be one the PC keyboard can give.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvane::KeyDecoderOptions options;
  if (size > 0) options.linux_console = (data[0] & 1) != 0;
  korvane::KeyDecoder decoder(options);
  korvane::TimeMs now = 0;
  std::size_t at = size > 0 ? 1 : 0;
  while (at < size) {
    // One control byte: the piece's length and the time before it arrives.
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(1 + (control & 0x0F), size - at);
    now += (control >> 4) * 10;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now);
    at += length;
    while (auto key = decoder.NextKey()) {
      if (!ValidKey(*key)) std::abort();
    }
    while (decoder.NextReply()) {
    }
    if (auto deadline = decoder.Deadline()) {
      if (*deadline - now > korvane::kLoneEscTimeoutMs) std::abort();
    }
  }
  decoder.Advance(now + korvane::kLoneEscTimeoutMs);
  while (auto key = decoder.NextKey()) {
    if (!ValidKey(*key)) std::abort();
  }
  // Once the timeout has passed nothing is held back.
  if (decoder.Deadline()) std::abort();
  return 0;
}
