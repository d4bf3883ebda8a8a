/*
 * Stands between a player and the wrapped chip and keeps the player's own level values in levels_,
 * apart from the attenuated ones sent on. SetAttenuation therefore recomputes from the originals,
 * and repeated fade steps do not add up.
 */
#include "music/fading_opl.h"

#include <algorithm>

namespace korvane {

FadingOpl::FadingOpl(Copl& chip) : chip_(chip) {
  currType = chip.gettype();
}

void FadingOpl::write(int reg, int val) {
  const int index = reg - kFirstLevel;
  // Only level registers on chip 0 are remembered and attenuated; others pass unchanged.
  if (chip_.getchip() == 0 && index >= 0 && index < kLevelCount) {
    levels_[index] = static_cast<std::uint8_t>(val);
    chip_.write(reg, Attenuated(levels_[index]));
    return;
  }
  chip_.write(reg, val);
}

void FadingOpl::setchip(int n) {
  chip_.setchip(n);
  currChip = chip_.getchip();
}

int FadingOpl::getchip() {
  return chip_.getchip();
}

void FadingOpl::init() {
  chip_.init();
  currChip = chip_.getchip();
  levels_.fill(0);
}

void FadingOpl::update(short* buf, int samples) {
  chip_.update(buf, samples);
}

void FadingOpl::SetAttenuation(int steps) {
  attenuation_ = std::clamp(steps, 0, kMaxAttenuation);
  for (int index = 0; index < kLevelCount; ++index) {
    chip_.write(kFirstLevel + index, Attenuated(levels_[index]));
  }
}

// Keeps the key-scale bits and adds the attenuation to the six level bits,
// stopping at the chip's quietest level.
std::uint8_t FadingOpl::Attenuated(std::uint8_t value) const {
  // With attenuation 20, 0x8A (level 10) becomes 0x9E (level 30); with 60, the sum 70 stops at 63,
  // giving 0xBF.
  const int level = std::min(kMaxAttenuation, (value & 0x3F) + attenuation_);
  return static_cast<std::uint8_t>((value & 0xC0) | level);
}

}  // namespace korvane
