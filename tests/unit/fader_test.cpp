// The palette fader on the headless device: what the DAC holds after each
// operation, the port accesses it makes and the virtual time it takes.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "headless/headless_device.h"
#include "palette/fader.h"

namespace korvane {
namespace {

// A fade is 75 steps of 50 ms, 3.75 s: stated here as numbers of their own,
// so that a fader built with another count fails.
constexpr int kStepsPerFade = 75;
constexpr TimeMs kFadeMs = 3750;

// SavedPalette and WorkingPalette are globals that outlive a test, so SetUp blanks them; the
// device and its session are built anew for each test. The session is declared after the device it
// refers to, so it is also destroyed first.
class FaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SavedPalette.fill(0);
    WorkingPalette.fill(0);
  }
  // A DAC with every component value 0..63 somewhere, so that colours of each
  // brightness finish at their own step.
  void LoadRampIntoDac() {
    // The index is set once; the DAC moves to the next entry by itself after three data writes, so
    // 768 writes fill all 256 entries.
    PortOut(kDacWriteIndexPort, 0);
    // 7 and 64 share no factor, so any 64 consecutive writes hold each value 0..63 once. Entry 0
    // gets 0, 7, 14, and write 10 gives 70 % 64 = 6.
    for (int i = 0; i < 768; ++i) PortOut(kDacDataPort, static_cast<std::uint8_t>((i * 7) % 64));
    // The loading itself is dropped from the log, so a test counts just the accesses of the
    // operation it runs.
    device.ClearPortLog();
  }
  // Flattens the device's own colours into the layout of the saved table, red, green, blue per
  // entry: entry 200 lands at 600, 601 and 602.
  PaletteTable DacAsTable() const {
    PaletteTable table{};
    for (int i = 0; i < 256; ++i) {
      table[i * 3] = device.Dac()[i].r;
      table[i * 3 + 1] = device.Dac()[i].g;
      table[i * 3 + 2] = device.Dac()[i].b;
    }
    return table;
  }

  HeadlessDevice device;
  ConsoleSession session{device};
};

TEST_F(FaderTest, SaveReadsEveryEntryWithItsOwnIndexThenCopies) {
  LoadRampIntoDac();
  SavePalette();
  const auto& log = device.PortLog();
  // One index write and three data reads per entry make 1024 accesses. This is an ASSERT because
  // the loop below indexes the log by that count.
  ASSERT_EQ(log.size(), 256u * 4);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(log[i * 4], (PortAccess{kDacReadIndexPort, static_cast<std::uint8_t>(i), true}));
    for (int c = 1; c <= 3; ++c) {
      EXPECT_EQ(log[i * 4 + c].port, kDacDataPort);
      EXPECT_FALSE(log[i * 4 + c].is_write);
    }
  }
  EXPECT_EQ(SavedPalette, DacAsTable());
  EXPECT_EQ(WorkingPalette, SavedPalette);
}

TEST_F(FaderTest, FadeOutReachesBlackOneUnitPerStepAndWritesEveryEntry) {
  LoadRampIntoDac();
  SavePalette();
  device.ClearPortLog();
  device.KeepFrames(true);
  const TimeMs start = device.Now();
  FadeOut();
  EXPECT_EQ(device.Now() - start, kFadeMs);

  for (std::uint8_t v : WorkingPalette) EXPECT_EQ(v, 0);
  // One frame is kept per step, so Frames()[step - 1] below is the DAC after that step.
  ASSERT_EQ(device.Frames().size(), static_cast<std::size_t>(kStepsPerFade));
  for (int step = 1; step <= kStepsPerFade; ++step) {
    const DacTable& shown = device.Frames()[step - 1].dac;
    for (int i = 0; i < 256; ++i) {
      const int saved = SavedPalette[i * 3];
      // Entry 3 has red 9 * 7 = 63: it shows 62 after step 1, reaches 0 at step 63 and must stay
      // there for the last 12 steps instead of wrapping below zero.
      EXPECT_EQ(shown[i].r, std::max(0, saved - step)) << "entry " << i << " step " << step;
    }
  }
  // Index, then red, green, blue, entries 0..255, in every step.
  const auto& log = device.PortLog();
  ASSERT_EQ(log.size(), static_cast<std::size_t>(kStepsPerFade) * 256 * 4);
  // The first 1024 accesses belong to step 1, so the red written here is the saved one less 1, or
  // 0 if it was already black.
  for (int i = 0; i < 256; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 4;
    EXPECT_EQ(log[at], (PortAccess{kDacWriteIndexPort, static_cast<std::uint8_t>(i), true}));
    EXPECT_EQ(log[at + 1],
              (PortAccess{kDacDataPort,
                          static_cast<std::uint8_t>(std::max(0, SavedPalette[i * 3] - 1)), true}));
  }
}

TEST_F(FaderTest, FadeInReturnsExactlyToTheSavedColoursWithoutOvershoot) {
  LoadRampIntoDac();
  SavePalette();
  FadeOut();
  // Frames are kept only from here on, so the loop below sees the steps of the fade-in and none of
  // the fade-out.
  device.KeepFrames(true);
  FadeIn();
  EXPECT_EQ(WorkingPalette, SavedPalette);
  for (const auto& frame : device.Frames()) {
    for (int i = 0; i < 256; ++i) {
      EXPECT_LE(frame.dac[i].r, SavedPalette[i * 3]);
      EXPECT_LE(frame.dac[i].g, SavedPalette[i * 3 + 1]);
      EXPECT_LE(frame.dac[i].b, SavedPalette[i * 3 + 2]);
    }
  }
  EXPECT_EQ(DacAsTable(), SavedPalette);
}

// Right after a save the working table already equals the saved one, so no component has anything
// left to climb. The fade must still present, wait and write the full table 75 times, which keeps
// its length independent of the colours.
TEST_F(FaderTest, FadeInRightAfterSaveChangesNothingButTakesAllItsSteps) {
  LoadRampIntoDac();
  SavePalette();
  const PaletteTable before = DacAsTable();
  device.ClearPortLog();
  const int frames_before = device.PresentCount();
  const TimeMs start = device.Now();
  FadeIn();
  EXPECT_EQ(DacAsTable(), before);
  EXPECT_EQ(device.PresentCount() - frames_before, kStepsPerFade);
  EXPECT_EQ(device.Now() - start, kFadeMs);
  EXPECT_EQ(device.PortLog().size(), static_cast<std::size_t>(kStepsPerFade) * 256 * 4);
}

// The second fade starts with every working value at 0. A step that subtracted without a floor
// would show up as a colour other than black.
TEST_F(FaderTest, SecondFadeOutOnlyRewritesBlackAndStillWaits) {
  SavePalette();
  FadeOut();
  const TimeMs start = device.Now();
  FadeOut();
  EXPECT_EQ(device.Now() - start, kFadeMs);
  for (std::uint8_t v : DacAsTable()) EXPECT_EQ(v, 0);
}

TEST_F(FaderTest, RestoreWritesTheSavedTableBack) {
  LoadRampIntoDac();
  SavePalette();
  FadeOut();
  device.ClearPortLog();
  RestorePalette();
  EXPECT_EQ(DacAsTable(), SavedPalette);
  const auto& log = device.PortLog();
  ASSERT_EQ(log.size(), 256u * 4);
  // Entry 200 starts at access 800 with its index; access 803 is its blue, item 602 of the saved
  // table.
  EXPECT_EQ(log[4 * 200], (PortAccess{kDacWriteIndexPort, 200, true}));
  EXPECT_EQ(log[4 * 200 + 3], (PortAccess{kDacDataPort, SavedPalette[200 * 3 + 2], true}));
}

TEST_F(FaderTest, ScreenChangeDrawsWhileBlackAndEndsOnTheSavedPalette) {
  // The drawing callback captures nothing, so it reaches the device and its result through
  // statics. They keep their values between runs of the test in one process, hence the assignments
  // below.
  static HeadlessDevice* observed = nullptr;
  static bool black_while_drawing = false;
  observed = &device;
  black_while_drawing = false;
  const DacTable start = device.Dac();
  TextAttr = 0x07;
  GotoXY(30, 12);
  WriteText("old screen");
  ScreenChange([] {
    black_while_drawing = true;
    // The flag is and-ed over all entries, so a single colour that is not black turns it false for
    // good.
    for (const DacColor& c : observed->Dac()) black_while_drawing &= c == DacColor{};
    black_while_drawing &= observed->CellAt(30, 12).ch == ' ';  // cleared first
    GotoXY(1, 1);
    WriteText("new");
  });
  EXPECT_TRUE(black_while_drawing);
  EXPECT_EQ(device.RowText(1, 1, 3), "new");
  EXPECT_EQ(device.Dac(), start);
  // The fixture's clock starts at 0, so this is the whole time spent: one fade out and one fade
  // in, 2 * 3750 = 7500 ms, with none for the drawing.
  EXPECT_EQ(device.Now(), 2 * kFadeMs);
}

}  // namespace
}  // namespace korvane
