// A frame held by value for the display tests, starting with the DAC and the
// attribute palette as the BIOS leaves them.
#pragma once

#include "console/device.h"
#include "console/vga.h"

namespace korvane {

struct Picture : StoredFrame {
  Picture() {
    dac = StandardDac();
    palette = StandardAttributePalette();
  }
  Frame AsFrame() const { return View(); }
  Cell& At(int column, int row) { return cells[CellIndex(column, row)]; }
};

}  // namespace korvane
