#pragma once

#include "screens/drop_off_board.h"
#include "screens/screen_text.h"

namespace korvane {

inline constexpr ScreenText kBoardsHeading = {27, 4, "Boards you can drop this off at",
                                              "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"};
inline constexpr ScreenText kBoardsPromise = {27, 13, "You will recieve an response within a week.",
                                              "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"};

// The board list, one board a row from row 7, each line from column 26:
// "name               (612) 555-0147   [ Duluth ]", the name and the location
// padded to their widths.
inline constexpr int kBoardListColumn = 26;
inline constexpr int kBoardListFirstRow = 7;
// The name, "(612) 555-0147   [ ", the location and " ]".
inline constexpr int kBoardLineLength = kBoardNameWidth + 19 + kBoardLocationWidth + 2;

// The closing screen: where to drop the application off. Leaves the cursor at
// column 1, row 15, TextAttr 0x07; rows 15 to 25 stay blank.
void DrawBoardsScreen();

}  // namespace korvane
