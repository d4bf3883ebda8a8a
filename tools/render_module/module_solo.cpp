#include "render_module/module_solo.h"

#include "score_compiler/score_compiler.h"

namespace korvane::score {

namespace {

constexpr std::size_t kPatternStart = kInstruments * kInstrumentBytes + kOrderBytes;

// Effects of the module as a whole: 0x (global: break, fade-in, voice
// mode), Dx (position jump), Fx (speed).
bool SteersTheModule(std::uint8_t note, std::uint8_t effect) {
  if (note & kInstrumentChange) return false;
  const int kind = effect >> 4;
  return kind == 0x0 || kind == 0xD || kind == 0xF;
}

}  // namespace

void SoloChannel(std::span<std::uint8_t> module, int channel) {
  for (std::size_t at = kPatternStart; at + 1 < module.size(); at += 2) {
    const int cell_channel = static_cast<int>((at - kPatternStart) / 2 % kChannels) + 1;
    if (cell_channel == channel) continue;
    if (!SteersTheModule(module[at], module[at + 1])) module[at + 1] = 0;
    module[at] = 0;
  }
}

}  // namespace korvane::score
