/*
 * Fades the screen by rewriting all 256 DAC entries step by step. SavedPalette holds the target
 * colours and WorkingPalette the ones now shown, so SavePalette must run before either fade. The
 * counters are shared globals that every pass overwrites.
 */
#include "palette/fader.h"

#include "console/console.h"

namespace korvane {

PaletteTable SavedPalette{};
PaletteTable WorkingPalette{};
std::uint8_t FadeStepCounter = 0;
std::uint8_t FadeEntryCounter = 0;

namespace {

void WriteWorkingEntry(std::uint8_t entry) {
  PortOut(kDacWriteIndexPort, entry);
  PortOut(kDacDataPort, WorkingPalette[entry * 3 + 0]);
  PortOut(kDacDataPort, WorkingPalette[entry * 3 + 1]);
  PortOut(kDacDataPort, WorkingPalette[entry * 3 + 2]);
}

}  // namespace

void SavePalette() {
  // The 8-bit counter serves as entry number here. Testing for 255 before the increment lets entry
  // 255 be handled, after which the counter wraps to 0.
  FadeStepCounter = 0;
  do {
    // One index write is enough for three reads, as the DAC steps through red, green and blue
    // itself.
    PortOut(kDacReadIndexPort, FadeStepCounter);
    SavedPalette[FadeStepCounter * 3 + 0] = PortIn(kDacDataPort);
    SavedPalette[FadeStepCounter * 3 + 1] = PortIn(kDacDataPort);
    SavedPalette[FadeStepCounter * 3 + 2] = PortIn(kDacDataPort);
  } while (FadeStepCounter++ != 255);
  WorkingPalette = SavedPalette;
}

void FadeOut() {
  for (FadeStepCounter = 1; FadeStepCounter <= kFadeSteps; ++FadeStepCounter) {
    FadeEntryCounter = 0;
    do {
      for (int component = 0; component < 3; ++component) {
        std::uint8_t& value = WorkingPalette[FadeEntryCounter * 3 + component];
        // Stopping at 0 prevents a wrap to 255: a component of 2 goes 1, 0, 0.
        if (value > 0) --value;
      }
      WriteWorkingEntry(FadeEntryCounter);
    } while (FadeEntryCounter++ != 255);
    Delay(kFadeStepDelayMs);
  }
}

void FadeIn() {
  for (FadeStepCounter = 1; FadeStepCounter <= kFadeSteps; ++FadeStepCounter) {
    FadeEntryCounter = 0;
    do {
      for (int component = 0; component < 3; ++component) {
        const int index = FadeEntryCounter * 3 + component;
        // Components climb one per step and stop at their saved value, so darker ones arrive
        // first.
        if (WorkingPalette[index] < SavedPalette[index]) ++WorkingPalette[index];
      }
      WriteWorkingEntry(FadeEntryCounter);
    } while (FadeEntryCounter++ != 255);
    Delay(kFadeStepDelayMs);
  }
}

void RestorePalette() {
  FadeStepCounter = 0;
  do {
    PortOut(kDacWriteIndexPort, FadeStepCounter);
    PortOut(kDacDataPort, SavedPalette[FadeStepCounter * 3 + 0]);
    PortOut(kDacDataPort, SavedPalette[FadeStepCounter * 3 + 1]);
    PortOut(kDacDataPort, SavedPalette[FadeStepCounter * 3 + 2]);
  } while (FadeStepCounter++ != 255);
}

void ScreenChange(DrawingProcedure draw) {
  // Saving comes first because the fades change the DAC; drawing waits until the old picture has
  // faded.
  SavePalette();
  FadeOut();
  ClearScreen();
  draw();
  FadeIn();
  RestorePalette();
}

}  // namespace korvane
