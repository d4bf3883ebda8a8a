// Fading the whole display to black and back through the 256-entry DAC, and
// the screen change built on it.
#pragma once

#include <array>
#include <cstdint>

namespace korvane {

inline constexpr int kFadeSteps = 75;
inline constexpr std::uint32_t kFadeStepDelayMs = 50;

// 256 entries of red, green, blue, six-bit components as the DAC reports them.
using PaletteTable = std::array<std::uint8_t, 768>;

extern PaletteTable SavedPalette;
extern PaletteTable WorkingPalette;
// Loop counters of the fader: the step (or entry of a save/restore), and the
// entry within a fade step.
extern std::uint8_t FadeStepCounter;
extern std::uint8_t FadeEntryCounter;

void SavePalette();
void FadeOut();
void FadeIn();
void RestorePalette();

using DrawingProcedure = void (*)();
// Save, fade out, clear, draw, fade in, restore.
void ScreenChange(DrawingProcedure draw);

}  // namespace korvane
