#include "terminal/renderer.h"

#include <charconv>
#include <limits>

#include "console/cp437.h"
#include "terminal/escapes.h"
#include "terminal/repeat_runs.h"

namespace korvane {

namespace {

// The 16 standard colours in SGR order, as the VGA shows them: at full
// brightness every text colour maps to its own standard colour.
constexpr Rgb8 kStandardColors[16] = {
    {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The six intensities of the xterm colour cube.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Distance(Rgb8 a, Rgb8 b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

int NearestCubeLevel(int v) {
  if (v < 48) return 0;
  if (v < 115) return 1;
  return (v - 35) / 40;
}

// Glyphs that show no foreground: their foreground colour does not matter.
bool IsBlank(std::uint8_t glyph) {
  return glyph == 0x00 || glyph == 0x20 || glyph == 0xFF;
}

void AppendNumber(std::string& out, int value) {
  char text[12];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

int Digits(int value) {
  return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

// What a cursor move costs: "\x1b[" and its final byte, before the number.
constexpr int kMoveBytes = 3;
// The longest forward move in a row, "\x1b[79C": rewriting a gap of
// unchanged cells that costs more glyph bytes than this is never cheaper.
constexpr int kLongestMoveBytes = kMoveBytes + 2;
// A cell that needs an SGR of its own is never rewritten to bridge a gap:
// its cost is beyond any move.
constexpr int kCostOfCellNeedingSgr = 1000;

}  // namespace

int Nearest256(Rgb8 color) {
  const int r = NearestCubeLevel(color.r), g = NearestCubeLevel(color.g),
            b = NearestCubeLevel(color.b);
  const Rgb8 cube{static_cast<std::uint8_t>(kCubeLevels[r]),
                  static_cast<std::uint8_t>(kCubeLevels[g]),
                  static_cast<std::uint8_t>(kCubeLevels[b])};
  const int average = (color.r + color.g + color.b) / 3;
  const int grey_step = average < 3 ? 0 : std::min((average - 3) / 10, 23);
  int best_grey = grey_step;
  // The step above may be nearer.
  if (grey_step < 23) {
    const auto level = [](int step) {
      const auto v = static_cast<std::uint8_t>(8 + 10 * step);
      return Rgb8{v, v, v};
    };
    if (Distance(color, level(grey_step + 1)) < Distance(color, level(grey_step))) {
      best_grey = grey_step + 1;
    }
  }
  const auto grey_value = static_cast<std::uint8_t>(8 + 10 * best_grey);
  const Rgb8 grey{grey_value, grey_value, grey_value};
  if (Distance(color, grey) < Distance(color, cube)) return 232 + best_grey;
  return 16 + 36 * r + 6 * g + b;
}

int Nearest16(Rgb8 color) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const int d = Distance(color, kStandardColors[i]);
    if (d < best_distance) best = i, best_distance = d;
  }
  return best;
}

int PcToAnsiColor(int pc_color) {
  return kPcToAnsi[pc_color & 7] + (pc_color & 8);
}

void Renderer::Invalidate() {
  t_ = Terminal{};
}

std::uint32_t ColorValue(ColorMode mode, Rgb8 rgb, int pc_color) {
  switch (mode) {
    case ColorMode::kTrueColor:
      return (static_cast<std::uint32_t>(rgb.r) << 16) | (rgb.g << 8) | rgb.b;
    case ColorMode::kIndexed256:
      return static_cast<std::uint32_t>(Nearest256(rgb));
    case ColorMode::kIndexed16:
      return static_cast<std::uint32_t>(Nearest16(rgb));
    case ColorMode::kLinuxConsole:
      return static_cast<std::uint32_t>(PcToAnsiColor(pc_color));
  }
  return 0;
}

void Renderer::AppendColor(bool background, std::uint32_t value, std::string& out) const {
  const int v = static_cast<int>(value);
  switch (mode_) {
    case ColorMode::kTrueColor:
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, (v >> 16) & 0xFF);
      out += ';';
      AppendNumber(out, (v >> 8) & 0xFF);
      out += ';';
      AppendNumber(out, v & 0xFF);
      return;
    case ColorMode::kIndexed256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, v);
      return;
    case ColorMode::kIndexed16:
      if (background)
        AppendNumber(out, v < 8 ? 40 + v : 100 + v - 8);
      else
        AppendNumber(out, v < 8 ? 30 + v : 90 + v - 8);
      return;
    case ColorMode::kLinuxConsole:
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

void Renderer::AppendSgr(std::uint32_t fg, std::uint32_t bg, bool need_fg, std::string& out) {
  const bool set_fg = need_fg && fg != t_.sgr_fg;
  const bool set_bg = bg != t_.sgr_bg;
  if (!set_fg && !set_bg) return;
  out += escape::kCsi;
  if (set_fg) AppendColor(false, fg, out);
  if (set_fg && set_bg) out += ';';
  if (set_bg) AppendColor(true, bg, out);
  out += 'm';
  if (set_fg) t_.sgr_fg = fg;
  if (set_bg) t_.sgr_bg = bg;
}

namespace {

// CSI, the count unless it is 1 (the default), and the final byte: its
// length, and appended where `out` is given.
int CsiCount(std::string* out, int count, char final_byte) {
  if (out != nullptr) {
    *out += escape::kCsi;
    if (count != 1) AppendNumber(*out, count);
    *out += final_byte;
  }
  return count == 1 ? 3 : 3 + Digits(count);
}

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
  const int backward = back == 1 ? 1 : std::min(back, 3 + Digits(back));
  const int absolute = 3 + Digits(to);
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
    if (row > 1 || column > 1) AppendNumber(*out, row);
    if (column > 1) {
      *out += ';';
      AppendNumber(*out, column);
    }
    *out += 'H';
  }
  return 3 + (row > 1 || column > 1 ? Digits(row) : 0) + (column > 1 ? 1 + Digits(column) : 0);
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

const MoveCostTable& MoveCosts() {
  static const MoveCostTable table = [] {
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
  return table;
}

// The bytes of RelativeMove, by table.
int RelativeMoveBytes(int from_column, int from_row, int column, int row) {
  const MoveCostTable& costs = MoveCosts();
  return (from_column == 0 ? 1 : 0) + costs.row[row - from_row + kScreenRows] +
         costs.column[from_column == 0 ? 1 : from_column][column];
}

// Whether a relative move is the shorter; a row of 0 is a cursor nowhere
// known, which only an absolute move can leave.
bool RelativeIsShorter(int from_column, int from_row, int column, int row) {
  return from_row > 0 &&
         RelativeMoveBytes(from_column, from_row, column, row) < MoveCosts().absolute[column][row];
}

// The shorter of the two.
void CursorMove(std::string& out, int from_column, int from_row, int column, int row) {
  if (from_row == row && from_column == column) return;
  if (RelativeIsShorter(from_column, from_row, column, row)) {
    RelativeMove(&out, from_column, from_row, column, row);
  } else {
    AbsoluteMove(&out, column, row);
  }
}

// The bytes CursorMove writes.
int CursorMoveBytes(int from_column, int from_row, int column, int row) {
  if (from_row == row && from_column == column) return 0;
  if (RelativeIsShorter(from_column, from_row, column, row)) {
    return RelativeMoveBytes(from_column, from_row, column, row);
  }
  return MoveCosts().absolute[column][row];
}

}  // namespace

void Renderer::MoveTo(int column, int row, std::string& out) {
  CursorMove(out, t_.cursor_column, t_.cursor_row, column, row);
  t_.cursor_column = column;
  t_.cursor_row = row;
}

void Renderer::AppendPalette(const std::array<Rgb8, 16>& colors, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int pc = 0; pc < 16; ++pc) {
    const int slot = PcToAnsiColor(pc);
    if (t_.console_palette[static_cast<std::size_t>(slot)] == colors[static_cast<std::size_t>(pc)])
      continue;
    const Rgb8 c = colors[static_cast<std::size_t>(pc)];
    out += escape::kLinuxPaletteSet;
    out += kHex[slot];
    for (std::uint8_t v : {c.r, c.g, c.b}) {
      out += kHex[v >> 4];
      out += kHex[v & 15];
    }
    t_.console_palette[static_cast<std::size_t>(slot)] = c;
    ++pieces_;
  }
}

Renderer::Colours Renderer::ColoursOf(const Frame& frame) const {
  Colours colours;
  for (std::size_t c = 0; c < 16; ++c) {
    colours.rgb[c] = ToRgb8(frame.dac[frame.attribute_palette[c]]);
    colours.value[c] = ColorValue(mode_, colours.rgb[c], static_cast<int>(c));
  }
  return colours;
}

void Renderer::AppendCursorHiding(const Frame& frame, std::string& out) {
  if (frame.cursor_visible || t_.cursor_visible == false) return;
  out += escape::kCursorHide;
  t_.cursor_visible = false;
}

bool Renderer::Changed(const Frame& frame, const Colours& colours, int index) const {
  const Shown& shown = t_.shown[static_cast<std::size_t>(index)];
  const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
  return !shown.known || shown.glyph != cell.ch || shown.bg != colours.Bg(cell) ||
         (!IsBlank(cell.ch) && shown.fg != colours.Fg(cell));
}

void Renderer::AppendCell(const Cell& cell, const Colours& colours, int index, std::string& out) {
  AppendSgr(colours.Fg(cell), colours.Bg(cell), !IsBlank(cell.ch), out);
  out += Cp437ToUtf8(cell.ch);
  t_.shown[static_cast<std::size_t>(index)] = Shown{cell.ch, t_.sgr_fg, t_.sgr_bg, true};
}

bool Renderer::WorthBridging(const Frame& frame, const Colours& colours, int row,
                             int column) const {
  // Rewriting an unchanged cell costs its glyph bytes when it needs no SGR.
  const int row_start = (row - 1) * kScreenColumns;
  int gap = 0, cost = 0;
  while (column + gap <= kScreenColumns && !Changed(frame, colours, row_start + column + gap - 1)) {
    const Cell& cell = frame.cells[static_cast<std::size_t>(row_start + column + gap - 1)];
    const bool needs_sgr =
        colours.Bg(cell) != t_.sgr_bg || (!IsBlank(cell.ch) && colours.Fg(cell) != t_.sgr_fg);
    cost += needs_sgr ? kCostOfCellNeedingSgr : static_cast<int>(Cp437ToUtf8(cell.ch).size());
    ++gap;
    if (cost > kLongestMoveBytes) return false;
  }
  const bool gap_reaches_change = column + gap <= kScreenColumns;
  const int move_cost = CsiCount(nullptr, gap, 'C');
  return gap_reaches_change && cost <= move_cost;
}

int Renderer::AppendRun(const Frame& frame, const Colours& colours, int row, int column,
                        std::string& out) {
  const int row_start = (row - 1) * kScreenColumns;
  MoveTo(column, row, out);
  ++pieces_;
  for (;;) {
    AppendCell(frame.cells[static_cast<std::size_t>(row_start + column - 1)], colours,
               row_start + column - 1, out);
    // After column 80 the terminal may wait to wrap or stand at 81.
    t_.cursor_column = column < kScreenColumns ? column + 1 : 0;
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
  if (t_.cursor_visible != true) {
    out += escape::kCursorShow;
    t_.cursor_visible = true;
  }
  // The Linux console has an underline cursor already and no DECSCUSR.
  if (!t_.cursor_shape_set && underline_cursor_ && mode_ != ColorMode::kLinuxConsole) {
    out += escape::kUnderlineCursor;
    t_.cursor_shape_set = true;
  }
}

void Renderer::AppendChangedCellsByColour(const Frame& frame, const Colours& colours,
                                          std::string& out) {
  changed_.clear();
  for (int index = 0; index < kScreenColumns * kScreenRows; ++index) {
    if (Changed(frame, colours, index)) changed_.push_back(index);
  }
  const auto fits = [&](const Cell& cell) {
    return colours.Bg(cell) == t_.sgr_bg && (IsBlank(cell.ch) || colours.Fg(cell) == t_.sgr_fg);
  };
  std::size_t first = 0;  // the first cell of changed_ not drawn yet
  while (first < changed_.size()) {
    // The colours to draw next: those in force, when a cell still needs
    // them; otherwise those of the first cell left.
    bool any_fits = false;
    for (std::size_t i = first; i < changed_.size() && !any_fits; ++i) {
      const int index = changed_[i];
      any_fits =
          Changed(frame, colours, index) && fits(frame.cells[static_cast<std::size_t>(index)]);
    }
    if (!any_fits) {
      const Cell& cell = frame.cells[static_cast<std::size_t>(changed_[first])];
      AppendSgr(colours.Fg(cell), colours.Bg(cell), !IsBlank(cell.ch), out);
    }
    // Every cell left that takes those colours, in reading order.
    for (std::size_t i = first; i < changed_.size(); ++i) {
      const int index = changed_[i];
      const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
      if (!Changed(frame, colours, index) || !fits(cell)) continue;
      const int row = index / kScreenColumns + 1, column = index % kScreenColumns + 1;
      StartPiece(frame, colours, column, row, out);
      AppendCell(cell, colours, index, out);
      t_.cursor_column = column < kScreenColumns ? column + 1 : 0;
    }
    while (first < changed_.size() && !Changed(frame, colours, changed_[first])) ++first;
  }
}

void Renderer::StartPiece(const Frame& frame, const Colours& colours, int column, int row,
                          std::string& out) {
  // Bridged cells carry on the run before; the first in a frame is a run of
  // its own all the same.
  const bool bridged = BridgeTo(frame, colours, column, row, out);
  if (!bridged) MoveTo(column, row, out);
  if (!bridged || pieces_ == 0) ++pieces_;
}

bool Renderer::BridgeTo(const Frame& frame, const Colours& colours, int column, int row,
                        std::string& out) {
  if (row != t_.cursor_row || t_.cursor_column <= 0 || column <= t_.cursor_column) return false;
  // Rewriting the cells between costs their glyphs; each must show what it
  // shows already and need no other colours.
  const int bytes =
      RewriteBytes(frame, colours, row, t_.cursor_column, column, t_.sgr_fg, t_.sgr_bg);
  if (bytes < 0 || bytes > CsiCount(nullptr, column - t_.cursor_column, 'C')) return false;
  const int row_start = (row - 1) * kScreenColumns;
  for (int c = t_.cursor_column; c < column; ++c) {
    out += Cp437ToUtf8(frame.cells[static_cast<std::size_t>(row_start + c - 1)].ch);
  }
  t_.cursor_column = column;
  return true;
}

bool Renderer::FindPieces(const Frame& frame, const Colours& colours) {
  // Ordering costs time in the square of the pieces; beyond this many a
  // frame is mostly new anyway, and the other orders do as well.
  constexpr std::size_t kMostPieces = 320;
  pieces_of_frame_.clear();
  for (int row = 1; row <= kScreenRows; ++row) {
    const int row_start = (row - 1) * kScreenColumns;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!Changed(frame, colours, row_start + column - 1)) continue;
      const Cell& cell = frame.cells[static_cast<std::size_t>(row_start + column - 1)];
      const bool blank = IsBlank(cell.ch);
      Piece* piece = pieces_of_frame_.empty() ? nullptr : &pieces_of_frame_.back();
      const bool joins = piece != nullptr && piece->row == row && piece->last == column - 1 &&
                         piece->bg == colours.Bg(cell) &&
                         (blank || !piece->has_fg || piece->fg == colours.Fg(cell));
      if (!joins) {
        if (pieces_of_frame_.size() == kMostPieces) return false;
        pieces_of_frame_.push_back(Piece{row, column, column, 0, colours.Bg(cell), false});
        piece = &pieces_of_frame_.back();
      }
      piece->last = column;
      if (!blank) piece->fg = colours.Fg(cell), piece->has_fg = true;
    }
  }
  for (Piece& piece : pieces_of_frame_) {
    colour_scratch_.clear();
    AppendColor(true, piece.bg, colour_scratch_);
    piece.bg_bytes = static_cast<int>(colour_scratch_.size());
    colour_scratch_.clear();
    AppendColor(false, piece.fg, colour_scratch_);
    piece.fg_bytes = static_cast<int>(colour_scratch_.size());
  }
  return true;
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
    if (Changed(frame, colours, index) || colours.Bg(cell) != bg ||
        (!IsBlank(cell.ch) && colours.Fg(cell) != fg)) {
      return -1;
    }
    bytes += static_cast<int>(Cp437ToUtf8(cell.ch).size());
    if (bytes > kLongestMoveBytes) return -1;
  }
  return bytes;
}

void Renderer::CostSteps(const Frame& frame, const Colours& colours) {
  const int count = static_cast<int>(pieces_of_frame_.size());
  draw_costs_.count = count;
  draw_costs_.from_start.resize(static_cast<std::size_t>(count));
  draw_costs_.between.resize(static_cast<std::size_t>(count * count));
  for (int to = 0; to < count; ++to) {
    const Piece& piece = pieces_of_frame_[static_cast<std::size_t>(to)];
    draw_costs_.from_start[static_cast<std::size_t>(to)] =
        SgrBytes(t_.sgr_fg, t_.sgr_bg, piece) +
        CursorMoveBytes(t_.cursor_column, t_.cursor_row, piece.first, piece.row);
  }
  for (int from = 0; from < count; ++from) {
    const Piece& before = pieces_of_frame_[static_cast<std::size_t>(from)];
    // After column 80 the cursor's column is not known.
    const int column_after = before.last < kScreenColumns ? before.last + 1 : 0;
    // A piece of blanks leaves whatever foreground was set before it.
    const std::uint32_t fg_after = before.has_fg ? before.fg : kUnknownColor;
    for (int to = 0; to < count; ++to) {
      const Piece& piece = pieces_of_frame_[static_cast<std::size_t>(to)];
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

bool Renderer::SamePlacesAsLastOrdered() const {
  if (pieces_of_frame_.size() != last_ordered_.size()) return false;
  for (std::size_t i = 0; i < pieces_of_frame_.size(); ++i) {
    const Piece& now = pieces_of_frame_[i];
    const Piece& then = last_ordered_[i];
    if (now.row != then.row || now.first != then.first || now.last != then.last) return false;
  }
  return true;
}

void Renderer::AppendChangedCellsInCheapestOrder(const Frame& frame, const Colours& colours,
                                                 std::string& out) {
  // The steps of a fade change the same cells each time: the order found for
  // the first serves the rest.
  if (!SamePlacesAsLastOrdered()) {
    CostSteps(frame, colours);
    last_order_ = CheapestDrawOrder(draw_costs_);
    last_ordered_ = pieces_of_frame_;
  }
  for (int index : last_order_) {
    const Piece& piece = pieces_of_frame_[static_cast<std::size_t>(index)];
    StartPiece(frame, colours, piece.first, piece.row, out);
    const int row_start = (piece.row - 1) * kScreenColumns;
    for (int column = piece.first; column <= piece.last; ++column) {
      const int cell = row_start + column - 1;
      AppendCell(frame.cells[static_cast<std::size_t>(cell)], colours, cell, out);
      t_.cursor_column = column < kScreenColumns ? column + 1 : 0;
    }
  }
}

void Renderer::AppendFrame(const Frame& frame, const Colours& colours, Order order,
                           std::string& out) {
  pieces_ = 0;
  if (mode_ == ColorMode::kLinuxConsole) AppendPalette(colours.rgb, out);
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
  // The Linux console has no REP, and its palette strings are no text.
  if (repeat_ && mode_ != ColorMode::kLinuxConsole) ShortenRepeats(out, repeat_scratch_);
}

void Renderer::Render(const Frame& frame, std::string& out) {
  const Colours colours = ColoursOf(frame);
  const Terminal before = t_;
  body_.clear();
  AppendFrame(frame, colours, Order::kReading, body_);
  if (pieces_ > 1) {
    // Where colours alternate along the rows, a colour at a time costs
    // fewer SGRs than it costs moves; where few cells change, the cheapest
    // order saves moves: keep whichever is shortest.
    Terminal best = t_;
    int best_pieces = pieces_;
    const auto try_order = [&](Order order) {
      t_ = before;
      other_order_.clear();
      AppendFrame(frame, colours, order, other_order_);
      if (other_order_.size() < body_.size()) {
        body_.swap(other_order_);
        best = t_;
        best_pieces = pieces_;
      }
    };
    try_order(Order::kByColour);
    t_ = before;
    if (FindPieces(frame, colours)) try_order(Order::kCheapest);
    t_ = best;
    pieces_ = best_pieces;
  }
  if (body_.empty()) return;
  // One run or one palette slot shows at once; more are held together so
  // the terminal never shows half a frame. The Linux console has no
  // synchronized output: it would only be bytes the console ignores.
  const bool hold = pieces_ > 1 && mode_ != ColorMode::kLinuxConsole;
  if (hold) out += escape::kSyncBegin;
  out += body_;
  if (hold) out += escape::kSyncEnd;
}

}  // namespace korvane
