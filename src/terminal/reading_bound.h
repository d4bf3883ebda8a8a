// The fewest bytes the reading order can write for a frame's changed cells,
// counted without writing them: the renderer writes a frame in reading
// order after another order only where this bound is short enough for it
// to win.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/device.h"
#include "terminal/sgr_writer.h"

namespace korvane {

// What the terminal shows as the changed cells start: the colours in force
// and the cursor (a column of 0 not known, a row of 0 nowhere known).
struct ReadingStart {
  std::uint32_t fg = kUnknownColour;
  std::uint32_t bg = kUnknownColour;
  int column = 0;
  int row = 0;
};

// The bound for the changed cells (indices into `cells`, in reading order)
// in the frame's colours, as `sgr` has them; `repeats`: the terminal
// repeats glyphs on REP.
std::size_t ReadingBytesAtLeast(const CellGrid& cells, const std::vector<int>& changed_cells,
                                const SgrWriter& sgr, bool repeats, const ReadingStart& start);

}  // namespace korvane
