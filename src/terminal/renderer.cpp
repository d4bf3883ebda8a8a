#include "terminal/renderer.h"

#include <charconv>
#include <limits>

#include "console/cp437.h"
#include "terminal/escapes.h"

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

// Appends CSI, the number unless it is 1 (the default), and the final byte.
void AppendCsiCount(std::string& out, int count, char final_byte) {
  out += escape::kCsi;
  if (count != 1) AppendNumber(out, count);
  out += final_byte;
}

// The cheapest way along a row from a known column: carriage return,
// forward, backward or absolute.
void AppendColumnMove(std::string& out, int from, int to) {
  if (from == to) return;
  if (to == 1) {
    out += '\r';
  } else if (to > from) {
    AppendCsiCount(out, to - from, 'C');
  } else if (from - to < 1 + Digits(to - 1) + 3) {
    AppendCsiCount(out, from - to, 'D');
  } else {
    AppendCsiCount(out, to, 'G');
  }
}

}  // namespace

void Renderer::MoveTo(int column, int row, std::string& out) {
  if (row == t_.cursor_row && column == t_.cursor_column) return;
  // Absolute: always right, whatever the terminal's cursor does at column 80.
  std::string& best = move_scratch_[0];
  best.clear();
  best += escape::kCsi;
  if (row > 1 || column > 1) AppendNumber(best, row);
  if (column > 1) {
    best += ';';
    AppendNumber(best, column);
  }
  best += 'H';
  // Relative, from a cursor whose row is known. After column 80 its column
  // is not (terminals differ on where a full row leaves it), but a carriage
  // return brings it to column 1 of that row in every one. Line feeds go
  // down without scrolling (the target row exists and output processing is
  // off), and a reverse index goes up one row without it (the cursor is
  // below row 1).
  if (t_.cursor_row > 0) {
    std::string& relative = move_scratch_[1];
    relative.clear();
    int from = t_.cursor_column;
    if (from == 0) {
      relative += '\r';
      from = 1;
    }
    const int down = row - t_.cursor_row;
    if (down > 0 && down <= 3) {
      relative.append(static_cast<std::size_t>(down), '\n');
    } else if (down > 3) {
      AppendCsiCount(relative, down, 'B');
    } else if (down == -1) {
      relative += escape::kReverseIndex;
    } else if (down < -1) {
      AppendCsiCount(relative, -down, 'A');
    }
    AppendColumnMove(relative, from, column);
    if (relative.size() < best.size()) best.swap(relative);
  }
  out += best;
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
  const int move_cost = gap == 1 ? kMoveBytes : kMoveBytes + Digits(gap);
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
  if (!t_.cursor_shape_set && mode_ != ColorMode::kLinuxConsole) {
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
      if (!BridgeTo(frame, colours, column, row, out)) {
        MoveTo(column, row, out);
        ++pieces_;
      }
      AppendCell(cell, colours, index, out);
      t_.cursor_column = column < kScreenColumns ? column + 1 : 0;
    }
    while (first < changed_.size() && !Changed(frame, colours, changed_[first])) ++first;
  }
}

bool Renderer::BridgeTo(const Frame& frame, const Colours& colours, int column, int row,
                        std::string& out) {
  if (row != t_.cursor_row || t_.cursor_column <= 0 || column <= t_.cursor_column) return false;
  // Rewriting the cells between costs their glyphs; each must show what it
  // shows already and need no other colours.
  const int row_start = (row - 1) * kScreenColumns;
  int cost = 0;
  for (int c = t_.cursor_column; c < column; ++c) {
    const int index = row_start + c - 1;
    const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
    if (Changed(frame, colours, index) || colours.Bg(cell) != t_.sgr_bg ||
        (!IsBlank(cell.ch) && colours.Fg(cell) != t_.sgr_fg)) {
      return false;
    }
    cost += static_cast<int>(Cp437ToUtf8(cell.ch).size());
    if (cost > kLongestMoveBytes) return false;
  }
  const int gap = column - t_.cursor_column;
  if (cost > (gap == 1 ? kMoveBytes : kMoveBytes + Digits(gap))) return false;
  for (int c = t_.cursor_column; c < column; ++c) {
    const int index = row_start + c - 1;
    out += Cp437ToUtf8(frame.cells[static_cast<std::size_t>(index)].ch);
  }
  t_.cursor_column = column;
  return true;
}

void Renderer::AppendFrame(const Frame& frame, const Colours& colours, bool by_colour,
                           std::string& out) {
  pieces_ = 0;
  if (mode_ == ColorMode::kLinuxConsole) AppendPalette(colours.rgb, out);
  AppendCursorHiding(frame, out);
  if (by_colour) {
    AppendChangedCellsByColour(frame, colours, out);
  } else {
    for (int row = 1; row <= kScreenRows; ++row) AppendChangedCells(frame, colours, row, out);
  }
  AppendCursor(frame, out);
}

void Renderer::Render(const Frame& frame, std::string& out) {
  const Colours colours = ColoursOf(frame);
  const Terminal before = t_;
  body_.clear();
  AppendFrame(frame, colours, /*by_colour=*/false, body_);
  if (pieces_ > 1) {
    // Where colours alternate along the rows, a colour at a time costs
    // fewer SGRs than it costs moves: keep whichever order is shorter.
    const Terminal in_reading_order = t_;
    const int reading_pieces = pieces_;
    t_ = before;
    by_colour_.clear();
    AppendFrame(frame, colours, /*by_colour=*/true, by_colour_);
    if (by_colour_.size() < body_.size()) {
      body_.swap(by_colour_);
    } else {
      t_ = in_reading_order;
      pieces_ = reading_pieces;
    }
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
