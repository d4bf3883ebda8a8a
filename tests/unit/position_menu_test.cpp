// The position menu on the headless device: every move of the transition
// table with the cells it redraws, the keys it must ignore, and how it hands
// the keyboard over to the line editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_exit.h"
#include "headless/headless_device.h"
#include "input/line_editor.h"
#include "menu/position_menu.h"
#include "menu_items_support.h"
#include "palette/fader.h"
#include "program/sequence.h"
#include "screens/title.h"

namespace korvane {
namespace {

using testing_support::ItemLook;
using testing_support::kMenuItems;

// The second value is the character that comes with the scan code. The cases below pair these same
// scan codes with other characters and expect the same result, so the menu has to go by the scan
// code alone.
constexpr KeyEvent kUp{0x48, 0x00};
constexpr KeyEvent kDown{0x50, 0x00};
constexpr KeyEvent kEnter{0x1C, 0x0D};

// Columns and rows count from 1 and the grid is stored row by row, so column 3 of row 2 is index
// kScreenColumns + 2. Nothing checks the range: column 0 of row 1 would turn into a huge index.
const Cell& CellOf(const CellGrid& cells, int column, int row) {
  return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
}

// Reads exactly as many cells as the expected text has characters. Anything drawn past the end of
// the item goes unnoticed here and is left to ChangesOutside.
std::string TextOf(const CellGrid& cells, const ItemLook& item) {
  std::string text;
  for (std::size_t i = 0; i < item.text.size(); ++i) {
    text.push_back(
        static_cast<char>(CellOf(cells, item.first_column + static_cast<int>(i), item.row).ch));
  }
  return text;
}

// One hexadecimal digit per cell; an attribute with background or blink bits
// shows as "?", since the menu draws on black only.
std::string ColoursOf(const CellGrid& cells, const ItemLook& item) {
  std::string colours;
  for (std::size_t i = 0; i < item.text.size(); ++i) {
    const std::uint8_t attr = CellOf(cells, item.first_column + static_cast<int>(i), item.row).attr;
    colours.push_back(attr < 16 ? "0123456789ABCDEF"[attr] : '?');
  }
  return colours;
}

// The end column is exclusive: an item of 4 characters starting at column 10 covers columns 10 to
// 13.
bool InItem(int column, int row, const ItemLook& item) {
  return row == item.row && column >= item.first_column &&
         column < item.first_column + static_cast<int>(item.text.size());
}

// Cells that differ between two screens, outside the given items.
std::vector<std::string> ChangesOutside(const CellGrid& before, const CellGrid& after,
                                        const std::vector<const ItemLook*>& items) {
  // Each change is kept as "column,row", so a failed comparison with an empty list prints where
  // the stray cells are. With no items given, the whole screen is compared.
  std::vector<std::string> changes;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      bool inside = false;
      for (const ItemLook* item : items) inside = inside || InItem(column, row, *item);
      if (inside || CellOf(before, column, row) == CellOf(after, column, row)) continue;
      changes.push_back(std::to_string(column) + "," + std::to_string(row));
    }
  }
  return changes;
}

std::string KeyName(const KeyEvent& key) {
  char name[32];
  std::snprintf(name, sizeof name, "scan %02X char %02X", key.scan, key.ch);
  return name;
}

class PositionMenuTest : public ::testing::Test {
 protected:
  // The tests with case tables call this again before each case, because ChoosePosition works on
  // globals that outlive a call. The device is not replaced, so its recorded frames keep adding
  // up, and those tests note the frame count first and index from there.
  void SetUp() override {
    Position = 0;
    MenuState = 0;
    TextAttr = 0x07;
    ClearScreen();
    DrawTitleScreen();
    SetCursorShape(kCursorHidden);
    device.KeepFrames(true);
  }

  void Type(const std::vector<KeyEvent>& keys) {
    for (const KeyEvent& key : keys) device.Type(key);
  }

  // The frame shown before the key with this index was read.
  const PresentedFrame& BeforeKey(std::size_t index) const { return device.Frames().at(index); }

  // The session holds on to the device, so the device has to be declared first: members are built
  // in this order and destroyed in reverse.
  HeadlessDevice device;
  ConsoleSession session{device};
};

// The states are item numbers from 1 to 4; kMenuItems is indexed with one less.
struct MoveCase {
  KeyEvent key;
  std::uint16_t before;
  std::uint16_t after;
};

TEST_F(PositionMenuTest, EveryMoveRedrawsTheNewItemHighlightedThenTheOldOnePlain) {
  const std::vector<MoveCase> cases = {
      {kDown, 1, 2}, {kDown, 2, 3}, {kDown, 3, 4}, {kDown, 4, 1},
      {kUp, 1, 4},   {kUp, 2, 1},   {kUp, 3, 2},   {kUp, 4, 3},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(std::string(c.key.scan == 0x48 ? "Up" : "Down") + " from " +
                 std::to_string(c.before));
    SetUp();
    // One frame belongs to each key read, so the count so far is the index of this case's first
    // key.
    const std::size_t first_frame = device.Frames().size();
    // Down from item 1 reaches the state the row starts in.
    for (std::uint16_t s = 1; s < c.before; ++s) device.Type(kDown);
    device.Type(c.key);
    device.Type(kEnter);
    ChoosePosition();

    // With before = 3, two Downs take first_frame and first_frame + 1, and the tested key is
    // first_frame + 2. The Enter comes next, so the frame before it shows the finished move.
    const std::size_t key_index = first_frame + c.before - 1u;
    const PresentedFrame& before = BeforeKey(key_index);
    const PresentedFrame& after = BeforeKey(key_index + 1);
    const ItemLook& now = kMenuItems[c.after - 1u];
    const ItemLook& left = kMenuItems[c.before - 1u];
    EXPECT_EQ(TextOf(after.cells, now), now.text);
    EXPECT_EQ(ColoursOf(after.cells, now), now.highlighted);
    EXPECT_EQ(TextOf(after.cells, left), left.text);
    EXPECT_EQ(ColoursOf(after.cells, left), left.plain);
    EXPECT_EQ(ChangesOutside(before.cells, after.cells, {&now, &left}), std::vector<std::string>{})
        << "the move draws only the two item lines";
    // The cursor rests just after the last text written, which is how the drawing order can be
    // told from a single frame.
    EXPECT_EQ(after.cursor_column, left.first_column + static_cast<int>(left.text.size()))
        << "the plain line is drawn last";
    EXPECT_EQ(after.cursor_row, left.row);
    EXPECT_EQ(TextAttr, 0x08);
    EXPECT_EQ(MenuState, c.after);
    EXPECT_EQ(Position, c.after);
  }
}

TEST_F(PositionMenuTest, EnterAsTheFirstKeyChoosesAnsiAndDrawsNothing) {
  // Taken by value, so that it keeps the old screen while the live one may change.
  const CellGrid before = TheConsole().Screen().Cells();
  const int column = WhereX();
  const int row = WhereY();
  device.Type(kEnter);
  ChoosePosition();
  // SetUp left Position at 0, so the 1 has to come from the menu itself, even though no move was
  // made.
  EXPECT_EQ(Position, 1);
  EXPECT_EQ(ChangesOutside(before, TheConsole().Screen().Cells(), {}), std::vector<std::string>{});
  EXPECT_EQ(WhereX(), column);
  EXPECT_EQ(WhereY(), row);
  EXPECT_EQ(TextAttr, 0x07);
}

struct SequenceCase {
  const char* name;
  std::vector<KeyEvent> keys;
  std::uint16_t position;
};

TEST_F(PositionMenuTest, KeySequencesChooseThePosition) {
  // Moves wrap at both ends: Up, Up goes 1, 4, 3, and six Downs go 1, 2, 3, 4, 1, 2, 3.
  const std::vector<SequenceCase> cases = {
      {"Down, Down, Enter", {kDown, kDown, kEnter}, 3},
      {"Up, Up, Enter", {kUp, kUp, kEnter}, 3},
      {"Down four times wraps to ANSI", {kDown, kDown, kDown, kDown, kEnter}, 1},
      {"Up then Down returns to ANSI", {kUp, kDown, kEnter}, 1},
      {"a held Down repeats", {kDown, kDown, kDown, kDown, kDown, kDown, kEnter}, 3},
      {"keypad 8, NumLock off", {{0x48, 0x00}, kEnter}, 4},
      {"keypad 8, NumLock on", {{0x48, '8'}, kEnter}, 4},
      {"grey Up", {{0x48, 0xE0}, kEnter}, 4},
      {"keypad 2, NumLock off", {{0x50, 0x00}, kEnter}, 2},
      {"keypad 2, NumLock on", {{0x50, '2'}, kEnter}, 2},
      {"grey Down", {{0x50, 0xE0}, kEnter}, 2},
      {"Shift+Enter", {kDown, {0x1C, 0x0D}}, 2},
      {"Ctrl+Enter", {kDown, {0x1C, 0x0A}}, 2},
      {"Alt+Enter", {kDown, {0x1C, 0x00}}, 2},
  };
  for (const SequenceCase& c : cases) {
    SetUp();
    Type(c.keys);
    ChoosePosition();
    EXPECT_EQ(Position, c.position) << c.name;
    EXPECT_EQ(device.KeysLeft(), 0u) << c.name << ": the last key ends the menu";
    const ItemLook& chosen = kMenuItems[c.position - 1u];
    EXPECT_EQ(ColoursOf(TheConsole().Screen().Cells(), chosen), chosen.highlighted) << c.name;
  }
}

TEST_F(PositionMenuTest, AnItemLeftAndReturnedToIsHighlightedAgain) {
  Type({kDown, kUp, kEnter});
  ChoosePosition();
  const CellGrid& cells = TheConsole().Screen().Cells();
  EXPECT_EQ(ColoursOf(cells, kMenuItems[0]), kMenuItems[0].highlighted);
  EXPECT_EQ(ColoursOf(cells, kMenuItems[1]), kMenuItems[1].plain)
      << "not the title screen's white word";
  // The last move draws item 1 highlighted and then item 2 plain, so the cursor ends on the row of
  // the item that was left.
  EXPECT_EQ(WhereY(), kMenuItems[1].row);
}

TEST_F(PositionMenuTest, OtherKeysChangeNothingDrawNothingAndLeaveNothingBehind) {
  // The entries with scan code E0 carry the characters of Enter and Ctrl+Enter, yet must not
  // choose: only scan code 1C does. Likewise '1' and '0' are no shortcuts to an item.
  const std::vector<KeyEvent> ignored = {
      {0x1E, 'a'},  {0x2C, 'Z'},  {0x02, '1'},  {0x0B, '0'},  {0x01, 0x1B}, {0x0F, 0x09},
      {0x0E, 0x08}, {0x4B, 0x00}, {0x4D, 0x00}, {0x4B, 0xE0}, {0x4D, 0xE0}, {0x47, 0x00},
      {0x3B, 0x00}, {0xE0, 0x0D}, {0xE0, 0x0A}, {0x8D, 0x00}, {0x91, 0x00}, {0x00, 0xE0},
      {0x00, 0x82}, {0x39, ' '},  {0x00, 0x00},
  };
  for (const KeyEvent& key : ignored) {
    SCOPED_TRACE(KeyName(key));
    SetUp();
    const std::size_t first = device.Frames().size();
    // Once on ANSI, once on ASCII after a move.
    Type({key, kDown, key, kEnter});
    ChoosePosition();
    EXPECT_EQ(Position, 2);
    // f0 and f1 lie around the ignored key on item 1, f2 and f3 around the same key on item 2. The
    // Down falls between f1 and f2, so that pair is not compared.
    const PresentedFrame& f0 = BeforeKey(first);
    const PresentedFrame& f1 = BeforeKey(first + 1);
    const PresentedFrame& f2 = BeforeKey(first + 2);
    const PresentedFrame& f3 = BeforeKey(first + 3);
    EXPECT_EQ(ChangesOutside(f0.cells, f1.cells, {}), std::vector<std::string>{});
    EXPECT_EQ(ChangesOutside(f2.cells, f3.cells, {}), std::vector<std::string>{});
    EXPECT_EQ(f0.cursor_column, f1.cursor_column);
    EXPECT_EQ(f0.cursor_row, f1.cursor_row);
    EXPECT_EQ(f2.cursor_column, f3.cursor_column);
    EXPECT_EQ(f2.cursor_row, f3.cursor_row);
    EXPECT_EQ(TextAttr, 0x08) << "as the move left it";
    // ReadKey splits a key without a character into a 0 and a pending scan code. A menu that read
    // keys that way could leave the second half for the next reader.
    EXPECT_FALSE(TheConsole().Keys().HasPending());
    EXPECT_TRUE(TheConsole().Keys().Empty());
    EXPECT_EQ(device.Beeps(), 0);
    device.Type({0x2D, 'x'});
    EXPECT_EQ(ReadKey(), 'x') << "the next read gets the next key";
  }
}

TEST_F(PositionMenuTest, CtrlBreakInTheMenuIsIgnoredUntilTheNextWrite) {
  // The break also puts a key word of 0 in the queue, which the menu reads and passes over. Enter
  // as the first real key draws nothing, so no write inside the menu notices the break.
  device.TypeBreak();
  device.Type(kEnter);
  ChoosePosition();
  EXPECT_EQ(Position, 1) << "key word 0 is ignored";
  try {
    WriteText("the form's first write");
    FAIL() << "Ctrl+Break did not end the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 255);
  }
}

TEST_F(PositionMenuTest, CtrlBreakThenAMoveEndsTheRunAtItsFirstWrite) {
  device.TypeBreak();
  device.Type(kDown);
  try {
    ChoosePosition();
    FAIL() << "Ctrl+Break did not end the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 255);
  }
  // The exit is thrown out of the move's first write, before any position has been stored.
  EXPECT_EQ(Position, 0);
}

TEST_F(PositionMenuTest, APendingScanCodeWaitsThroughTheMenuForTheEditor) {
  // Up at the intro's key read: ReadKey gives 0 and keeps 72 pending.
  device.Type(kUp);
  EXPECT_EQ(ReadKey(), 0);
  ScreenChange(DrawTitleScreen);
  // The pending scan code is kept apart from the queued keys: the menu still reads this Down whole
  // and moves to item 2.
  Type({kDown, kEnter});
  ChoosePosition();
  EXPECT_EQ(Position, 2);
  EXPECT_TRUE(TheConsole().Keys().HasPending());
  GotoXY(20, 20);
  device.TypeText("x\r");
  // The pending 72 is the character code of "H", so the editor takes it as the first typed letter,
  // ahead of the "x".
  EXPECT_EQ(ReadField(38).View(), "Hx");
  EXPECT_EQ(device.RowText(20, 20, 21), "Hx");
}

TEST_F(PositionMenuTest, AnEnterTypedAheadChoosesAnsiAtOnce) {
  // The key that ends the intro wait, then an Enter during the screen change.
  device.Type({0x39, ' '});
  // This Enter is due at 500 ms, while the screen change is still running, so it is already
  // buffered when the menu starts.
  device.Type(kEnter, 500);
  ReadKey();
  ScreenChange(DrawTitleScreen);
  EXPECT_EQ(device.KeysLeft(), 0u) << "the Enter waits in the keyboard buffer";
  const CellGrid before = TheConsole().Screen().Cells();
  ChoosePosition();
  EXPECT_EQ(Position, 1);
  EXPECT_EQ(ChangesOutside(before, TheConsole().Screen().Cells(), {}), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvane
