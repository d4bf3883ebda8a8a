// The 80 x 25 text screen: cells, the cursor and the write rules of the PC
// console (wrap at column 80, scroll from row 25, the four action codes).
#pragma once

#include <cstdint>

#include "console/device.h"

namespace korvane {

class TextScreen {
 public:
  TextScreen();

  void Clear(std::uint8_t attr);
  // Moves the cursor; a coordinate off the screen makes the call do nothing.
  void GotoXY(int column, int row);
  // Writes one code by the console's rules. Returns true for code 7 (the
  // caller sounds the beep).
  bool Put(std::uint8_t code, std::uint8_t attr);

  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  const CellGrid& Cells() const { return cells_; }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }

 private:
  static int Index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }
  void LineFeed(std::uint8_t attr);
  void ScrollUp(std::uint8_t attr);

  CellGrid cells_{};
  int column_ = 1;
  int row_ = 1;
};

}  // namespace korvane
