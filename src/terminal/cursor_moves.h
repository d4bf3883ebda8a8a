// The cursor moves the renderer writes, and what each costs: relative moves
// (carriage return, line feeds, backspaces, reverse index, CUU/CUD/CUF/CUB,
// CHA) from a known place, or an absolute CUP, whichever is shorter. One
// procedure both writes a move and counts its bytes, so that costing an
// order and writing it never disagree.
#pragma once

#include <string>

#include "console/device.h"

namespace korvane {

// A control sequence without parameters: CSI and its final byte.
inline constexpr int kCsiBytes = 3;
// CSI, the count unless it is 1 (the default), and the final byte: its
// length, and appended where `out` is given.
int CsiCount(std::string* out, int count, char final_byte);
// The shorter of a relative and an absolute move from (from_column,
// from_row) to (column, row): a from_column of 0 is a cursor whose column is
// not known (after column 80), a from_row of 0 a cursor nowhere known.
void CursorMove(std::string& out, int from_column, int from_row, int column, int row);
// The bytes CursorMove writes.
int CursorMoveBytes(int from_column, int from_row, int column, int row);
// The longest forward move in a row, "\x1b[79C": rewriting a gap of
// unchanged cells that costs more glyph bytes than this is never cheaper.
inline constexpr int kLongestMoveBytes = kCsiBytes + 2;
// The cursor's column once a glyph is written at `column`: 0 (not known)
// after column 80, where the terminal may wait to wrap or stand at 81.
constexpr int ColumnAfter(int column) {
  return column < kScreenColumns ? column + 1 : 0;
}

}  // namespace korvane
