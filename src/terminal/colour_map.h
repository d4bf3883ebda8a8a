// The colours of the emulated screen as the terminal's colour depth writes
// them: the DAC's own colour, the nearest of the xterm 256, the nearest of
// the 16 standard colours, or the Linux console's palette slot.
#pragma once

#include <cstdint>

#include "console/dac_rgb.h"
#include "terminal/colour_depth.h"

namespace korvane {

// The xterm 256-colour entry (16..255) nearest to a colour.
int Nearest256(Rgb8 color);
// The standard colour (0..15, SGR order) nearest to a colour.
int Nearest16(Rgb8 color);
// The value that stands for a colour in an SGR of the mode: 0xRRGGBB, a
// palette index, or (Linux console) the ANSI colour of the PC colour.
std::uint32_t ColorValue(ColorMode mode, Rgb8 rgb, int pc_color);
// PC text colour (blue = 1) -> SGR colour number (red = 1).
int PcToAnsiColor(int pc_color);

}  // namespace korvane
