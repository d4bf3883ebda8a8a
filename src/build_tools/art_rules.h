// Where each screen's picture may lie, and in which characters and
// attributes: the one table the build checks every art file against, and the
// check itself. Free areas (the texts and the room kept for typing and
// messages) win over the picture's regions; the texts' cells are read from
// the screens' own tables, so a moved text moves its free area with it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "build_tools/ansi_art.h"
#include "screens/boards.h"
#include "screens/screen_text.h"
#include "screens/title.h"

namespace korvane {

struct ArtRect {
  int first_column;
  int last_column;
  int first_row;
  int last_row;
  constexpr bool Holds(int column, int row) const {
    return column >= first_column && column <= last_column && row >= first_row && row <= last_row;
  }
};

// A part of the picture: its cells lie in `area` and use only these CP437
// characters and attribute bytes. A region with a shaped left edge names the
// first column of each of its rows, from the area's first row on; the area's
// first column is then the edge's furthest left.
struct ArtRegion {
  std::string_view name;
  ArtRect area;
  std::string_view characters;
  std::string_view attributes;
  std::span<const int> left_edge = {};

  // The cells of one of the region's rows (an empty rect on another row).
  constexpr ArtRect Row(int row) const {
    if (row < area.first_row || row > area.last_row) return {1, 0, row, row};
    const auto at = static_cast<std::size_t>(row - area.first_row);
    const int first = at < left_edge.size() ? left_edge[at] : area.first_column;
    return {first, area.last_column, row, row};
  }
  constexpr bool Holds(int column, int row) const { return Row(row).Holds(column, row); }
};

// Cells no picture may take.
struct FreeArea {
  std::string_view name;
  ArtRect area;
};

// The cells of a screen's text.
constexpr ArtRect CellsOf(const ScreenText& text) {
  return {text.column, text.column + static_cast<int>(text.text.size()) - 1, text.row, text.row};
}

// The cells of a title list item with its frame, "[" to "]".
constexpr ArtRect FramedCellsOf(const TitleItem& item) {
  return {item.first_dot_column - 2, item.LastDotColumn() + 2, item.row, item.row};
}

struct ArtRules {
  std::string_view screen;  // the art file's base name: intro, title, form, boards
  std::span<const ArtRegion> regions;
  std::span<const FreeArea> free_areas;
};

namespace art_rules {

// CP437: full block, upper half, lower half, left half, right half, then the
// three shades.
inline constexpr std::string_view kBlocksAndShades = "\xDB\xDF\xDC\xDD\xDE\xB0\xB1\xB2";
inline constexpr std::string_view kShadesAndFullBlock = "\xB0\xB1\xB2\xDB";
inline constexpr std::string_view kBlocksShadesAndBlank = "\xDB\xDF\xDC\xDD\xDE\xB0\xB1\xB2 ";
inline constexpr std::string_view kLowerHalfAndDarkShade = "\xDC\xB2";
inline constexpr std::string_view kLineArt = "\\|/()_-.:";

inline constexpr ArtRegion kIntroRegions[] = {
    {"the logo", {1, 78, 4, 20}, kBlocksAndShades, "\x05\x0F\x0D\x5D\x0E\x5E\x6E\x08\x58\x54"},
};
inline constexpr FreeArea kIntroFreeAreas[] = {
    {"the gap for the name and version", {15, 32, 18, 19}},
    {"the blank rows 1 to 3", {1, 80, 1, 3}},
    {"the blank rows 21 to 25 and the prompt", {1, 80, 21, 25}},
};

// The right half's slanted left edge, rows 2 to 24: column 31 at the top,
// one column further right every second row, column 42 at the foot.
inline constexpr int kTitleRightHalfEdge[] = {31, 31, 32, 32, 33, 33, 34, 34, 35, 35, 36, 36,
                                              37, 37, 38, 38, 39, 39, 40, 40, 41, 41, 42};

inline constexpr ArtRegion kTitleRegions[] = {
    {"the left edge", {1, 6, 3, 24}, kShadesAndFullBlock, "\x0F"},
    {"the left edge", {7, 9, 23, 24}, kShadesAndFullBlock, "\x0F"},
    {"the right half",
     {31, 79, 2, 24},
     kBlocksShadesAndBlank,
     "\x07\x0F\x08\x78\x10\x04\x0C",
     kTitleRightHalfEdge},
    {"the bottom", {15, 30, 24, 24}, kLowerHalfAndDarkShade, "\x0F"},
};
inline constexpr FreeArea kTitleFreeAreas[] = {
    {"the blank row 1", {1, 80, 1, 1}},
    {"the blank row 25", {1, 80, 25, 25}},
    {"the area of the title and the list", {7, 32, 3, 22}},
    {"the title text", CellsOf(kTitleName)},
    {"the heading", CellsOf(kTitleHeading)},
    {"the ansi item", FramedCellsOf(kTitleItems[0])},
    {"the ascii item", FramedCellsOf(kTitleItems[1])},
    {"the vga item", FramedCellsOf(kTitleItems[2])},
    {"the musician item", FramedCellsOf(kTitleItems[3])},
};

// The right shape's curved left edge, rows 2 to 23: from column 55 in to
// column 60 on rows 5 to 8, out to 57 on rows 13 to 15, in to 60 on rows 20
// and 21, and out to 53 at the foot.
inline constexpr int kFormRightShapeEdge[] = {55, 57, 59, 60, 60, 60, 60, 59, 59, 58, 57,
                                              57, 57, 57, 57, 58, 59, 59, 60, 60, 57, 53};

inline constexpr ArtRegion kFormRegions[] = {
    {"the top edge", {1, 77, 1, 2}, kBlocksAndShades, "\x05\x0D\x07\x0F\x08\x7F\x78"},
    {"the left edge", {1, 4, 1, 24}, kBlocksAndShades, "\x05\x0D\x07\x0F\x08\x7F\x78"},
    {"the right shape",
     {53, 80, 2, 23},
     kBlocksAndShades,
     "\x05\x0D\x07\x0F\x08\x7F\x78",
     kFormRightShapeEdge},
    {"the bottom edge", {5, 79, 23, 24}, kBlocksAndShades, "\x05\x0D\x07\x0F\x08\x7F\x78"},
};
inline constexpr FreeArea kFormFreeAreas[] = {
    {"the text area", {5, 52, 3, 22}},
    {"the blank row 25", {1, 80, 25, 25}},
};

inline constexpr ArtRegion kBoardsRegions[] = {
    {"the figure", {2, 20, 4, 14}, kLineArt, "\x07"},
};
inline constexpr FreeArea kBoardsFreeAreas[] = {
    {"the blank rows 1 to 3", {1, 80, 1, 3}},
    {"the heading", CellsOf(kBoardsHeading)},
    {"the board list",
     {kBoardListColumn, kBoardListColumn + kBoardLineLength - 1, kBoardListFirstRow,
      kBoardListFirstRow + kDropOffBoardCount - 1}},
    {"the promise of an answer", CellsOf(kBoardsPromise)},
    {"the rows 15 to 25 kept for the file writer", {1, 80, 15, 25}},
};

inline constexpr ArtRules kScreens[] = {
    {"intro", kIntroRegions, kIntroFreeAreas},
    {"title", kTitleRegions, kTitleFreeAreas},
    {"form", kFormRegions, kFormFreeAreas},
    {"boards", kBoardsRegions, kBoardsFreeAreas},
};

}  // namespace art_rules

// The rules of the screen with this name; nullptr for an unknown name.
const ArtRules* FindArtRules(std::string_view screen);

struct ArtViolation {
  int column;
  int row;
  std::string rule;
};

// Every cell that breaks the rules, and every problem the decoder met, in the
// order of the screen.
std::vector<ArtViolation> CheckArt(const ArtRules& rules, const DecodedArt& art);

// "file: cell (column,row): rule" for a message naming the file.
std::string DescribeViolation(std::string_view file, const ArtViolation& violation);

}  // namespace korvane
