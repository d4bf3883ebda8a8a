// The colours of the emulated screen as the terminal's colour depth writes
// them: the DAC's own colour, the nearest of the xterm 256, the nearest of
// the 16 standard colours, or the Linux console's palette slot.
#pragma once

#include <cstdint>

#include "console/dac_rgb.h"
#include "terminal/colour_depth.h"

namespace korvane {

// The xterm 256-colour entry (16..255) nearest to a colour.
int Nearest256(Rgb8 colour);
// The standard colour (0..15, SGR order) nearest to a colour.
int Nearest16(Rgb8 colour);
// The value that stands for a colour in an SGR of the mode: 0xRRGGBB, a
// palette index, or (Linux console) the ANSI colour of the PC colour.
std::uint32_t ColourValue(ColourMode mode, Rgb8 rgb, int pc_colour);
// PC text colour (blue = 1) -> SGR colour number (red = 1), and back: the
// swap of red and blue is its own inverse.
constexpr int PcToAnsiColour(int pc_colour) {
  constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPcToAnsi[pc_colour & 7] + (pc_colour & 8);
}

}  // namespace korvane
