#include "terminal/renderer.h"

#include <charconv>
#include <limits>

#include "console/cp437.h"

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

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kCursorShow = "\x1b[?25h";
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";  // blinking underline, as the PC's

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
  shown_.fill(Shown{});
  sgr_fg_ = kUnknownColor;
  sgr_bg_ = kUnknownColor;
  cursor_column_ = 0;
  cursor_row_ = 0;
  cursor_visible_.reset();
  cursor_shape_set_ = false;
  console_palette_.fill(std::nullopt);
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
  const bool set_fg = need_fg && fg != sgr_fg_;
  const bool set_bg = bg != sgr_bg_;
  if (!set_fg && !set_bg) return;
  out += "\x1b[";
  if (set_fg) AppendColor(false, fg, out);
  if (set_fg && set_bg) out += ';';
  if (set_bg) AppendColor(true, bg, out);
  out += 'm';
  if (set_fg) sgr_fg_ = fg;
  if (set_bg) sgr_bg_ = bg;
}

void Renderer::MoveTo(int column, int row, std::string& out) {
  if (row == cursor_row_ && column == cursor_column_) return;
  if (row == cursor_row_ && column == 1) {
    out += '\r';
  } else if (row == cursor_row_ && cursor_column_ > 0 && column > cursor_column_) {
    out += "\x1b[";
    if (column - cursor_column_ > 1) AppendNumber(out, column - cursor_column_);
    out += 'C';
  } else if (cursor_row_ > 0 && row == cursor_row_ + 1 && column == 1) {
    // The row below exists: the screen is at least 25 rows and row < 25.
    out += "\r\n";
  } else {
    out += "\x1b[";
    if (row > 1 || column > 1) AppendNumber(out, row);
    if (column > 1) {
      out += ';';
      AppendNumber(out, column);
    }
    out += 'H';
  }
  cursor_column_ = column;
  cursor_row_ = row;
}

void Renderer::AppendPalette(const std::array<Rgb8, 16>& colors, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int pc = 0; pc < 16; ++pc) {
    const int slot = PcToAnsiColor(pc);
    if (console_palette_[static_cast<std::size_t>(slot)] == colors[static_cast<std::size_t>(pc)])
      continue;
    const Rgb8 c = colors[static_cast<std::size_t>(pc)];
    out += "\x1b]P";
    out += kHex[slot];
    for (std::uint8_t v : {c.r, c.g, c.b}) {
      out += kHex[v >> 4];
      out += kHex[v & 15];
    }
    console_palette_[static_cast<std::size_t>(slot)] = c;
  }
}

void Renderer::Render(const Frame& frame, std::string& out) {
  std::array<Rgb8, 16> rgb{};
  std::array<std::uint32_t, 16> value{};
  for (int c = 0; c < 16; ++c) {
    rgb[static_cast<std::size_t>(c)] =
        ToRgb8(frame.dac[frame.attribute_palette[static_cast<std::size_t>(c)]]);
    value[static_cast<std::size_t>(c)] = ColorValue(mode_, rgb[static_cast<std::size_t>(c)], c);
  }
  const auto fg_of = [&](const Cell& cell) { return value[cell.attr & 0x0F]; };
  const auto bg_of = [&](const Cell& cell) { return value[(cell.attr >> 4) & 0x07]; };
  const auto changed = [&](int index) {
    const Shown& shown = shown_[static_cast<std::size_t>(index)];
    const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
    return !shown.known || shown.glyph != cell.ch || shown.bg != bg_of(cell) ||
           (!IsBlank(cell.ch) && shown.fg != fg_of(cell));
  };
  // Rewriting an unchanged cell costs its glyph bytes when it needs no SGR.
  const auto rewrite_cost = [&](int index) {
    const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
    if (bg_of(cell) != sgr_bg_ || (!IsBlank(cell.ch) && fg_of(cell) != sgr_fg_)) return 1000;
    return static_cast<int>(Cp437ToUtf8(cell.ch).size());
  };

  std::string body;
  if (mode_ == ColorMode::kLinuxConsole) AppendPalette(rgb, body);
  if (!frame.cursor_visible && cursor_visible_ != false) {
    body += kCursorHide;
    cursor_visible_ = false;
  }

  for (int row = 1; row <= kScreenRows; ++row) {
    const int row_start = (row - 1) * kScreenColumns;
    int column = 1;
    while (column <= kScreenColumns) {
      if (!changed(row_start + column - 1)) {
        ++column;
        continue;
      }
      MoveTo(column, row, body);
      for (;;) {
        const int index = row_start + column - 1;
        const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
        AppendSgr(fg_of(cell), bg_of(cell), !IsBlank(cell.ch), body);
        body += Cp437ToUtf8(cell.ch);
        shown_[static_cast<std::size_t>(index)] = Shown{cell.ch, sgr_fg_, sgr_bg_, true};
        // After column 80 the terminal may wait to wrap or stand at 81.
        cursor_column_ = column < kScreenColumns ? column + 1 : 0;
        if (++column > kScreenColumns) break;
        if (changed(row_start + column - 1)) continue;
        // Bridge a short gap of unchanged cells when that is cheaper than a move.
        int gap = 0, cost = 0;
        while (column + gap <= kScreenColumns && !changed(row_start + column + gap - 1)) {
          cost += rewrite_cost(row_start + column + gap - 1);
          ++gap;
          if (cost > 5) break;
        }
        const bool gap_reaches_change =
            column + gap <= kScreenColumns && changed(row_start + column + gap - 1);
        const int move_cost = gap == 1 ? 3 : 3 + Digits(gap);
        if (!gap_reaches_change || cost > move_cost) break;
      }
    }
  }

  if (frame.cursor_visible) {
    MoveTo(frame.cursor_column, frame.cursor_row, body);
    if (cursor_visible_ != true) {
      body += kCursorShow;
      cursor_visible_ = true;
    }
    // The Linux console has an underline cursor already and no DECSCUSR.
    if (!cursor_shape_set_ && mode_ != ColorMode::kLinuxConsole) {
      body += kUnderlineCursor;
      cursor_shape_set_ = true;
    }
  }
  if (body.empty()) return;
  out += kSyncBegin;
  out += body;
  out += kSyncEnd;
}

}  // namespace korvane
