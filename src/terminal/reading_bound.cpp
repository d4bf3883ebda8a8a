#include "terminal/reading_bound.h"

#include <algorithm>

#include "console/cp437.h"
#include "terminal/cursor_moves.h"

namespace korvane {

std::size_t ReadingBytesAtLeast(const CellGrid& cells, const std::vector<int>& changed_cells,
                                const SgrWriter& sgr, bool repeats, const ReadingStart& start) {
  // What the reading order writes from the first changed cell on: each
  // cell's glyph, an SGR wherever its colours are not in force (bridged
  // cells never need one) and, between runs, a move or the cells between
  // rewritten, whichever it chose: at least the cheaper of the move and a
  // byte a cell. Where the terminal repeats, a run of one glyph costs at
  // least the glyph and three bytes, and rewritten cells may go in a
  // repeat: nothing.
  std::uint32_t fg = start.fg, bg = start.bg;
  int column_at = start.column, row_at = start.row;
  std::size_t bytes = 0;
  int last = -2;               // the changed cell before
  std::uint8_t run_glyph = 0;  // of the changed cells in a row of one glyph
  std::size_t run = 0, run_bytes = 0;
  const auto end_run = [&] {
    bytes += repeats && run > 1 ? std::min(run * run_bytes, run_bytes + 3) : run * run_bytes;
    run = 0;
  };
  for (const int index : changed_cells) {
    const Cell& cell = cells[static_cast<std::size_t>(index)];
    const int row = index / kScreenColumns + 1, column = index % kScreenColumns + 1;
    const bool follows = index == last + 1 && column > 1;
    if (!follows) {
      int step = CursorMoveBytes(column_at, row_at, column, row);
      const int gap = column - column_at;
      if (row == row_at && column_at > 0 && gap > 0 && gap <= kLongestMoveBytes)
        step = std::min(step, repeats ? 0 : gap);
      bytes += static_cast<std::size_t>(step);
    }
    if (!follows || cell.ch != run_glyph) {
      end_run();
      run_glyph = cell.ch;
      run_bytes = Cp437ToUtf8(cell.ch).size();
    }
    const int fg_colour = cell.attr & 0x0F, bg_colour = (cell.attr >> 4) & 0x0F;
    const bool set_fg = !IsBlankGlyph(cell.ch) && sgr.Value(fg_colour) != fg;
    const bool set_bg = sgr.Value(bg_colour) != bg;
    if (set_fg || set_bg) {
      end_run();  // an SGR ends a run of repeats
      run_glyph = cell.ch;
      bytes += static_cast<std::size_t>(SgrBytes(set_fg ? sgr.Bytes(false, fg_colour) : 0,
                                                 set_bg ? sgr.Bytes(true, bg_colour) : 0));
      if (set_fg) fg = sgr.Value(fg_colour);
      if (set_bg) bg = sgr.Value(bg_colour);
    }
    ++run;
    last = index;
    column_at = ColumnAfter(column);
    row_at = row;
  }
  end_run();
  return bytes;
}

}  // namespace korvane
