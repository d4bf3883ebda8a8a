#include "terminal/renderer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "console/cp437.h"
#include "console/vga.h"
#include "terminal/cursor_moves.h"
#include "terminal/escapes.h"
#include "terminal/repeat_runs.h"

namespace korvane {

namespace {

void AppendNumber(std::string& out, int value) {
  char text[12];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

// The cursor's column once a glyph is written at `column`: 0 (not known)
// after column 80, where the terminal may wait to wrap or stand at 81.
constexpr int ColumnAfter(int column) {
  return column < kScreenColumns ? column + 1 : 0;
}

}  // namespace

void Renderer::Invalidate() {
  terminal_ = Terminal{};
  shown_.fill(Shown{});
}

void Renderer::AppendColour(bool background, std::uint32_t value, std::string& out) const {
  const int v = static_cast<int>(value);
  switch (abilities_.colour_mode) {
    case ColourMode::kTrueColour:
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, (v >> 16) & 0xFF);
      out += ';';
      AppendNumber(out, (v >> 8) & 0xFF);
      out += ';';
      AppendNumber(out, v & 0xFF);
      return;
    case ColourMode::kIndexed256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, v);
      return;
    case ColourMode::kIndexed16:
      if (background)
        AppendNumber(out, v < 8 ? 40 + v : 100 + v - 8);
      else
        AppendNumber(out, v < 8 ? 30 + v : 90 + v - 8);
      return;
    case ColourMode::kLinuxConsole:
      // The console shows bold as the bright half of its palette.
      if (background) {
        AppendNumber(out, 40 + (v & 7));
      } else {
        out += v < 8 ? "22;" : "1;";
        AppendNumber(out, 30 + (v & 7));
      }
      return;
  }
}

void Renderer::WriteColourTexts(const Colours& colours) {
  for (std::size_t c = 0; c < 16; ++c) {
    colour_texts_[c].value = colours.value[c];
    colour_texts_[c].fg.clear();
    colour_texts_[c].bg.clear();
    AppendColour(false, colours.value[c], colour_texts_[c].fg);
    AppendColour(true, colours.value[c], colour_texts_[c].bg);
  }
}

void Renderer::AppendColourText(bool background, std::uint32_t value, std::string& out) const {
  for (const ColourText& text : colour_texts_) {
    if (text.value == value) {
      out += background ? text.bg : text.fg;
      return;
    }
  }
  AppendColour(background, value, out);
}

void Renderer::AppendSgr(std::uint32_t fg, std::uint32_t bg, bool need_fg, std::string& out) {
  const bool set_fg = need_fg && fg != terminal_.sgr_fg;
  const bool set_bg = bg != terminal_.sgr_bg;
  if (!set_fg && !set_bg) return;
  out += escape::kCsi;
  if (set_fg) AppendColourText(false, fg, out);
  if (set_fg && set_bg) out += ';';
  if (set_bg) AppendColourText(true, bg, out);
  out += 'm';
  if (set_fg) terminal_.sgr_fg = fg;
  if (set_bg) terminal_.sgr_bg = bg;
}

void Renderer::MoveTo(int column, int row, std::string& out) {
  CursorMove(out, terminal_.cursor_column, terminal_.cursor_row, column, row);
  terminal_.cursor_column = column;
  terminal_.cursor_row = row;
}

void Renderer::AppendPalette(const std::array<Rgb8, 16>& colours, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int pc = 0; pc < 16; ++pc) {
    const int slot = PcToAnsiColour(pc);
    if (terminal_.console_palette[static_cast<std::size_t>(slot)] ==
        colours[static_cast<std::size_t>(pc)])
      continue;
    const Rgb8 c = colours[static_cast<std::size_t>(pc)];
    out += escape::kLinuxPaletteSet;
    out += kHex[slot];
    for (std::uint8_t v : {c.r, c.g, c.b}) {
      out += kHex[v >> 4];
      out += kHex[v & 15];
    }
    terminal_.console_palette[static_cast<std::size_t>(slot)] = c;
    ++pieces_apart_;
  }
}

Renderer::Colours Renderer::ColoursOf(const Frame& frame) const {
  Colours colours;
  for (std::size_t c = 0; c < 16; ++c) {
    colours.rgb[c] = ToRgb8(frame.dac[frame.attribute_palette[c]]);
    colours.value[c] = ColourValue(abilities_.colour_mode, colours.rgb[c], static_cast<int>(c));
  }
  return colours;
}

void Renderer::AppendCursorHiding(const Frame& frame, std::string& out) {
  if (frame.cursor_visible || terminal_.cursor_visible == false) return;
  out += escape::kCursorHide;
  terminal_.cursor_visible = false;
}

void Renderer::FindChanges(const Frame& frame, const Colours& colours) {
  for (std::size_t index = 0; index < shown_.size(); ++index) {
    const Shown& shown = shown_[index];
    const Cell& cell = frame.cells[index];
    changed_at_start_[index] =
        !shown.known || shown.glyph != cell.ch || !colours.InForce(cell, shown.fg, shown.bg);
  }
}

void Renderer::RecordShown(const Frame& frame, const Colours& colours) {
  // A blank shows no foreground: its shown foreground is never compared.
  for (std::size_t index = 0; index < shown_.size(); ++index) {
    if (!changed_at_start_[index]) continue;
    const Cell& cell = frame.cells[index];
    shown_[index] = Shown{cell.ch, colours.Fg(cell), colours.Bg(cell), true};
  }
}

void Renderer::AppendCell(const Cell& cell, const Colours& colours, int index, std::string& out) {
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

void Renderer::AppendChangedCells(const Frame& frame, const Colours& colours, int row,
                                  std::string& out) {
  const int row_start = (row - 1) * kScreenColumns;
  int column = 1;
  while (column <= kScreenColumns) {
    if (Changed(frame, colours, row_start + column - 1)) {
      column = AppendRun(frame, colours, row, column, out);
    } else {
      ++column;
    }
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

void Renderer::SortChangedByColour(const Frame& frame, const Colours& colours,
                                   const ColourClasses& colour_class) {
  for (auto& cells : glyphs_by_colour_) cells.clear();
  for (auto& cells : blanks_by_colour_) cells.clear();
  changed_.clear();
  for (int index = 0; index < kScreenColumns * kScreenRows; ++index) {
    if (!Changed(frame, colours, index)) continue;
    changed_.push_back(index);
    const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
    const int bg = colour_class[(cell.attr >> 4) & 0x0F];
    if (IsBlankGlyph(cell.ch)) {
      blanks_by_colour_[static_cast<std::size_t>(bg)].push_back(index);
    } else {
      glyphs_by_colour_[static_cast<std::size_t>(bg * 16 + colour_class[cell.attr & 0x0F])]
          .push_back(index);
    }
  }
}

void Renderer::AppendChangedCellsByColour(const Frame& frame, const Colours& colours,
                                          std::string& out) {
  const ColourClasses colour_class = ClassesOf(colours);
  SortChangedByColour(frame, colours, colour_class);
  // The class of a colour in force; -1 when no cell of the frame needs it.
  const auto class_of = [&](std::uint32_t value) {
    for (int c = 0; c < 16; ++c) {
      if (colours.value[c] == value) return colour_class[c];
    }
    return -1;
  };
  std::size_t first = 0;  // the first cell of changed_ not drawn yet
  while (first < changed_.size()) {
    // The colours to draw next: those in force, when a cell still needs
    // them; otherwise those of the first cell left.
    int bg = class_of(terminal_.sgr_bg), fg = class_of(terminal_.sgr_fg);
    const auto glyphs_fitting = [&]() -> std::vector<int>* {
      if (bg < 0 || fg < 0) return nullptr;
      auto& cells = glyphs_by_colour_[static_cast<std::size_t>(bg * 16 + fg)];
      return cells.empty() ? nullptr : &cells;
    };
    const auto blanks_fitting = [&]() -> std::vector<int>* {
      if (bg < 0) return nullptr;
      auto& cells = blanks_by_colour_[static_cast<std::size_t>(bg)];
      return cells.empty() ? nullptr : &cells;
    };
    if (glyphs_fitting() == nullptr && blanks_fitting() == nullptr) {
      const Cell& cell = frame.cells[static_cast<std::size_t>(changed_[first])];
      AppendSgr(colours.Fg(cell), colours.Bg(cell), !IsBlankGlyph(cell.ch), out);
      bg = class_of(terminal_.sgr_bg), fg = class_of(terminal_.sgr_fg);
    }
    // Every cell left that takes those colours, in reading order: the
    // glyphs and the blanks that need them, merged.
    std::vector<int>* glyphs = glyphs_fitting();
    std::vector<int>* blanks = blanks_fitting();
    static const std::vector<int> kNone;
    const std::vector<int>& a = glyphs != nullptr ? *glyphs : kNone;
    const std::vector<int>& b = blanks != nullptr ? *blanks : kNone;
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
      const int index = j == b.size() || (i < a.size() && a[i] < b[j]) ? a[i++] : b[j++];
      const int row = index / kScreenColumns + 1, column = index % kScreenColumns + 1;
      StartPiece(frame, colours, column, row, out);
      AppendCell(frame.cells[static_cast<std::size_t>(index)], colours, index, out);
      terminal_.cursor_column = ColumnAfter(column);
    }
    if (glyphs != nullptr) glyphs->clear();
    if (blanks != nullptr) blanks->clear();
    while (first < changed_.size() && !Changed(frame, colours, changed_[first])) ++first;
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
                          std::vector<Piece>& pieces) {
  pieces.clear();
  for (int row = 1; row <= kScreenRows; ++row) {
    const int row_start = (row - 1) * kScreenColumns;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!every_cell && !changed_at_start_[static_cast<std::size_t>(row_start + column - 1)])
        continue;
      const Cell& cell = frame.cells[static_cast<std::size_t>(row_start + column - 1)];
      const bool blank = IsBlankGlyph(cell.ch);
      Piece* piece = pieces.empty() ? nullptr : &pieces.back();
      const bool joins = piece != nullptr && piece->row == row && piece->last == column - 1 &&
                         piece->bg == colours.Bg(cell) &&
                         (blank || !piece->has_fg || piece->fg == colours.Fg(cell));
      if (!joins) {
        if (every_cell && pieces.size() == kMostPieces) return false;
        pieces.push_back(Piece{row, column, column, 0, colours.Bg(cell), false});
        piece = &pieces.back();
      }
      piece->last = column;
      if (!blank) piece->fg = colours.Fg(cell), piece->has_fg = true;
    }
  }
  return true;
}

void Renderer::CostColours(std::vector<Piece>& pieces) {
  for (Piece& piece : pieces) {
    colour_scratch_.clear();
    AppendColourText(true, piece.bg, colour_scratch_);
    piece.bg_bytes = static_cast<int>(colour_scratch_.size());
    colour_scratch_.clear();
    AppendColourText(false, piece.fg, colour_scratch_);
    piece.fg_bytes = static_cast<int>(colour_scratch_.size());
  }
}

int Renderer::SgrBytes(std::uint32_t fg, std::uint32_t bg, const Piece& to) {
  const bool set_fg = to.has_fg && to.fg != fg;
  const bool set_bg = to.bg != bg;
  if (!set_fg && !set_bg) return 0;
  return static_cast<int>(escape::kCsi.size()) + (set_fg ? to.fg_bytes : 0) +
         (set_fg && set_bg ? 1 : 0) + (set_bg ? to.bg_bytes : 0) + 1;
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
        SgrBytes(terminal_.sgr_fg, terminal_.sgr_bg, piece) +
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
          step + SgrBytes(fg_after, before.bg, piece);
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
  const Colours colours = ColoursOf(standard);
  picture_ordered_ = FindPieces(standard, colours, true, picture_pieces_);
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

bool Renderer::WorthTrying(Order order) const {
  // An order that has lost every time it was tried lately on this picture
  // is tried again only now and then.
  const int losses = losses_[static_cast<std::size_t>(order)];
  return losses < kLossesBeforeResting || frames_ % kRetryEvery == 0;
}

void Renderer::Won(Order order, bool won) {
  int& losses = losses_[static_cast<std::size_t>(order)];
  losses = won ? 0 : losses + 1;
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
  if (abilities_.palette_slots) AppendPalette(colours.rgb, out);
  AppendCursorHiding(frame, out);
  switch (order) {
    case Order::kReading:
      for (int row = 1; row <= kScreenRows; ++row) AppendChangedCells(frame, colours, row, out);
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

namespace {

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kLowerHalfBlock = 0xDC;
constexpr std::uint8_t kUpperHalfBlock = 0xDF;
constexpr std::uint8_t kBlank = 0x20;

}  // namespace

bool Renderer::ShowsAsBackground(int pc_colour) const {
  return abilities_.bright_backgrounds || pc_colour < 8;
}

void Renderer::FindDrawnCells(const CellGrid& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell cell = cells[i];
    const int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
    const bool one_colour_half =
        (cell.ch == kUpperHalfBlock || cell.ch == kLowerHalfBlock) && fg == bg;
    if (cell.ch == kFullBlock && ShowsAsBackground(fg)) {
      drawn_cells_[i] = Cell{kBlank, static_cast<std::uint8_t>(fg << 4)};
    } else if (one_colour_half) {
      drawn_cells_[i] = Cell{kBlank, static_cast<std::uint8_t>(bg << 4)};
    } else {
      drawn_cells_[i] = Cell{cell.ch, static_cast<std::uint8_t>(cell.attr & 0x7F)};
    }
  }
}

void Renderer::Render(const Frame& shown_frame, std::string& out) {
  FindDrawnCells(shown_frame.cells);
  const Frame frame{drawn_cells_,
                    shown_frame.dac,
                    shown_frame.attribute_palette,
                    shown_frame.cursor_column,
                    shown_frame.cursor_row,
                    shown_frame.cursor_visible,
                    shown_frame.step};
  const Colours colours = ColoursOf(frame);
  WriteColourTexts(colours);
  FindChanges(frame, colours);
  if (std::memcmp(losses_cells_.data(), frame.cells.data(), sizeof losses_cells_) != 0) {
    std::memcpy(losses_cells_.data(), frame.cells.data(), sizeof losses_cells_);
    losses_ = {};
  }
  ++frames_;
  const Terminal before = terminal_;
  body_.clear();
  AppendFrame(frame, colours, Order::kReading, body_);
  if (pieces_apart_ > 1) {
    // Where colours alternate along the rows, a colour at a time costs
    // fewer SGRs than it costs moves; where few cells change, the cheapest
    // order saves moves: keep whichever is shortest.
    Terminal best = terminal_;
    int best_pieces = pieces_apart_;
    const auto try_order = [&](Order order) {
      terminal_ = before;
      other_order_.clear();
      AppendFrame(frame, colours, order, other_order_);
      const bool shorter = other_order_.size() < body_.size();
      Won(order, shorter);
      if (shorter) {
        body_.swap(other_order_);
        best = terminal_;
        best_pieces = pieces_apart_;
      }
    };
    if (WorthTrying(Order::kByColour)) try_order(Order::kByColour);
    terminal_ = before;
    // A frame of few runs has its own order searched for; one of more
    // follows its picture's order, where the picture has one.
    if (WorthTrying(Order::kCheapest)) {
      FindPieces(frame, colours, false, pieces_of_frame_);
      if (pieces_of_frame_.size() <= kMostSearchedPieces || PictureOrdered(frame)) {
        try_order(Order::kCheapest);
      }
    }
    terminal_ = best;
    pieces_apart_ = best_pieces;
  }
  RecordShown(frame, colours);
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
