#include "terminal/cursor_moves.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/device.h"
#include "terminal/escapes.h"

namespace korvane {

namespace {

int Digits(int value) {
  return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

}  // namespace

int CsiCount(std::string* out, int count, char final_byte) {
  if (out != nullptr) {
    *out += escape::kCsi;
    if (count != 1) escape::AppendNumber(*out, count);
    *out += final_byte;
  }
  return kCsiBytes + (count == 1 ? 0 : Digits(count));
}

namespace {

int Repeat(std::string* out, int count, char byte) {
  if (out != nullptr) out->append(static_cast<std::size_t>(count), byte);
  return count;
}

// The cheapest way along a row from a known column: carriage return,
// forward, backward (backspaces where they are shorter) or absolute.
int ColumnMove(std::string* out, int from, int to) {
  if (from == to) return 0;
  if (to == 1) return Repeat(out, 1, '\r');
  if (to > from) return CsiCount(out, to - from, 'C');
  const int back = from - to;
  const int backward = back == 1 ? 1 : std::min(back, CsiCount(nullptr, back, 'D'));
  const int absolute = CsiCount(nullptr, to, 'G');
  if (backward > absolute) return CsiCount(out, to, 'G');
  return backward == back ? Repeat(out, back, '\b') : CsiCount(out, back, 'D');
}

// Up or down from a known row: line feeds down (the target row exists and
// output processing is off, so they neither scroll nor return), a reverse
// index one row up (the cursor is below row 1), CUD and CUU further.
int RowMove(std::string* out, int from, int to) {
  const int down = to - from;
  if (down == 0) return 0;
  if (down > 0 && down <= 3) return Repeat(out, down, '\n');
  if (down > 3) return CsiCount(out, down, 'B');
  if (down == -1) {
    if (out != nullptr) *out += escape::kReverseIndex;
    return static_cast<int>(escape::kReverseIndex.size());
  }
  return CsiCount(out, -down, 'A');
}

// From a cursor whose row is known: after column 80 its column is not
// (terminals differ on where a full row leaves it, shown as column 0), but
// a carriage return brings it to column 1 of that row in every one.
int RelativeMove(std::string* out, int from_column, int from_row, int column, int row) {
  int bytes = 0;
  if (from_column == 0) {
    bytes += Repeat(out, 1, '\r');
    from_column = 1;
  }
  bytes += RowMove(out, from_row, row);
  return bytes + ColumnMove(out, from_column, column);
}

// Always right, whatever the terminal's cursor does at column 80.
int AbsoluteMove(std::string* out, int column, int row) {
  if (out != nullptr) {
    *out += escape::kCsi;
    if (row > 1 || column > 1) escape::AppendNumber(*out, row);
    if (column > 1) {
      *out += ';';
      escape::AppendNumber(*out, column);
    }
    *out += 'H';
  }
  return kCsiBytes + (row > 1 || column > 1 ? Digits(row) : 0) +
         (column > 1 ? 1 + Digits(column) : 0);
}

// What each part of a move costs, for every distance and place: filled
// once by the procedures above, looked up to choose a move and to cost a
// frame's order.
struct MoveCostTable {
  // [from][to] along a row; [down + kScreenRows] up or down; [column][row]
  // absolute.
  std::array<std::array<std::uint8_t, kScreenColumns + 1>, kScreenColumns + 1> column{};
  std::array<std::uint8_t, 2 * kScreenRows + 1> row{};
  std::array<std::array<std::uint8_t, kScreenRows + 1>, kScreenColumns + 1> absolute{};
};

// Made as the program starts, before any frame is drawn, so that looking a
// cost up checks nothing first.
const MoveCostTable kMoveCosts = [] {
  MoveCostTable t;
  for (int from = 1; from <= kScreenColumns; ++from)
    for (int to = 1; to <= kScreenColumns; ++to)
      t.column[from][to] = static_cast<std::uint8_t>(ColumnMove(nullptr, from, to));
  for (int down = -kScreenRows; down <= kScreenRows; ++down)
    t.row[down + kScreenRows] = static_cast<std::uint8_t>(RowMove(nullptr, 0, down));
  for (int column = 1; column <= kScreenColumns; ++column)
    for (int row = 1; row <= kScreenRows; ++row)
      t.absolute[column][row] = static_cast<std::uint8_t>(AbsoluteMove(nullptr, column, row));
  return t;
}();

// The bytes of RelativeMove, by table.
int RelativeMoveBytes(int from_column, int from_row, int column, int row) {
  const MoveCostTable& costs = kMoveCosts;
  return (from_column == 0 ? 1 : 0) + costs.row[row - from_row + kScreenRows] +
         costs.column[from_column == 0 ? 1 : from_column][column];
}

// Whether a relative move is the shorter; a row of 0 is a cursor nowhere
// known, which only an absolute move can leave.
bool RelativeIsShorter(int from_column, int from_row, int column, int row) {
  return from_row > 0 &&
         RelativeMoveBytes(from_column, from_row, column, row) < kMoveCosts.absolute[column][row];
}

}  // namespace

void CursorMove(std::string& out, int from_column, int from_row, int column, int row) {
  if (from_row == row && from_column == column) return;
  if (RelativeIsShorter(from_column, from_row, column, row)) {
    RelativeMove(&out, from_column, from_row, column, row);
  } else {
    AbsoluteMove(&out, column, row);
  }
}

int CursorMoveBytes(int from_column, int from_row, int column, int row) {
  if (from_row == row && from_column == column) return 0;
  if (RelativeIsShorter(from_column, from_row, column, row)) {
    return RelativeMoveBytes(from_column, from_row, column, row);
  }
  return kMoveCosts.absolute[column][row];
}

}  // namespace korvane
