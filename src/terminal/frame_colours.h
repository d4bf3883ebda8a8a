// The 16 text colours of a frame as the renderer needs them: as RGB, and as
// the values the terminal's colour depth writes in an SGR, with what a cell
// takes of them.
#pragma once

#include <array>
#include <cstdint>

#include "console/dac_rgb.h"
#include "console/device.h"
#include "terminal/colour_depth.h"

namespace korvane {

struct FrameColours {
  std::array<Rgb8, 16> rgb{};
  std::array<std::uint32_t, 16> value{};
  std::uint32_t Fg(const Cell& cell) const { return value[cell.attr & 0x0F]; }
  // Of a drawn cell, whose background may be any of the 16 (see
  // drawn_cells.h).
  std::uint32_t Bg(const Cell& cell) const { return value[(cell.attr >> 4) & 0x0F]; }
  // Whether the colours fg and bg draw the cell as it is, needing no SGR:
  // its background, and its foreground unless it is blank.
  bool InForce(const Cell& cell, std::uint32_t fg, std::uint32_t bg) const {
    return Bg(cell) == bg && (IsBlankGlyph(cell.ch) || Fg(cell) == fg);
  }
};

// The frame's colours: its attribute palette's DAC entries, in the mode.
FrameColours ColoursOf(const Frame& frame, ColourMode mode);

}  // namespace korvane
