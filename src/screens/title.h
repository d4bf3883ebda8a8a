#pragma once

#include <array>
#include <string>
#include <string_view>

#include "screens/screen_text.h"

namespace korvane {

// The program's short title and the heading over the list.
inline constexpr ScreenText kTitleName = {14, 3, "korvane appgen", "877FFFF-FFFFFF"};
inline constexpr ScreenText kTitleHeading = {15, 6, "applying for", "877FFFFF-FFF"};

// One position's line in the list: "[", a blank, then the item's own cells
// from the first to the last dot (seven dots, a blank, the word, a blank,
// seven dots), then a blank and "]". The position menu redraws exactly the
// item's own cells.
struct TitleItem {
  static constexpr int kDotsPerSide = 7;

  std::string_view word;
  int row;
  int first_dot_column;

  constexpr int Length() const { return 2 * kDotsPerSide + 2 + static_cast<int>(word.size()); }
  constexpr int LastDotColumn() const { return first_dot_column + Length() - 1; }
};

// The list, numbered like Position: indexed by Position - 1.
inline constexpr std::array<TitleItem, 4> kTitleItems = {{
    {"ansi", 10, 11},
    {"ascii", 12, 11},
    {"vga", 14, 11},
    {"musician", 16, 10},
}};

// The item's cells from the first to the last dot: "....... word .......".
std::string TitleItemLine(const TitleItem& item);

// The title screen with the list of positions, ANSI highlighted. Does not
// clear the screen. Leaves the cursor at column 1, row 25, TextAttr 0x07.
void DrawTitleScreen();

}  // namespace korvane
