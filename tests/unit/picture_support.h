// A frame's contents held by value for the display tests: cells, the DAC and
// the attribute palette as the BIOS leaves them, and the cursor.
#pragma once

#include "console/device.h"
#include "console/vga.h"

namespace korvane {

struct Picture {
  CellGrid cells{};
  DacTable dac = StandardDac();
  AttributePalette palette = StandardAttributePalette();
  int cursor_column = 1;
  int cursor_row = 1;
  bool cursor_visible = false;
  Frame AsFrame() const {
    return Frame{cells, dac, palette, cursor_column, cursor_row, cursor_visible};
  }
  Cell& At(int column, int row) {
    return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
  }
};

}  // namespace korvane
