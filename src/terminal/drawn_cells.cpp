/*
 * Rewrites each cell independently into the form to be drawn, moving a solid block's colour from
 * the foreground bits to the background bits.
 */
#include "terminal/drawn_cells.h"

#include <cstdint>

namespace korvane {

namespace {

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kLowerHalfBlock = 0xDC;
constexpr std::uint8_t kUpperHalfBlock = 0xDF;
constexpr std::uint8_t kBlank = 0x20;

}  // namespace

void FindDrawnCells(const CellGrid& cells, bool bright_backgrounds, CellGrid& drawn) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell cell = cells[i];
    const int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
    // The background has three bits, so equality means a colour below 8, which needs no bright
    // backgrounds.
    const bool one_colour_half =
        (cell.ch == kUpperHalfBlock || cell.ch == kLowerHalfBlock) && fg == bg;
    if (cell.ch == kFullBlock && (bright_backgrounds || fg < 8)) {
      // Attribute 0x1E becomes 0xE0: bit 7 is now colour, not blink.
      drawn[i] = Cell{kBlank, static_cast<std::uint8_t>(fg << 4)};
    } else if (one_colour_half) {
      drawn[i] = Cell{kBlank, static_cast<std::uint8_t>(bg << 4)};
    } else {
      drawn[i] = Cell{cell.ch, static_cast<std::uint8_t>(cell.attr & 0x7F)};
    }
  }
}

}  // namespace korvane
