// Turns frames of the emulated screen into terminal output: each cell's glyph
// in the DAC colour of its attribute, in the terminal's colour depth, and only
// what differs from the frame sent before, with colour runs merged into one
// SGR and as few cursor moves as possible. No I/O: the caller writes the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/dac_rgb.h"
#include "console/device.h"

namespace korvane {

enum class ColorMode : std::uint8_t {
  kTrueColor,     // SGR 38;2 / 48;2 with the DAC's colours
  kIndexed256,    // the nearest entry of the xterm 256-colour cube or grey ramp
  kIndexed16,     // the nearest of the 16 standard colours
  kLinuxConsole,  // the 16 colours, with the console's own palette set from the DAC
};

// The xterm 256-colour entry (16..255) nearest to a colour.
int Nearest256(Rgb8 color);
// The standard colour (0..15, SGR order) nearest to a colour.
int Nearest16(Rgb8 color);
// The value that stands for a colour in an SGR of the mode: 0xRRGGBB, a
// palette index, or (Linux console) the ANSI colour of the PC colour.
std::uint32_t ColorValue(ColorMode mode, Rgb8 rgb, int pc_color);
// PC text colour (blue = 1) -> SGR colour number (red = 1).
int PcToAnsiColor(int pc_color);

class Renderer {
 public:
  explicit Renderer(ColorMode mode) : mode_(mode) { Invalidate(); }

  ColorMode Mode() const { return mode_; }
  // Appends what brings the terminal from the last frame to `frame`; nothing
  // when it already shows it.
  void Render(const Frame& frame, std::string& out);
  // Forgets what the terminal shows: the next frame is drawn in full.
  void Invalidate();

 private:
  struct Shown {
    std::uint8_t glyph = 0;
    std::uint32_t fg = 0;
    std::uint32_t bg = 0;
    bool known = false;
  };
  static constexpr std::uint32_t kUnknownColor = 0xFFFFFFFF;

  void AppendSgr(std::uint32_t fg, std::uint32_t bg, bool need_fg, std::string& out);
  void AppendColor(bool background, std::uint32_t value, std::string& out) const;
  void MoveTo(int column, int row, std::string& out);
  void AppendPalette(const std::array<Rgb8, 16>& colors, std::string& out);

  ColorMode mode_;
  std::array<Shown, kScreenColumns * kScreenRows> shown_{};
  std::uint32_t sgr_fg_ = kUnknownColor;
  std::uint32_t sgr_bg_ = kUnknownColor;
  int cursor_column_ = 0;  // 0: unknown
  int cursor_row_ = 0;
  std::optional<bool> cursor_visible_;
  bool cursor_shape_set_ = false;
  std::array<std::optional<Rgb8>, 16> console_palette_{};
};

}  // namespace korvane
