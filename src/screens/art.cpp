// Drawing a compiled picture: each run at its place in its attribute. A run
// that ends in column 80 moves the cursor on to the next row, which is
// harmless: no picture reaches row 25, so nothing scrolls.
#include "screens/art.h"

#include "console/console.h"

namespace korvane {

void DrawArt(std::span<const ArtRun> picture) {
  for (const ArtRun& run : picture) {
    GotoXY(run.column, run.row);
    TextAttr = run.attr;
    WriteText(run.text);
  }
}

}  // namespace korvane
