#include "terminal/renderer.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"
#include "console/vga.h"
#include "terminal/cursor_moves.h"
#include "terminal/drawn_cells.h"
#include "terminal/escapes.h"
#include "terminal/reading_bound.h"
#include "terminal/repeat_runs.h"

namespace korvane {

void Renderer::Invalidate() {
  terminal_ = Terminal{};
  changed_.Invalidate();
}

void Renderer::SetAbilities(const TerminalAbilities& abilities) {
  abilities_ = abilities;
  // Which cells draw as blanks, and which order is cheapest, may change
  // with them.
  given_known_ = false;
  remembered_.Forget();
}

void Renderer::AppendSgr(std::uint32_t fg, std::uint32_t bg, bool need_fg, std::string& out) {
  sgr_.AppendSgr(fg, bg, need_fg, terminal_.sgr_fg, terminal_.sgr_bg, out);
}

void Renderer::MoveTo(int column, int row, std::string& out) {
  // Most cells drawn follow the one before.
  if (column == terminal_.cursor_column && row == terminal_.cursor_row) return;
  CursorMove(out, terminal_.cursor_column, terminal_.cursor_row, column, row);
  terminal_.cursor_column = column;
  terminal_.cursor_row = row;
}

void Renderer::AppendCursorHiding(const Frame& frame, std::string& out) {
  if (frame.cursor_visible || terminal_.cursor_visible == false) return;
  out += escape::kCursorHide;
  terminal_.cursor_visible = false;
}

void Renderer::AppendCell(const Cell& cell, const Colours& colours, int index, std::string& out) {
  if (!colours.InForce(cell, terminal_.sgr_fg, terminal_.sgr_bg))
    AppendSgr(colours.Fg(cell), colours.Bg(cell), !IsBlankGlyph(cell.ch), out);
  glyph_runs_.Append(Cp437ToUtf8(cell.ch), out);
  drawn_[static_cast<std::size_t>(index)] = true;
}

bool Renderer::WorthBridging(const Frame& frame, const Colours& colours, int row,
                             int column) const {
  // A gap of more cells than the longest move's bytes costs more to rewrite
  // than to move over, and one up to the row's end leads to no change: the
  // gap's end is looked for no further.
  const int row_start = (row - 1) * kScreenColumns;
  const int last = std::min(kScreenColumns, column + kLongestMoveBytes);
  int end = column;
  while (end <= last && !Changed(frame, colours, row_start + end - 1)) ++end;
  if (end > last) return false;
  return RewriteBeatsMove(frame, colours, row, column, end, terminal_.sgr_fg, terminal_.sgr_bg);
}

int Renderer::AppendRun(const Frame& frame, const Colours& colours, int row, int column,
                        std::string& out) {
  const int row_start = (row - 1) * kScreenColumns;
  MoveTo(column, row, out);
  ++pieces_apart_;
  for (;;) {
    AppendCell(frame.cells[static_cast<std::size_t>(row_start + column - 1)], colours,
               row_start + column - 1, out);
    terminal_.cursor_column = ColumnAfter(column);
    if (++column > kScreenColumns) return column;
    if (Changed(frame, colours, row_start + column - 1)) continue;
    if (!WorthBridging(frame, colours, row, column)) return column;
  }
}

void Renderer::AppendChangedCells(const Frame& frame, const Colours& colours, std::string& out) {
  for (const int index : changed_.Cells()) {
    if (!Changed(frame, colours, index)) continue;  // in a run already
    AppendRun(frame, colours, index / kScreenColumns + 1, index % kScreenColumns + 1, out);
  }
}

void Renderer::AppendCursor(const Frame& frame, std::string& out) {
  if (!frame.cursor_visible) return;
  MoveTo(frame.cursor_column, frame.cursor_row, out);
  if (terminal_.cursor_visible != true) {
    out += escape::kCursorShow;
    terminal_.cursor_visible = true;
  }
  if (!terminal_.cursor_shape_set && abilities_.underline_cursor) {
    out += escape::kUnderlineCursor;
    terminal_.cursor_shape_set = true;
  }
}

Renderer::ColourClasses Renderer::ClassesOf(const Colours& colours) {
  ColourClasses colour_class{};
  for (int c = 0; c < 16; ++c) {
    colour_class[c] = c;
    for (int d = 0; d < c; ++d) {
      if (colours.value[d] == colours.value[c]) {
        colour_class[c] = d;
        break;
      }
    }
  }
  return colour_class;
}

Renderer::ColourGroups Renderer::SortChangedByColour(const Frame& frame,
                                                     const ColourClasses& colour_class) {
  const auto group_of = [&](int index) {
    const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
    const int bg = colour_class[(cell.attr >> 4) & 0x0F];
    return IsBlankGlyph(cell.ch) ? kGlyphGroups + bg : bg * 16 + colour_class[cell.attr & 0x0F];
  };
  // A counting sort: each group's size, where each starts, then the cells.
  ColourGroups groups;
  for (const int index : changed_.Cells())
    ++groups.start[static_cast<std::size_t>(group_of(index) + 1)];
  for (std::size_t g = 0; g < kColourGroups; ++g) groups.start[g + 1] += groups.start[g];
  std::copy(groups.start.begin(), groups.start.end() - 1, groups.end.begin());
  by_colour_.resize(changed_.Cells().size());
  for (const int index : changed_.Cells()) {
    by_colour_[static_cast<std::size_t>(groups.end[static_cast<std::size_t>(group_of(index))]++)] =
        index;
  }
  return groups;
}

void Renderer::AppendChangedCellsByColour(const Frame& frame, const Colours& colours,
                                          std::string& out) {
  const ColourClasses colour_class = ClassesOf(colours);
  ColourGroups groups = SortChangedByColour(frame, colour_class);
  // The class of a colour in force; -1 when no cell of the frame needs it.
  const auto class_of = [&](std::uint32_t value) {
    for (int c = 0; c < 16; ++c) {
      if (colours.value[c] == value) return colour_class[c];
    }
    return -1;
  };
  // The groups that take the colours in force: glyphs, blanks; -1: none.
  int glyphs = -1, blanks = -1;
  const auto fitting = [&] {
    const int bg = class_of(terminal_.sgr_bg), fg = class_of(terminal_.sgr_fg);
    glyphs = bg < 0 || fg < 0 ? -1 : bg * 16 + fg;
    blanks = bg < 0 ? -1 : kGlyphGroups + bg;
  };
  const std::vector<int>& changed = changed_.Cells();
  std::size_t first = 0;  // the first changed cell not drawn yet
  while (first < changed.size()) {
    // The colours to draw next: those in force, when a cell still needs
    // them; otherwise those of the first cell left.
    fitting();
    if (!groups.Left(glyphs) && !groups.Left(blanks)) {
      const Cell& cell = frame.cells[static_cast<std::size_t>(changed[first])];
      AppendSgr(colours.Fg(cell), colours.Bg(cell), !IsBlankGlyph(cell.ch), out);
      fitting();
    }
    // Every cell left that takes those colours, in reading order: the
    // glyphs and the blanks that need them, merged.
    const auto range = [&](int group) {
      return groups.Left(group) ? std::pair{groups.start[group], groups.end[group]}
                                : std::pair{0, 0};
    };
    auto [i, i_end] = range(glyphs);
    auto [j, j_end] = range(blanks);
    while (i < i_end || j < j_end) {
      const int index = j == j_end || (i < i_end && by_colour_[i] < by_colour_[j])
                            ? by_colour_[i++]
                            : by_colour_[j++];
      const int row = index / kScreenColumns + 1, column = index % kScreenColumns + 1;
      StartPiece(frame, colours, column, row, out);
      AppendCell(frame.cells[static_cast<std::size_t>(index)], colours, index, out);
      terminal_.cursor_column = ColumnAfter(column);
    }
    if (glyphs >= 0) groups.start[glyphs] = groups.end[glyphs];
    if (blanks >= 0) groups.start[blanks] = groups.end[blanks];
    while (first < changed.size() && !Changed(frame, colours, changed[first])) {
      ++first;
    }
  }
}

void Renderer::StartPiece(const Frame& frame, const Colours& colours, int column, int row,
                          std::string& out) {
  // Bridged cells carry on the run before; the first in a frame is a run of
  // its own all the same.
  const bool bridged = BridgeTo(frame, colours, column, row, out);
  if (!bridged) MoveTo(column, row, out);
  if (!bridged || pieces_apart_ == 0) ++pieces_apart_;
}

bool Renderer::BridgeTo(const Frame& frame, const Colours& colours, int column, int row,
                        std::string& out) {
  if (row != terminal_.cursor_row || terminal_.cursor_column <= 0 ||
      column <= terminal_.cursor_column)
    return false;
  // Rewriting the cells between costs their glyphs; each must show what it
  // shows already and need no other colours.
  if (!RewriteBeatsMove(frame, colours, row, terminal_.cursor_column, column, terminal_.sgr_fg,
                        terminal_.sgr_bg)) {
    return false;
  }
  const int row_start = (row - 1) * kScreenColumns;
  for (int c = terminal_.cursor_column; c < column; ++c) {
    glyph_runs_.Append(Cp437ToUtf8(frame.cells[static_cast<std::size_t>(row_start + c - 1)].ch),
                       out);
  }
  terminal_.cursor_column = column;
  return true;
}

bool Renderer::FindPieces(const Frame& frame, const Colours& colours, bool every_cell,
                          std::size_t most, std::vector<Piece>& pieces) {
  pieces.clear();
  // Adds a cell, in reading order, to the last piece or to one of its own;
  // false when that is one too many.
  const auto add = [&](int index) {
    const int row = index / kScreenColumns + 1, column = index % kScreenColumns + 1;
    const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
    const bool blank = IsBlankGlyph(cell.ch);
    Piece* piece = pieces.empty() ? nullptr : &pieces.back();
    const bool joins = piece != nullptr && piece->row == row && piece->last == column - 1 &&
                       piece->bg == colours.Bg(cell) &&
                       (blank || !piece->has_fg || piece->fg == colours.Fg(cell));
    if (!joins) {
      if (pieces.size() == most) return false;
      pieces.push_back(Piece{row, column, column, 0, colours.Bg(cell), false});
      piece = &pieces.back();
    }
    piece->last = column;
    if (!blank) piece->fg = colours.Fg(cell), piece->has_fg = true;
    return true;
  };
  if (!every_cell) {
    for (const int index : changed_.Cells()) {
      if (!add(index)) return false;
    }
    return true;
  }
  for (int index = 0; index < kScreenColumns * kScreenRows; ++index) {
    if (!add(index)) return false;
  }
  return true;
}

void Renderer::CostColours(std::vector<Piece>& pieces) {
  for (Piece& piece : pieces) {
    colour_scratch_.clear();
    sgr_.AppendColour(true, piece.bg, colour_scratch_);
    piece.bg_bytes = static_cast<int>(colour_scratch_.size());
    colour_scratch_.clear();
    sgr_.AppendColour(false, piece.fg, colour_scratch_);
    piece.fg_bytes = static_cast<int>(colour_scratch_.size());
  }
}

int Renderer::SgrBytesTo(std::uint32_t fg, std::uint32_t bg, const Piece& to) {
  const bool set_fg = to.has_fg && to.fg != fg;
  const bool set_bg = to.bg != bg;
  return SgrBytes(set_fg ? to.fg_bytes : 0, set_bg ? to.bg_bytes : 0);
}

int Renderer::RewriteBytes(const Frame& frame, const Colours& colours, int row, int first, int end,
                           std::uint32_t fg, std::uint32_t bg) const {
  const int row_start = (row - 1) * kScreenColumns;
  int bytes = 0;
  for (int column = first; column < end; ++column) {
    const int index = row_start + column - 1;
    const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
    if (Changed(frame, colours, index) || !colours.InForce(cell, fg, bg)) return -1;
    bytes += static_cast<int>(Cp437ToUtf8(cell.ch).size());
    if (bytes > kLongestMoveBytes) return -1;
  }
  return bytes;
}

bool Renderer::RewriteBeatsMove(const Frame& frame, const Colours& colours, int row, int first,
                                int end, std::uint32_t fg, std::uint32_t bg) const {
  const int bytes = RewriteBytes(frame, colours, row, first, end, fg, bg);
  return bytes >= 0 && bytes <= CsiCount(nullptr, end - first, 'C');
}

void Renderer::CostSteps(const Frame& frame, const Colours& colours, std::vector<Piece>& pieces) {
  CostColours(pieces);
  const int count = static_cast<int>(pieces.size());
  draw_costs_.count = count;
  draw_costs_.from_start.resize(static_cast<std::size_t>(count));
  draw_costs_.between.resize(static_cast<std::size_t>(count * count));
  for (int to = 0; to < count; ++to) {
    const Piece& piece = pieces[static_cast<std::size_t>(to)];
    draw_costs_.from_start[static_cast<std::size_t>(to)] =
        SgrBytesTo(terminal_.sgr_fg, terminal_.sgr_bg, piece) +
        CursorMoveBytes(terminal_.cursor_column, terminal_.cursor_row, piece.first, piece.row);
  }
  for (int from = 0; from < count; ++from) {
    const Piece& before = pieces[static_cast<std::size_t>(from)];
    const int column_after = ColumnAfter(before.last);
    // A piece of blanks leaves whatever foreground was set before it.
    const std::uint32_t fg_after = before.has_fg ? before.fg : kUnknownColour;
    for (int to = 0; to < count; ++to) {
      const Piece& piece = pieces[static_cast<std::size_t>(to)];
      int step = CursorMoveBytes(column_after, before.row, piece.first, piece.row);
      // Or rewrite the cells between, in the colours of the piece before.
      if (piece.row == before.row && column_after > 0 && piece.first > column_after) {
        const int bridge =
            RewriteBytes(frame, colours, piece.row, column_after, piece.first, fg_after, before.bg);
        if (bridge >= 0) step = std::min(step, bridge);
      }
      draw_costs_.between[static_cast<std::size_t>(from * count + to)] =
          step + SgrBytesTo(fg_after, before.bg, piece);
    }
  }
}

bool Renderer::PictureOrdered(const Frame& frame) {
  if (std::memcmp(picture_cells_.data(), frame.cells.data(), sizeof picture_cells_) == 0) {
    return picture_ordered_;
  }
  std::memcpy(picture_cells_.data(), frame.cells.data(), sizeof picture_cells_);
  // The picture's runs of one colour as its own palette shows them: a fade
  // changes their colours, not where they lie, nor which of them share a
  // colour.
  static const DacTable kStandard = StandardDac();
  const Frame standard{frame.cells, kStandard, frame.attribute_palette};
  const Colours colours = ColoursOf(standard, abilities_.colour_mode);
  picture_ordered_ = FindPieces(standard, colours, true, kMostPieces, picture_pieces_);
  if (!picture_ordered_) return false;
  CostSteps(standard, colours, picture_pieces_);
  const std::vector<int> order = CheapestDrawOrder(draw_costs_, kPictureRounds);
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const Piece& piece = picture_pieces_[static_cast<std::size_t>(order[rank])];
    const int row_start = (piece.row - 1) * kScreenColumns;
    for (int column = piece.first; column <= piece.last; ++column) {
      picture_rank_[static_cast<std::size_t>(row_start + column - 1)] =
          static_cast<std::int16_t>(rank);
    }
  }
  return true;
}

bool Renderer::SamePlacesAsLastSearched() const {
  if (!searched_ || pieces_of_frame_.size() != last_searched_.size()) return false;
  for (std::size_t i = 0; i < pieces_of_frame_.size(); ++i) {
    const Piece& now = pieces_of_frame_[i];
    const Piece& then = last_searched_[i];
    if (now.row != then.row || now.first != then.first || now.last != then.last) return false;
  }
  return true;
}

void Renderer::AppendChangedCellsInCheapestOrder(const Frame& frame, const Colours& colours,
                                                 std::string& out) {
  if (pieces_of_frame_.size() <= kMostSearchedPieces) {
    // Few runs: the cheapest order of these very runs, found now. The steps
    // of a fade change the same cells each time: the order found for the
    // first serves the rest.
    if (!SamePlacesAsLastSearched()) {
      CostSteps(frame, colours, pieces_of_frame_);
      frame_order_ = CheapestDrawOrder(draw_costs_);
      last_searched_ = pieces_of_frame_;
      searched_ = true;
    }
  } else {
    // The changed runs in the order of the picture's runs they lie in; runs
    // in one picture's run from left to right.
    searched_ = false;
    frame_order_.resize(pieces_of_frame_.size());
    for (std::size_t i = 0; i < frame_order_.size(); ++i) frame_order_[i] = static_cast<int>(i);
    const auto rank = [&](int piece) {
      const Piece& p = pieces_of_frame_[static_cast<std::size_t>(piece)];
      return picture_rank_[static_cast<std::size_t>((p.row - 1) * kScreenColumns + p.first - 1)];
    };
    std::stable_sort(frame_order_.begin(), frame_order_.end(),
                     [&](int a, int b) { return rank(a) < rank(b); });
  }
  for (int index : frame_order_) {
    const Piece& piece = pieces_of_frame_[static_cast<std::size_t>(index)];
    StartPiece(frame, colours, piece.first, piece.row, out);
    const int row_start = (piece.row - 1) * kScreenColumns;
    for (int column = piece.first; column <= piece.last; ++column) {
      const int cell = row_start + column - 1;
      AppendCell(frame.cells[static_cast<std::size_t>(cell)], colours, cell, out);
      terminal_.cursor_column = ColumnAfter(column);
    }
  }
}

void Renderer::AppendFrame(const Frame& frame, const Colours& colours, Order order,
                           std::string& out) {
  pieces_apart_ = 0;
  drawn_.fill(false);
  glyph_runs_.Start(abilities_.repeats);
  if (abilities_.palette_slots)
    pieces_apart_ += AppendConsolePalette(colours.rgb, terminal_.console_palette, out);
  AppendCursorHiding(frame, out);
  cells_from_ = out.size();
  switch (order) {
    case Order::kReading:
      AppendChangedCells(frame, colours, out);
      break;
    case Order::kByColour:
      AppendChangedCellsByColour(frame, colours, out);
      break;
    case Order::kCheapest:
      AppendChangedCellsInCheapestOrder(frame, colours, out);
      break;
  }
  AppendCursor(frame, out);
  glyph_runs_.Finish(out);
}

void Renderer::AppendRememberedFrame(const Frame& frame, const Colours& colours,
                                     const OrderMemory::Remembered& remembered) {
  if (remembered.order == Order::kCheapest) {
    FindPieces(frame, colours, false, kAllPieces, pieces_of_frame_);
    if (remembered.run_order.size() == pieces_of_frame_.size()) {
      frame_order_ = remembered.run_order;
      last_searched_ = pieces_of_frame_;
      searched_ = true;
    }
  }
  AppendFrame(frame, colours, remembered.order, body_);
}

void Renderer::AppendCheapestFrame(const Frame& frame, const Colours& colours,
                                   const Terminal& before) {
  const std::uint64_t shape = ShapeOf(changed_.Cells(), ClassesOf(colours));
  if (const OrderMemory::Remembered* remembered = remembered_.Find(shape)) {
    AppendRememberedFrame(frame, colours, *remembered);
    return;
  }
  // Reading order; a colour at a time, where colours alternate along the
  // rows and it costs fewer SGRs than it costs moves; and where few runs
  // change, the cheapest order of them, which saves moves. A frame of
  // many runs is drawn a colour at a time first, and in reading order only
  // where that can be shorter; it follows its picture's order only when it
  // draws the whole picture: in the steps of a fade a colour at a time is
  // the shorter.
  const bool few_runs = FindPieces(frame, colours, false, kMostSearchedPieces, pieces_of_frame_);
  Order winner = few_runs ? Order::kReading : Order::kByColour;
  AppendFrame(frame, colours, winner, body_);
  if (pieces_apart_ > 1) {
    Terminal best = terminal_;
    int best_pieces = pieces_apart_;
    const auto try_order = [&](Order order) {
      terminal_ = before;
      other_order_.clear();
      AppendFrame(frame, colours, order, other_order_);
      if (other_order_.size() >= body_.size()) return;
      winner = order;
      body_.swap(other_order_);
      best = terminal_;
      best_pieces = pieces_apart_;
    };
    if (few_runs) {
      try_order(Order::kByColour);
      try_order(Order::kCheapest);
    } else {
      const ReadingStart start{before.sgr_fg, before.sgr_bg, before.cursor_column,
                               before.cursor_row};
      if (cells_from_ +
              ReadingBytesAtLeast(frame.cells, changed_.Cells(), sgr_, abilities_.repeats, start) <
          body_.size())
        try_order(Order::kReading);
      if (changed_.Cells().size() == kScreenColumns * kScreenRows && PictureOrdered(frame)) {
        FindPieces(frame, colours, false, kAllPieces, pieces_of_frame_);
        try_order(Order::kCheapest);
      }
    }
    terminal_ = best;
    pieces_apart_ = best_pieces;
  }
  const bool searched = winner == Order::kCheapest && searched_;
  remembered_.Remember(shape, winner, searched ? frame_order_ : std::vector<int>{});
}

void Renderer::Render(const Frame& shown_frame, std::string& out) {
  // Frames of one picture (the steps of a fade) differ in their colours
  // alone: its cells are drawn once, and only the cells whose colours
  // changed value are looked at.
  const bool same_cells = given_known_ && std::memcmp(given_cells_.data(), shown_frame.cells.data(),
                                                      sizeof given_cells_) == 0;
  if (!same_cells) {
    FindDrawnCells(shown_frame.cells, abilities_.bright_backgrounds, drawn_cells_);
    given_cells_ = shown_frame.cells;
    given_known_ = true;
    remembered_.Forget();
  }
  const Frame frame{drawn_cells_,
                    shown_frame.dac,
                    shown_frame.attribute_palette,
                    shown_frame.cursor_column,
                    shown_frame.cursor_row,
                    shown_frame.cursor_visible,
                    shown_frame.step};
  const Colours colours = ColoursOf(frame, abilities_.colour_mode);
  sgr_.SetColours(abilities_.colour_mode, colours.value);
  changed_.Find(frame, colours, same_cells);
  const Terminal before = terminal_;
  body_.clear();
  // Palette slots and the cursor alone are written the same in every order.
  if (changed_.Cells().size() > 1) {
    AppendCheapestFrame(frame, colours, before);
  } else {
    AppendFrame(frame, colours, Order::kReading, body_);
  }
  changed_.Record(frame, colours);
  if (body_.empty()) return;
  // One run or one palette slot shows at once; more are held together so
  // the terminal never shows half a frame, where it can hold one back (to
  // any other, the hold would only be bytes it ignores).
  const bool hold = pieces_apart_ > 1 && abilities_.synchronized_output;
  if (hold) out += escape::kSyncBegin;
  out += body_;
  if (hold) out += escape::kSyncEnd;
}

}  // namespace korvane
