// The cells of a frame as the terminal is given them: a full block (and a
// half block of one colour) as a blank on its colour, where the terminal
// shows that colour as a background, so that fonts that leave a gap between
// rows show none; every other cell as it is, without its blink bit.
#pragma once

#include "console/device.h"

namespace korvane {

// `bright_backgrounds`: the terminal shows the bright text colours as
// backgrounds too. A drawn cell's background may be any of the 16 colours
// (bits 4-7).
void FindDrawnCells(const CellGrid& cells, bool bright_backgrounds, CellGrid& drawn);

}  // namespace korvane
