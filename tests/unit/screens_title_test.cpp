// The title screen on the headless console: the title, the heading and the
// four items cell for cell, the free list area, the picture's regions, and
// that it draws onto the screen as the screen change left it.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "screens/title.h"
#include "screens_test_support.h"

namespace korvane {
namespace {

using namespace screens_test;

class TitleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TextAttr = 0x07;  // the screen change's clear, as the intro leaves TextAttr
    ClearScreen();
  }

  HeadlessDevice device;
  ConsoleSession session{device};
};

const std::vector<ExpectedText> kTitleTexts = {
    {14, 3, "korvane appgen", "877FFFF-FFFFFF"},
    {15, 6, "applying for", "877FFFFF-FFF"},
    {9, 10, "[ ....... ansi ....... ]", "8-55DDFFF-5D7F-FFFDD55-8"},
    {9, 12, "[ ....... ascii ....... ]", "8-8877FFF-FFFFF-FFF7788-8"},
    {9, 14, "[ ....... vga ....... ]", "8-8877FFF-FFF-FFF7788-8"},
    {8, 16, "[ ....... musician ....... ]", "8-8877FFF-FFFFFFFF-FFF7788-8"},
};

TEST_F(TitleScreenTest, TextsAndItemsStandInTheirColumnsAndColours) {
  DrawTitleScreen();
  ExpectTexts(device, kTitleTexts);
}

TEST_F(TitleScreenTest, FirstDotOfEveryItemIsWhereTheMenuRedraws) {
  DrawTitleScreen();
  struct Item {
    int row;
    int first_dot;
    int last_dot;
  };
  for (const Item item : {Item{10, 11, 30}, Item{12, 11, 31}, Item{14, 11, 29}, Item{16, 10, 33}}) {
    EXPECT_EQ(device.CellAt(item.first_dot, item.row).ch, '.') << "row " << item.row;
    EXPECT_EQ(device.CellAt(item.first_dot - 1, item.row).ch, ' ') << "row " << item.row;
    EXPECT_EQ(device.CellAt(item.last_dot, item.row).ch, '.') << "row " << item.row;
    EXPECT_EQ(device.CellAt(item.last_dot + 2, item.row), (Cell{']', 0x08})) << "row " << item.row;
  }
}

TEST_F(TitleScreenTest, RowsOneAndTwentyFiveAndTheListAreaHoldNoPicture) {
  DrawTitleScreen();
  ExpectFree(device,
             {{"row 1", 1, 80, 1, 1},
              {"row 25", 1, 80, 25, 25},
              {"the list area", 7, 32, 3, 22},
              {"column 80", 80, 80, 1, 25}},
             kTitleTexts);
}

TEST_F(TitleScreenTest, PictureKeepsToItsArtRules) {
  DrawTitleScreen();
  EXPECT_GT(ExpectArtKeepsToItsRules(device, "title", kTitleTexts), 100) << "the picture is drawn";
}

TEST_F(TitleScreenTest, DoesNotClearTheScreen) {
  GotoXY(1, 1);
  WriteChar('Z');  // row 1 has no picture and no text
  DrawTitleScreen();
  EXPECT_EQ(device.CellAt(1, 1).ch, 'Z');
}

TEST_F(TitleScreenTest, LeavesTheCursorOnRow25InLightGrey) {
  DrawTitleScreen();
  ExpectEndState(device, 1, 25);
}

}  // namespace
}  // namespace korvane
