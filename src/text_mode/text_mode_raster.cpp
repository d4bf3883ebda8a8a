/*
 * Turns a text-mode frame into packed pixels for a given blink phase, and works out that phase and
 * its next change from the elapsed time. RasterizeTextMode resolves the sixteen attribute colours
 * once, then paints each cell line by line from the bits CellScanLine gives. HeldFrame stores a
 * frame only when it differs from the one held, and marks the change.
 */
#include "text_mode/text_mode_raster.h"

#include <algorithm>

#include "console/dac_rgb.h"
#include "text_mode/vga_font.h"

namespace korvane {

namespace {

// Red goes above bit 16, green above bit 8, blue lowest: 255, 128, 0 gives 0xFF8000.
std::uint32_t Packed(const DacColor& color) {
  const Rgb8 rgb = ToRgb8(color);
  return (static_cast<std::uint32_t>(rgb.r) << 16) | (rgb.g << 8) | rgb.b;
}

}  // namespace

std::uint16_t CellScanLine(std::uint8_t code, int line) {
  const std::uint8_t bits = VgaFont()[code][static_cast<std::size_t>(line)];
  // Bit 8 of the result is the leftmost pixel: a glyph row of 0x81 becomes 0x103 when the code
  // repeats its eighth column, 0x102 otherwise.
  const std::uint16_t ninth = RepeatsEighthColumn(code) ? (bits & 1) : 0;
  return static_cast<std::uint16_t>((bits << 1) | ninth);
}

void RasterizeTextMode(const Frame& frame, TextModePhase phase, TextModePixels& pixels) {
  pixels.resize(static_cast<std::size_t>(kTextModeWidthPx) * kTextModeHeightPx);
  std::array<std::uint32_t, 16> color{};
  for (std::size_t c = 0; c < color.size(); ++c)
    color[c] = Packed(frame.dac[frame.attribute_palette[c]]);

  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = frame.cells[CellIndex(column + 1, row + 1)];
      const std::uint32_t bg = color[BackgroundOf(cell.attr)];
      // Hidden text is painted in the background colour; the cursor lines below use the text
      // colour regardless, so the cursor still shows on such a cell.
      const bool hidden = BlinksOf(cell.attr) && !phase.blink_lit;
      const std::uint32_t fg = hidden ? bg : color[TextColourOf(cell.attr)];
      const bool has_cursor = frame.cursor_visible && phase.cursor_lit &&
                              frame.cursor_column == column + 1 && frame.cursor_row == row + 1;
      for (int line = 0; line < kCellHeightPx; ++line) {
        const std::uint16_t bits = CellScanLine(cell.ch, line);
        std::uint32_t* out = &pixels[static_cast<std::size_t>(
            (row * kCellHeightPx + line) * kTextModeWidthPx + column * kCellWidthPx)];
        // The cursor covers its lines in the cell's foreground colour, over the glyph.
        if (has_cursor && line >= kCursorFirstLine && line <= kCursorLastLine) {
          for (int x = 0; x < kCellWidthPx; ++x) out[x] = color[TextColourOf(cell.attr)];
          continue;
        }
        for (int x = 0; x < kCellWidthPx; ++x) out[x] = (bits & (0x100 >> x)) ? fg : bg;
      }
    }
  }
}

TextModePhase BlinkPhaseAt(TimeMs elapsed_ms) {
  const TimeMs frames = elapsed_ms * kVerticalFramesPerSecond / 1000;
  return TextModePhase{(frames / kCursorBlinkFrames) % 2 == 0,
                       (frames / kTextBlinkFrames) % 2 == 0};
}

// Counts in cursor periods only. The result is rounded up because a rounded-down time could still
// lie in the old period, and a caller waiting for it would see no toggle.
TimeMs NextBlinkToggle(TimeMs elapsed_ms) {
  const TimeMs frames = elapsed_ms * kVerticalFramesPerSecond / 1000;
  const TimeMs next = (frames / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
  // The first whole millisecond at which the frame count has reached it.
  return (next * 1000 + kVerticalFramesPerSecond - 1) / kVerticalFramesPerSecond;
}

// An equal frame leaves `changed` as it was, so a change already marked is not lost.
void HeldFrame::Take(const Frame& shown) {
  if (present && frame.Shows(shown)) return;
  frame = StoredFrame(shown);
  present = true;
  changed = true;
}

bool HeldFrame::HasBlinkingText() const {
  return std::any_of(frame.cells.begin(), frame.cells.end(),
                     [](const Cell& cell) { return BlinksOf(cell.attr); });
}

}  // namespace korvane
