#pragma once

namespace korvane {

// The title screen with the list of positions, ANSI highlighted. Does not
// clear the screen. Leaves the cursor at column 1, row 25, TextAttr 0x07.
void DrawTitleScreen();

}  // namespace korvane
