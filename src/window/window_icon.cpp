/*
 * Fills a square buffer with the background colour, then enlarges each set dot of two text-mode
 * glyphs into a block of ink, with both colours taken from the standard palette and DAC.
 */
#include "window/window_icon.h"

#include "console/dac_rgb.h"
#include "console/vga.h"
#include "text_mode/text_mode_raster.h"

namespace korvane {

namespace {

constexpr int kGlyphScale = 3;
// Single characters, not a string literal: with no terminating zero, sizeof is the number of
// glyphs.
constexpr std::uint8_t kIconText[] = {'k', 'v'};
constexpr std::uint8_t kLightMagenta = 13;

std::uint32_t Opaque(const DacColor& color) {
  const Rgb8 rgb = ToRgb8(color);
  return 0xFF000000u | (static_cast<std::uint32_t>(rgb.r) << 16) | (rgb.g << 8) | rgb.b;
}

}  // namespace

std::vector<std::uint32_t> WindowIconPixels() {
  const DacTable dac = StandardDac();
  const AttributePalette palette = StandardAttributePalette();
  // A text attribute is no DAC index itself; the palette gives the index.
  const std::uint32_t ink = Opaque(dac[palette[kLightMagenta]]);
  const std::uint32_t paper = Opaque(dac[palette[0]]);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWindowIconSizePx) * kWindowIconSizePx,
                                    paper);
  // With 9 x 16 cells the text is 54 x 48 pixels, so it starts at 5, 8.
  constexpr int kTextWidth = static_cast<int>(sizeof kIconText) * kCellWidthPx * kGlyphScale;
  constexpr int kLeft = (kWindowIconSizePx - kTextWidth) / 2;
  constexpr int kTop = (kWindowIconSizePx - kCellHeightPx * kGlyphScale) / 2;
  for (int i = 0; i < static_cast<int>(sizeof kIconText); ++i) {
    for (int line = 0; line < kCellHeightPx; ++line) {
      const std::uint16_t bits = CellScanLine(kIconText[i], line);
      for (int x = 0; x < kCellWidthPx; ++x) {
        // Bit 8 is the leftmost of the nine dots.
        if ((bits & (0x100 >> x)) == 0) continue;
        for (int dy = 0; dy < kGlyphScale; ++dy) {
          for (int dx = 0; dx < kGlyphScale; ++dx) {
            // The last dot ends at 58, 55, inside the 64-pixel square; nothing here clips a larger
            // scale or longer text.
            const int px = kLeft + (i * kCellWidthPx + x) * kGlyphScale + dx;
            const int py = kTop + line * kGlyphScale + dy;
            pixels[static_cast<std::size_t>(py * kWindowIconSizePx + px)] = ink;
          }
        }
      }
    }
  }
  return pixels;
}

}  // namespace korvane
