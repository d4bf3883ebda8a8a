// The drop-off screen on the headless console: the heading and the promise,
// each board's row with its padding, brackets and colours, the figure's
// region, the blank lower part and the end state.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "screens/boards.h"
#include "screens/drop_off_board.h"
#include "screens_test_support.h"

namespace korvane {
namespace {

using namespace screens_test;

// Each test starts from a screen that the fixture has already drawn over leftover text, then reads
// cells back from the headless device. BoardsTexts builds the expected texts from the same
// DropOffBoards() data, by way of Padded, Grey and BoardRow. The tests pass that list on to check
// the texts themselves, the free regions and the figure. The caller owns the strings behind the
// board rows and keeps them until its check is done.
class BoardsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An odd colour and a line on row 20 go in first, so a screen that failed to clear or to set
    // its own colours would show it in the blank rows or the end state.
    TextAttr = 0x1E;
    GotoXY(1, 20);
    WriteText("left over from the form");
    DrawBoardsScreen();
  }

  HeadlessDevice device;
  ConsoleSession session{device};
};

// Cuts as well as pads: resize drops whatever lies beyond the width, so an overlong name would
// lose its end here.
std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  padded.resize(width, ' ');
  return padded;
}

std::string Grey(std::string_view text) {
  std::string colours;
  for (const char ch : text) colours.push_back(ch == ' ' ? '-' : '7');
  return colours;
}

// The board row from column 26 as the screen lays it out.
ExpectedText BoardRow(const DropOffBoard& board, int row, std::string& text, std::string& colours) {
  const std::string name = Padded(board.name, 19);
  const std::string location = Padded(board.location, 6);
  text = name + "(" + std::string(board.area_code) + ") " + std::string(board.exchange) + "-" +
         std::string(board.line_number) + "   [ " + location + " ]";
  // One mark per character, the low hex digit of its attribute, with a dash for a space. The 19
  // name columns from 26 put "(" at 45; the 19 marks in the middle put the location at 64.
  colours = Grey(name) + "F777F-777F7777---8-" + Grey(location) + "-8";
  return {26, row, text, colours};
}

std::vector<ExpectedText> BoardsTexts(std::vector<std::string>& storage) {
  std::vector<ExpectedText> texts = {
      {27, 4, "Boards you can drop this off at", "FFFFFF-FFF-FFF-FFFF-FFFF-FFF-FF"},
      {27, 13, "You will recieve an response within a week.",
       "FFF-FFFF-FFFFFFF-FF-FFFFFFFF-FFFFFF-F-FFFFF"},
  };
  // Sized before the loop so that the references BoardRow fills stay valid: strings 0 and 1 serve
  // row 7, 2 and 3 serve row 8.
  storage.resize(4);
  const auto boards = DropOffBoards();
  for (int i = 0; i < 2; ++i)
    texts.push_back(BoardRow(boards[i], 7 + i, storage[2 * i], storage[2 * i + 1]));
  return texts;
}

TEST_F(BoardsScreenTest, TwoBoardsFitTheirColumns) {
  ASSERT_EQ(DropOffBoards().size(), 2u);
  for (const DropOffBoard& board : DropOffBoards()) {
    EXPECT_FALSE(board.name.empty());
    EXPECT_LE(board.name.size(), 19u) << board.name;
    EXPECT_EQ(board.area_code.size(), 3u) << board.name;
    EXPECT_EQ(board.exchange.size(), 3u) << board.name;
    EXPECT_EQ(board.line_number.size(), 4u) << board.name;
    EXPECT_LE(board.location.size(), 6u) << board.name;
  }
}

TEST_F(BoardsScreenTest, HeadingBoardsAndPromiseStandInTheirColumnsAndColours) {
  std::vector<std::string> storage;
  ExpectTexts(device, BoardsTexts(storage));
  for (const int row : {7, 8}) {
    EXPECT_EQ(device.CellAt(45, row), (Cell{'(', 0x0F})) << "row " << row;
    EXPECT_EQ(device.CellAt(62, row), (Cell{'[', 0x08})) << "row " << row;
    EXPECT_EQ(device.CellAt(71, row), (Cell{']', 0x08})) << "row " << row;
  }
}

TEST_F(BoardsScreenTest, OnlyTheFigureSharesTheUpperRowsAndRows15To25AreBlank) {
  std::vector<std::string> storage;
  // Columns 2 to 20 of rows 4 to 14 are left out, as the figure stands there.
  ExpectFree(device,
             {{"rows 1 to 3", 1, 80, 1, 3},
              {"column 1", 1, 1, 4, 14},
              {"right of the figure", 21, 80, 4, 14},
              {"rows 15 to 25", 1, 80, 15, 25}},
             BoardsTexts(storage));
}

TEST_F(BoardsScreenTest, FigureKeepsToItsArtRules) {
  std::vector<std::string> storage;
  EXPECT_GT(ExpectArtKeepsToItsRules(device, "boards", BoardsTexts(storage)), 20)
      << "the figure is drawn";
}

TEST_F(BoardsScreenTest, LeavesTheCursorOnRow15InLightGrey) {
  ExpectEndState(device, 1, 15);
}

}  // namespace
}  // namespace korvane
