/*
 * Keeps the grid of cells and a cursor counted from 1, which Put moves as it writes.
 */
#include "console/text_screen.h"

#include <algorithm>

namespace korvane {

TextScreen::TextScreen() {
  Clear(0x07);
}

void TextScreen::Clear(std::uint8_t attr) {
  cells_.fill(Cell{' ', attr});
  column_ = 1;
  row_ = 1;
}

void TextScreen::GotoXY(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  column_ = column;
  row_ = row;
}

bool TextScreen::Put(std::uint8_t code, std::uint8_t attr) {
  switch (code) {
    case kBell:
      return true;
    case kBackspace:
      if (column_ > 1) --column_;
      return false;
    case kLineFeed:
      LineFeed(attr);
      return false;
    case kCarriageReturn:
      column_ = 1;
      return false;
    default:
      break;
  }
  cells_[Index(column_, row_)] = Cell{code, attr};
  // The wrap happens at once, not at the next character, so writing the last cell of row 25
  // scrolls the screen.
  if (++column_ > kScreenColumns) {
    column_ = 1;
    LineFeed(attr);
  }
  return false;
}

// The column stays as it is; only a carriage return or a wrap resets it.
void TextScreen::LineFeed(std::uint8_t attr) {
  if (row_ < kScreenRows) {
    ++row_;
  } else {
    ScrollUp(attr);
  }
}

void TextScreen::ScrollUp(std::uint8_t attr) {
  // Copying forwards works on the overlapping ranges because the destination starts first.
  std::copy(cells_.begin() + kScreenColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kScreenColumns, cells_.end(), Cell{' ', attr});
}

}  // namespace korvane
