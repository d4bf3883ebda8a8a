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
#include "terminal/changed_cells.h"
#include "terminal/colour_depth.h"
#include "terminal/colour_map.h"
#include "terminal/console_palette.h"
#include "terminal/draw_order.h"
#include "terminal/frame_colours.h"
#include "terminal/order_memory.h"
#include "terminal/repeat_runs.h"
#include "terminal/sgr_writer.h"
#include "terminal/terminal_abilities.h"

namespace korvane {

class Renderer {
 public:
  explicit Renderer(const TerminalAbilities& abilities) : abilities_(abilities) { Invalidate(); }

  // What the terminal can do, as its answers come: where it repeats a
  // character on REP, runs of one character are written once and repeated.
  void SetAbilities(const TerminalAbilities& abilities);
  // Appends what brings the terminal from the last frame to `frame`; nothing
  // when it already shows it.
  void Render(const Frame& frame, std::string& out);
  // Forgets what the terminal shows: the next frame is drawn in full.
  void Invalidate();

 private:
  using Colours = FrameColours;
  // The steps of a frame, in the order they are written.
  void AppendCursorHiding(const Frame& frame, std::string& out);
  // The orders to draw the changed cells in: reading order; a colour at a
  // time (fewer SGRs where colours alternate, more moves); or runs of one
  // colour in the order that costs fewest moves and SGRs in all (down a
  // letter's stem, say, rather than along each row).
  using Order = FrameOrder;
  // Every changed cell in reading order, a run at a time.
  void AppendChangedCells(const Frame& frame, const Colours& colours, std::string& out);
  void AppendChangedCellsByColour(const Frame& frame, const Colours& colours, std::string& out);
  // Colours are told apart by their values: each text colour's class is the
  // first text colour of the same value.
  using ColourClasses = std::array<int, 16>;
  static ColourClasses ClassesOf(const Colours& colours);
  // The groups of changed cells by the colours they need: glyphs by
  // background * 16 + foreground, blanks (kGlyphGroups + background) by
  // background alone.
  static constexpr int kGlyphGroups = 16 * 16;
  static constexpr int kColourGroups = kGlyphGroups + 16;
  struct ColourGroups {
    // Group g's cells, in reading order, are by_colour[start[g]..end[g]).
    std::array<int, kColourGroups + 1> start{};
    std::array<int, kColourGroups> end{};
    bool Left(int group) const { return group >= 0 && start[group] < end[group]; }
  };
  // Sorts the changed cells into their groups, in by_colour_.
  ColourGroups SortChangedByColour(const Frame& frame, const ColourClasses& colour_class);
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
  // Splits the changed cells (or every cell) into pieces; false, and no
  // further, where they make more than `most`.
  static constexpr std::size_t kAllPieces = kScreenColumns * kScreenRows;
  bool FindPieces(const Frame& frame, const Colours& colours, bool every_cell, std::size_t most,
                  std::vector<Piece>& pieces);
  // Whether the frame's picture has an order of its runs, found for the
  // first frame that shows it.
  bool PictureOrdered(const Frame& frame);
  // Whether the pieces lie where those of the last order searched for did.
  bool SamePlacesAsLastSearched() const;
  // What every step from the cursor and between pieces costs.
  void CostSteps(const Frame& frame, const Colours& colours, std::vector<Piece>& pieces);
  // The bytes of each piece's colours in an SGR.
  void CostColours(std::vector<Piece>& pieces);
  // Bytes of the SGR that sets what a piece needs over the colours in force.
  static int SgrBytesTo(std::uint32_t fg, std::uint32_t bg, const Piece& to);
  // Bytes of rewriting the unchanged cells of a row from column `first` to
  // before `end` in the colours fg and bg (an unknown fg fits blanks only);
  // -1 where a cell has changed or needs other colours, or where the bytes
  // pass the longest move.
  int RewriteBytes(const Frame& frame, const Colours& colours, int row, int first, int end,
                   std::uint32_t fg, std::uint32_t bg) const;
  // Whether reaching column `end` of a row from `first` by rewriting the
  // cells between in the colours fg and bg costs no more than moving there.
  bool RewriteBeatsMove(const Frame& frame, const Colours& colours, int row, int first, int end,
                        std::uint32_t fg, std::uint32_t bg) const;
  void AppendCursor(const Frame& frame, std::string& out);

  // Whether the cell differs from what the terminal shows: changed, and not
  // drawn yet in the order being written.
  bool Changed(const Frame&, const Colours&, int index) const {
    return changed_.At(index) && !drawn_[static_cast<std::size_t>(index)];
  }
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
  // Whether a run that has reached `column` carries on over the unchanged
  // cells from there to the next changed one, rather than ending.
  bool WorthBridging(const Frame& frame, const Colours& colours, int row, int column) const;
  void AppendCell(const Cell& cell, const Colours& colours, int index, std::string& out);
  void AppendSgr(std::uint32_t fg, std::uint32_t bg, bool need_fg, std::string& out);
  void MoveTo(int column, int row, std::string& out);

  // What the terminal shows once it has taken everything rendered so far.
  struct Terminal {
    std::uint32_t sgr_fg = kUnknownColour;
    std::uint32_t sgr_bg = kUnknownColour;
    int cursor_column = 0;  // 0: unknown
    int cursor_row = 0;
    std::optional<bool> cursor_visible;
    bool cursor_shape_set = false;
    ConsolePalette console_palette{};
  };
  // Draws the changed cells in the order remembered for the frame's shape,
  // or in each order that may be cheapest, keeping the shortest; `before` is
  // what the terminal shows as the frame starts.
  void AppendCheapestFrame(const Frame& frame, const Colours& colours, const Terminal& before);
  // A frame of a shape met before (a step of a fade like an earlier one):
  // in its order, with its runs in the order searched for then.
  void AppendRememberedFrame(const Frame& frame, const Colours& colours,
                             const OrderMemory::Remembered& remembered);

  TerminalAbilities abilities_;
  Terminal terminal_;
  // The cells of the frame that differ from what the terminal shows as it
  // starts; each order being tried marks the cells it has drawn.
  ChangedCells changed_;
  CellGrid drawn_cells_{};
  std::array<bool, kScreenColumns * kScreenRows> drawn_{};
  // Pieces of the frame being rendered that the terminal could show apart:
  // runs of cells and palette slots.
  int pieces_apart_ = 0;
  // Where the changed cells start in the frame being written (after the
  // palette and the cursor's hiding, the same in every order).
  std::size_t cells_from_ = 0;
  std::string body_;
  std::string other_order_;
  // The changed cells of the frame by colour group.
  std::vector<int> by_colour_;
  std::vector<Piece> pieces_of_frame_;
  DrawCosts draw_costs_;
  // Ordering costs time in the square of the pieces: a picture of more
  // runs than this has none, and its frames are drawn in the other orders.
  static constexpr std::size_t kMostPieces = 320;
  static constexpr int kPictureRounds = 0;
  // The picture whose runs were ordered, and each cell's place in that
  // order.
  CellGrid picture_cells_{};
  bool picture_ordered_ = false;
  std::vector<Piece> picture_pieces_;
  std::array<std::int16_t, kScreenColumns * kScreenRows> picture_rank_{};
  // A frame of up to this many runs has its own order searched for.
  static constexpr std::size_t kMostSearchedPieces = 48;
  std::vector<Piece> last_searched_;
  bool searched_ = false;  // frame_order_ is the order searched for last_searched_
  std::vector<int> frame_order_;
  std::string colour_scratch_;
  SgrWriter sgr_;
  GlyphRuns glyph_runs_;

  // The cells given last, before they are drawn: the next frame of the same
  // cells changes only where colours changed value.
  CellGrid given_cells_{};
  bool given_known_ = false;
  // The order that was shortest for each shape of frame met on the picture
  // given last.
  OrderMemory remembered_;
};

}  // namespace korvane
