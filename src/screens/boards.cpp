// The closing screen: the heading, the two drop-off boards with their
// telephone numbers and locations, the promise of an answer and the figure.
// Rows 15 to 25 stay blank for the file writer's message.
#include "screens/boards.h"

#include <array>
#include <string>

#include "console/console.h"
#include "screens/art.h"
#include "screens/drop_off_board.h"
#include "screens/screen_text.h"

namespace korvane {

namespace {

std::string Padded(std::string_view text, int width) {
  std::string padded(text.substr(0, static_cast<std::size_t>(width)));
  padded.resize(static_cast<std::size_t>(width), ' ');
  return padded;
}

void Write(std::uint8_t attr, std::string_view text) {
  TextAttr = attr;
  WriteText(text);
}

void DrawBoard(const DropOffBoard& board, int row) {
  GotoXY(kBoardListColumn, row);
  Write(0x07, Padded(board.name, kBoardNameWidth));
  Write(0x0F, "(");
  Write(0x07, board.area_code);
  Write(0x0F, ")");
  Write(0x07, " ");
  Write(0x07, board.exchange);
  Write(0x0F, "-");
  Write(0x07, board.line_number);
  Write(0x07, "   ");
  Write(0x08, "[");
  Write(0x07, " " + Padded(board.location, kBoardLocationWidth) + " ");
  Write(0x08, "]");
}

static_assert(ColoursFitTexts(std::array{kBoardsHeading, kBoardsPromise}));

}  // namespace

void DrawBoardsScreen() {
  TextAttr = 0x07;
  ClearScreen();
  DrawArt(BoardsArt());
  DrawScreenText(kBoardsHeading);
  DrawScreenText(kBoardsPromise);
  int row = kBoardListFirstRow;
  for (const DropOffBoard& board : DropOffBoards()) DrawBoard(board, row++);
  TextAttr = 0x07;
  GotoXY(1, 15);
}

}  // namespace korvane
