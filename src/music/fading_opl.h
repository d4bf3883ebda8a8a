// The FM chip as the module player sees it: every write passes through to the
// emulated chip, except that each operator's total level is lowered by an
// attenuation of our own, which is how the music fades out.
#pragma once

#include <adplug/opl.h>

#include <array>
#include <cstdint>

namespace korvane {

class FadingOpl : public Copl {
 public:
  // The loudest attenuation: a total level of 63 is the chip's quietest.
  static constexpr int kMaxAttenuation = 63;

  explicit FadingOpl(Copl& chip);

  void write(int reg, int val) override;
  void setchip(int n) override;
  int getchip() override;
  // Resets the chip. The attenuation stays: a fade outlives the module
  // starting over.
  void init() override;
  void update(short* buf, int samples) override;

  int Attenuation() const { return attenuation_; }
  // Sets the attenuation (0..63 steps of 0.75 dB) and rewrites every level.
  void SetAttenuation(int steps);

 private:
  static constexpr int kFirstLevel = 0x40;
  static constexpr int kLevelCount = 0x16;  // 0x40..0x55

  std::uint8_t Attenuated(std::uint8_t value) const;

  Copl& chip_;
  int attenuation_ = 0;
  // What the player last wrote to each level register.
  std::array<std::uint8_t, kLevelCount> levels_{};
};

}  // namespace korvane
