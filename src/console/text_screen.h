// The 80 x 25 text screen: cells, the cursor and the write rules of the PC
// console (wrap at column 80, scroll from row 25, the four action codes).
#pragma once

#include <cstdint>

#include "console/device.h"

namespace korvane {

// The four codes the console acts on instead of showing their glyphs.
inline constexpr std::uint8_t kBell = 7;             // beeps
inline constexpr std::uint8_t kBackspace = 8;        // one column left, within the row
inline constexpr std::uint8_t kLineFeed = 10;        // one row down, scrolling from the last
inline constexpr std::uint8_t kCarriageReturn = 13;  // to column 1

class TextScreen {
 public:
  TextScreen();

  void Clear(std::uint8_t attr);
  // Moves the cursor; a coordinate off the screen makes the call do nothing.
  void GotoXY(int column, int row);
  // Writes one code by the console's rules. Returns true for kBell (the
  // caller sounds the beep).
  bool Put(std::uint8_t code, std::uint8_t attr);

  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  const CellGrid& Cells() const { return cells_; }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }

 private:
  static std::size_t Index(int column, int row) { return CellIndex(column, row); }
  void LineFeed(std::uint8_t attr);
  void ScrollUp(std::uint8_t attr);

  CellGrid cells_{};
  int column_ = 1;
  int row_ = 1;
};

}  // namespace korvane
