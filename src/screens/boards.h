#pragma once

namespace korvane {

// The closing screen: where to drop the application off. Leaves the cursor at
// column 1, row 15, TextAttr 0x07; rows 15 to 25 stay blank.
void DrawBoardsScreen();

}  // namespace korvane
