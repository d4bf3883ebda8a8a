// The menu reads whole key words and acts on three scan codes only; each move
// redraws two item lines, the new one highlighted first, then the old one
// plain, so the cursor ends after the plain line.
#include "menu/position_menu.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/pc_keys.h"
#include "program/sequence.h"
#include "screens/title.h"

namespace korvane {

std::uint16_t MenuState = 0;

namespace {

struct Transition {
  std::uint8_t scan;
  std::uint16_t before;
  std::uint16_t after;
};

constexpr std::array<Transition, 8> kTransitions = {{
    {kScanDown, 1, 2},
    {kScanDown, 2, 3},
    {kScanDown, 3, 4},
    {kScanDown, 4, 1},
    {kScanUp, 1, 4},
    {kScanUp, 2, 1},
    {kScanUp, 3, 2},
    {kScanUp, 4, 3},
}};

// A line is split into pieces of one colour each, counted in characters from
// its left end; the piece of length kRest takes whatever the others leave,
// which is where the words of different lengths differ.
constexpr int kRest = -1;

struct Piece {
  int length;
  std::uint8_t colour;
};

constexpr std::array<Piece, 9> kHighlighted = {{
    {2, 5},       // dots 1-2
    {2, 13},      // dots 3-4
    {4, 15},      // dots 5-7 and the blank
    {1, 5},       // first letter
    {1, 13},      // second letter
    {1, 7},       // third letter
    {kRest, 15},  // the other letters, the blank, right dots 1-3
    {2, 13},      // right dots 4-5
    {2, 5},       // right dots 6-7
}};

constexpr std::array<Piece, 8> kPlain = {{
    {2, 8},       // dots 1-2
    {2, 7},       // dots 3-4
    {4, 15},      // dots 5-7 and the blank
    {1, 8},       // first letter
    {1, 7},       // second letter
    {kRest, 15},  // the other letters, the blank, right dots 1-3
    {2, 7},       // right dots 4-5
    {2, 8},       // right dots 6-7
}};

// Redraws the item's cells as the title screen placed them, from the first
// to the last dot.
void DrawItem(std::uint16_t number, std::span<const Piece> pieces) {
  const TitleItem& item = kTitleItems[number - 1];
  const std::string line = TitleItemLine(item);
  int fixed = 0;
  for (const Piece& piece : pieces) {
    if (piece.length != kRest) fixed += piece.length;
  }
  GotoXY(item.first_dot_column, item.row);
  std::size_t at = 0;
  for (const Piece& piece : pieces) {
    const auto length = static_cast<std::size_t>(
        piece.length == kRest ? static_cast<int>(line.size()) - fixed : piece.length);
    SetForeground(piece.colour);
    WriteText(std::string_view(line).substr(at, length));
    at += length;
  }
}

void ApplyKey(std::uint8_t scan) {
  for (const Transition& move : kTransitions) {
    if (move.scan != scan || move.before != MenuState) continue;
    MenuState = move.after;
    DrawItem(move.after, kHighlighted);
    DrawItem(move.before, kPlain);
    return;
  }
}

}  // namespace

std::uint16_t ReadScanCode() {
  return ReadKeyStroke();
}

void ChoosePosition() {
  MenuState = 1;
  for (;;) {
    const auto scan = static_cast<std::uint8_t>(ReadScanCode() >> 8);
    if (scan == kScanEnter) {
      Position = MenuState;
      return;
    }
    ApplyKey(scan);
  }
}

}  // namespace korvane
