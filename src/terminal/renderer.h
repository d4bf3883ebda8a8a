// Turns frames of the emulated screen into terminal output: each cell's glyph
// in the DAC colour of its attribute, in the terminal's colour depth, and only
// what differs from the frame sent before, with colour runs merged into one
// SGR and as few cursor moves as possible; a frame of more than one run is
// held together by synchronized output where the terminal has it. No I/O:
// the caller writes the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/dac_rgb.h"
#include "console/device.h"
#include "terminal/colour_depth.h"
#include "terminal/draw_order.h"

namespace korvane {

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
  // Whether the terminal repeats a character on REP: runs of one character
  // are then written once and repeated.
  void UseRepeat(bool repeat) { repeat_ = repeat; }
  // Whether a shown cursor takes the PC's underline shape (DECSCUSR): only
  // where the terminal's own style can be put back at the end.
  void UseUnderlineCursor(bool underline) { underline_cursor_ = underline; }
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
  // The 16 text colours of a frame: as RGB, and as the values the mode
  // writes in an SGR.
  struct Colours {
    std::array<Rgb8, 16> rgb{};
    std::array<std::uint32_t, 16> value{};
    std::uint32_t Fg(const Cell& cell) const { return value[cell.attr & 0x0F]; }
    std::uint32_t Bg(const Cell& cell) const { return value[(cell.attr >> 4) & 0x07]; }
  };
  static constexpr std::uint32_t kUnknownColor = 0xFFFFFFFF;

  Colours ColoursOf(const Frame& frame) const;
  // The steps of a frame, in the order they are written.
  void AppendPalette(const std::array<Rgb8, 16>& colors, std::string& out);
  void AppendCursorHiding(const Frame& frame, std::string& out);
  // The orders to draw the changed cells in: reading order; a colour at a
  // time (fewer SGRs where colours alternate, more moves); or runs of one
  // colour in the order that costs fewest moves and SGRs in all (down a
  // letter's stem, say, rather than along each row).
  enum class Order { kReading, kByColour, kCheapest };
  void AppendChangedCells(const Frame& frame, const Colours& colours, int row, std::string& out);
  void AppendChangedCellsByColour(const Frame& frame, const Colours& colours, std::string& out);
  void AppendChangedCellsInCheapestOrder(const Frame& frame, const Colours& colours,
                                         std::string& out);
  // A whole frame in one of the orders.
  void AppendFrame(const Frame& frame, const Colours& colours, Order order, std::string& out);

  // A run of changed cells along a row that one SGR serves.
  struct Piece {
    int row = 0, first = 0, last = 0;  // columns
    std::uint32_t fg = 0, bg = 0;
    bool has_fg = false;             // false: only blanks, any foreground will do
    int fg_bytes = 0, bg_bytes = 0;  // of each colour in an SGR
  };
  // Splits the changed cells into pieces; false when there are too many to
  // order in the time of a frame.
  bool FindPieces(const Frame& frame, const Colours& colours);
  // Whether the pieces lie where those of the last order found did.
  bool SamePlacesAsLastOrdered() const;
  // What every step from the cursor and between pieces costs.
  void CostSteps(const Frame& frame, const Colours& colours);
  // Bytes of the SGR that sets what a piece needs over the colours in force.
  static int SgrBytes(std::uint32_t fg, std::uint32_t bg, const Piece& to);
  // Bytes of rewriting the unchanged cells of a row from column `first` to
  // before `end` in the colours fg and bg (an unknown fg fits blanks only);
  // -1 where a cell has changed or needs other colours, or where the bytes
  // pass the longest move.
  int RewriteBytes(const Frame& frame, const Colours& colours, int row, int first, int end,
                   std::uint32_t fg, std::uint32_t bg) const;
  void AppendCursor(const Frame& frame, std::string& out);

  // Whether the cell differs from what the terminal shows.
  bool Changed(const Frame& frame, const Colours& colours, int index) const;
  // Writes one run of cells from `column` on: every changed cell, and the
  // unchanged ones between them where rewriting is cheaper than a move.
  // Returns the column after the run.
  int AppendRun(const Frame& frame, const Colours& colours, int row, int column, std::string& out);
  // Reaches the cell along its row by rewriting the cells before it, where
  // that is cheaper than a move and needs no SGR; false when it is not.
  bool BridgeTo(const Frame& frame, const Colours& colours, int column, int row, std::string& out);
  // Brings the cursor to a cell, bridging or moving, and counts a run
  // where it starts one.
  void StartPiece(const Frame& frame, const Colours& colours, int column, int row,
                  std::string& out);
  bool WorthBridging(const Frame& frame, const Colours& colours, int row, int column) const;
  void AppendCell(const Cell& cell, const Colours& colours, int index, std::string& out);
  void AppendSgr(std::uint32_t fg, std::uint32_t bg, bool need_fg, std::string& out);
  void AppendColor(bool background, std::uint32_t value, std::string& out) const;
  void MoveTo(int column, int row, std::string& out);

  // What the terminal shows once it has taken everything rendered so far.
  struct Terminal {
    std::array<Shown, kScreenColumns * kScreenRows> shown{};
    std::uint32_t sgr_fg = kUnknownColor;
    std::uint32_t sgr_bg = kUnknownColor;
    int cursor_column = 0;  // 0: unknown
    int cursor_row = 0;
    std::optional<bool> cursor_visible;
    bool cursor_shape_set = false;
    std::array<std::optional<Rgb8>, 16> console_palette{};
  };

  ColorMode mode_;
  bool repeat_ = false;
  bool underline_cursor_ = true;
  Terminal t_;
  // Pieces of the frame being rendered that the terminal could show apart:
  // runs of cells and palette slots.
  int pieces_ = 0;
  std::string body_;
  std::string other_order_;
  std::vector<int> changed_;
  std::vector<Piece> pieces_of_frame_;
  DrawCosts draw_costs_;
  std::vector<Piece> last_ordered_;
  std::vector<int> last_order_;
  std::string colour_scratch_;
  std::string repeat_scratch_;
};

}  // namespace korvane
