// The VGA text mode as pixels: the font read from the console font, the
// ninth pixel column, colours straight from the DAC, the underline cursor.
#include "text_mode/text_mode_raster.h"

#include <gtest/gtest.h>

#include "console/dac_rgb.h"
#include "console/vga.h"
#include "picture_support.h"
#include "text_mode/vga_font.h"
#include "vga_font_compiler/psf_font.h"

namespace korvane {
namespace {

// Renders pictures of character cells to packed pixels and compares single pixels with the DAC
// colours they should come from. Paint rasterizes a whole picture for a given blink phase, PixelAt
// picks a pixel out of it, and Packed puts a DAC colour in the same form so that the two can be
// compared. The font is checked on its own first, then its widening to nine columns, then colours
// and cursor, and last the PSF reader.
TextModePixels Paint(const Picture& picture, TextModePhase phase = {}) {
  TextModePixels pixels;
  RasterizeTextMode(picture.AsFrame(), phase, pixels);
  return pixels;
}

// Gives 0x00RRGGBB. DAC components run from 0 to 63 and are widened to eight bits first, so 42
// becomes 0xAA.
std::uint32_t Packed(const DacColor& color) {
  const Rgb8 rgb = ToRgb8(color);
  return (static_cast<std::uint32_t>(rgb.r) << 16) | (rgb.g << 8) | rgb.b;
}

std::uint32_t PixelAt(const TextModePixels& pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y * kTextModeWidthPx + x)];
}

TEST(VgaFont, HoldsThePcGlyphs) {
  const auto& font = VgaFont();
  for (std::uint8_t code : {0x00, 0x20, 0xFF}) {
    for (std::uint8_t line : font[code])
      EXPECT_EQ(line, 0) << "code " << int{code} << " is not blank";
  }
  for (std::uint8_t line : font[0xDB]) EXPECT_EQ(line, 0xFF) << "the full block has a gap";
  int lit = 0;
  for (std::uint8_t line : font['A']) lit += __builtin_popcount(line);
  EXPECT_GT(lit, 20);
  EXPECT_NE(font[0xB0], font[0xB1]);
}

TEST(TextModeRaster, NinthColumnRepeatsTheEighthOnlyForLineDrawing) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code < 256; ++code) {
    const bool repeats = code >= 0xC0 && code <= 0xDF;
    EXPECT_EQ(RepeatsEighthColumn(static_cast<std::uint8_t>(code)), repeats) << "code " << code;
    for (int line = 0; line < kCellHeightPx; ++line) {
      // Nine bits, leftmost pixel highest: the font's byte sits in bits 8 to 1 and the ninth
      // column in bit 0. A full block line of 0xFF thus gives 0x1FF.
      const std::uint16_t bits = CellScanLine(static_cast<std::uint8_t>(code), line);
      const int eighth = (bits >> 1) & 1, ninth = bits & 1;
      EXPECT_EQ(ninth, repeats ? eighth : 0) << "code " << code << " line " << line;
      EXPECT_EQ(bits >> 1,
                VgaFont()[static_cast<std::size_t>(code)][static_cast<std::size_t>(line)]);
    }
  }
}

TEST(TextModeRaster, ColoursComeFromTheDacThroughTheAttributePalette) {
  Picture picture;
  // The low four bits of the attribute choose the foreground and the next three the background,
  // and the palette maps these to DAC entries: 14 to 62, 6 to 20, 13 to 61. Entry 62 gets an
  // unusual colour so that a fixed yellow would fail.
  picture.cells[0] = Cell{0xDB, 0x1E};     // yellow full block on blue
  picture.cells[1] = Cell{' ', 0x60};      // brown (DAC entry 20) background
  picture.cells[2] = Cell{0xDB, 0x8D};     // blinking light magenta
  picture.dac[62] = DacColor{10, 20, 30};  // yellow, mid-fade
  picture.dac[1] = DacColor{0, 0, 63};
  const TextModePixels lit = Paint(picture);
  EXPECT_EQ(PixelAt(lit, 0, 0), Packed(picture.dac[62]));
  EXPECT_EQ(PixelAt(lit, 8, 0), Packed(picture.dac[62])) << "the full block is nine pixels wide";
  // Cells are nine pixels wide, so x 9 starts the second cell and x 18 the third.
  EXPECT_EQ(PixelAt(lit, 9, 5), Packed(picture.dac[20]));
  EXPECT_EQ(PixelAt(lit, 18, 5), Packed(picture.dac[61]));
  const TextModePixels dark = Paint(picture, TextModePhase{true, false});
  // In 0x8D bit 7 means blink, not a bright background, so the hidden text leaves background 0.
  EXPECT_EQ(PixelAt(dark, 18, 5), Packed(picture.dac[0])) << "blinking text hides in the off phase";
  EXPECT_EQ(Packed(DacColor{42, 0, 42}), 0xAA00AAu);
}

TEST(TextModeRaster, UnderlineCursorCoversTwoScanLinesInTheForegroundColour) {
  Picture picture;
  picture.cells[static_cast<std::size_t>(4 * kScreenColumns + 9)] = Cell{' ', 0x0C};
  // The cursor position counts from 1 while cells count from 0, so column 10, row 5 is the cell at
  // column 9, row 4 set above.
  picture.cursor_column = 10;
  picture.cursor_row = 5;
  picture.cursor_visible = true;
  const int x0 = 9 * kCellWidthPx, y0 = 4 * kCellHeightPx;
  const std::uint32_t red = Packed(picture.dac[60]);
  const TextModePixels shown = Paint(picture);
  for (int line = 0; line < kCellHeightPx; ++line) {
    const bool under = line == kCursorFirstLine || line == kCursorLastLine;
    for (int x = 0; x < kCellWidthPx; ++x) {
      // Comparing with `under` checks both ways: red across all nine columns on the cursor's
      // lines, and no red on the others.
      EXPECT_EQ(PixelAt(shown, x0 + x, y0 + line) == red, under) << "line " << line << " x " << x;
    }
  }
  EXPECT_EQ(PixelAt(Paint(picture, TextModePhase{false, true}), x0, y0 + kCursorFirstLine), 0u);
  picture.cursor_visible = false;
  EXPECT_EQ(PixelAt(Paint(picture), x0, y0 + kCursorFirstLine), 0u);
}

TEST(PsfFont, ReadsGlyphsThroughTheUnicodeTableAndNamesWhatIsMissing) {
  const Cp437Font font = ReadCp437Font(KORVANE_SOURCE_DIR "/tools/fixtures/short_font.psf");
  // The missing codes are expected in ascending order.
  EXPECT_EQ(font.missing, (std::vector<int>{0xB0, 0xDB}));
  EXPECT_EQ(font.glyphs['A'][2], 'A');
  EXPECT_THROW(ReadCp437Font(KORVANE_SOURCE_DIR "/tools/fixtures/bad_form.ans"),
               std::runtime_error);
}

}  // namespace
}  // namespace korvane
