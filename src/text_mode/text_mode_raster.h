// Paints a frame the way the VGA shows its 80 x 25 text mode: cells of 9 x 16
// pixels from the 8 x 16 font, each colour taken from the DAC through the
// attribute palette, and the underline cursor. Pure: no window, no I/O.
#pragma once

#include <cstdint>
#include <vector>

#include "console/device.h"

namespace korvane {

inline constexpr int kCellWidthPx = 9;
inline constexpr int kCellHeightPx = 16;
inline constexpr int kTextModeWidthPx = kScreenColumns * kCellWidthPx;  // 720
inline constexpr int kTextModeHeightPx = kScreenRows * kCellHeightPx;   // 400

// The scan lines of the cell the BIOS's normal underline cursor covers in a
// 16-line font.
inline constexpr int kCursorFirstLine = 13;
inline constexpr int kCursorLastLine = 14;

// Row-major, kTextModeWidthPx x kTextModeHeightPx, each 0x00RRGGBB.
using TextModePixels = std::vector<std::uint32_t>;

// Where the adapter's two blink clocks stand: the cursor's, and the one that
// blinks text whose attribute has bit 7 set.
struct TextModePhase {
  bool cursor_lit = true;
  bool blink_lit = true;
  friend bool operator==(const TextModePhase&, const TextModePhase&) = default;
};

// The adapter's blink clocks run from its 70 Hz vertical frames: the cursor
// toggles every 8 frames, blinking text every 16.
inline constexpr int kVerticalFramesPerSecond = 70;
inline constexpr int kCursorBlinkFrames = 8;
inline constexpr int kTextBlinkFrames = 16;

// Both blink clocks `elapsed_ms` after the adapter started.
TextModePhase BlinkPhaseAt(TimeMs elapsed_ms);
// The first moment after `elapsed_ms` at which the cursor's clock toggles
// (the text's toggles with every second one).
TimeMs NextBlinkToggle(TimeMs elapsed_ms);

// The line-drawing codes 0xC0..0xDF: the VGA repeats their eighth pixel
// column in the ninth so that lines join; every other glyph gets a blank one.
constexpr bool RepeatsEighthColumn(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

// One scan line of a glyph as the adapter sends it: nine pixels, bit 8 the
// leftmost.
std::uint16_t CellScanLine(std::uint8_t code, int line);

// Resizes `pixels` as needed and paints the whole frame into it.
void RasterizeTextMode(const Frame& frame, TextModePhase phase, TextModePixels& pixels);

// The frame a pixel display holds: taken only when it would show something
// else, and marked changed until the display has painted it.
struct HeldFrame {
  StoredFrame frame;
  bool present = false;  // a frame has been taken
  bool changed = false;  // taken since it was last painted

  void Take(const Frame& shown);
  bool HasBlinkingText() const;
};

}  // namespace korvane
