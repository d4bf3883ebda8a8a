// The fading FM chip: operator levels lowered by the attenuation with their
// key-scale bits kept, everything else passed through, the attenuation kept
// across a chip reset.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "music/fading_opl.h"

namespace korvane {
namespace {

class RecordingChip : public Copl {
 public:
  void write(int reg, int val) override { registers[reg] = val; }
  void init() override {
    registers.clear();
    ++resets;
  }
  std::map<int, int> registers;
  int resets = 0;
};

TEST(MusicFadingOplTest, LevelsFallWithTheirKeyScaleBitsKept) {
  RecordingChip chip;
  FadingOpl fading(chip);
  fading.write(0x43, 0x85);  // key scale 2, level 5
  fading.write(0x40, 0x3A);
  fading.write(0xA0, 0x63);
  fading.write(0x56, 0x11);  // past the level registers
  EXPECT_EQ(chip.registers[0x43], 0x85);

  fading.SetAttenuation(10);
  EXPECT_EQ(chip.registers[0x43], 0x8F);
  EXPECT_EQ(chip.registers[0x40], 0x3F);  // stops at the quietest level
  EXPECT_EQ(chip.registers[0x55], 0x0A);  // every level register, written or not
  EXPECT_EQ(chip.registers[0xA0], 0x63);
  EXPECT_EQ(chip.registers[0x56], 0x11);

  fading.write(0x48, 0xC1);  // the player writes on while the fade runs
  EXPECT_EQ(chip.registers[0x48], 0xCB);
  fading.SetAttenuation(99);
  EXPECT_EQ(fading.Attenuation(), FadingOpl::kMaxAttenuation);
  EXPECT_EQ(chip.registers[0x43], 0xBF);
  EXPECT_EQ(chip.registers[0x48], 0xFF);

  // A reset (the module starting over) keeps the fade.
  fading.init();
  EXPECT_EQ(chip.resets, 1);
  EXPECT_EQ(fading.Attenuation(), FadingOpl::kMaxAttenuation);
  fading.write(0x43, 0x40);
  EXPECT_EQ(chip.registers[0x43], 0x7F);
  fading.SetAttenuation(0);
  EXPECT_EQ(chip.registers[0x43], 0x40);
  EXPECT_EQ(chip.registers[0x40], 0x00);  // the reset cleared what was written before
}

}  // namespace
}  // namespace korvane
