// The console's write rules, key reads, attribute rule, DAC ports, the
// runtime error line and Ctrl+Break, on the headless device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_exit.h"
#include "console/runtime_error.h"
#include "headless/headless_device.h"

namespace korvane {
namespace {

// Drives the console's free functions on a headless device and reads the result back from its
// cells, cursor and clock. The functions share global state, such as the cursor, TextAttr and
// IoResult, so tests set what they depend on before they act. A run that has to end is seen as a
// ProgramExit exception carrying the exit code. The DAC tests need no console and write to the
// ports of a bare Vga.
class ConsoleTest : public ::testing::Test {
 protected:
  HeadlessDevice device;
  ConsoleSession session{device};
};

// A text written from a start position and the cursor expected after it. Columns and rows count
// from 1.
struct WriteCase {
  const char* name;
  int start_column;
  int start_row;
  std::string text;
  int end_column;
  int end_row;
};

TEST_F(ConsoleTest, WriteRulesMoveTheCursor) {
  // Code 0 is built as a string of length 1, because a literal would end at it and write nothing.
  // In the wrap case b fills column 80 of row 3 and the cursor goes on to column 1 of row 4.
  const std::vector<WriteCase> cases = {
      {"plain text", 1, 1, "abc", 4, 1},
      {"wrap at column 80", 79, 3, "ab", 1, 4},
      {"carriage return", 10, 5, "\r", 1, 5},
      {"line feed keeps the column", 10, 5, "\n", 10, 6},
      {"backspace", 10, 5, "\b", 9, 5},
      {"backspace at column 1", 1, 5, "\b", 1, 5},
      {"bell does not move", 10, 5, "\a", 10, 5},
      {"line end", 10, 5, "\r\n", 1, 6},
      {"code 0 is a glyph", 10, 5, std::string(1, '\0'), 11, 5},
      {"code 9 is a glyph", 10, 5, "\t", 11, 5},
  };
  for (const auto& c : cases) {
    GotoXY(c.start_column, c.start_row);
    WriteText(c.text);
    EXPECT_EQ(WhereX(), c.end_column) << c.name;
    EXPECT_EQ(WhereY(), c.end_row) << c.name;
  }
}

TEST_F(ConsoleTest, ControlCodesOtherThanTheFourAreStoredAsGlyphs) {
  for (int code = 0; code < 32; ++code) {
    // Bell, backspace, line feed and carriage return act on the console instead of being stored.
    if (code == 7 || code == 8 || code == 10 || code == 13) continue;
    GotoXY(1, 1);
    WriteChar(static_cast<std::uint8_t>(code));
    EXPECT_EQ(device.CellAt(1, 1).ch, code) << "code " << code;
  }
  GotoXY(5, 1);
  WriteText("\b");
  EXPECT_EQ(device.CellAt(4, 1).ch, ' ') << "backspace leaves the cell unchanged";
}

TEST_F(ConsoleTest, WritingTheBottomRightCellScrollsTheScreen) {
  TextAttr = 0x1E;
  GotoXY(1, 1);
  WriteText("top");
  GotoXY(1, 2);
  WriteText("second");
  GotoXY(80, 25);
  // The character is stored before the screen moves, so Z ends up on row 24. "top" leaves the
  // screen, "second" becomes row 1, and the cursor stays on the new bottom row.
  WriteChar('Z');
  EXPECT_EQ(device.RowText(1, 1, 6), "second");
  EXPECT_EQ(device.CellAt(80, 24).ch, 'Z');
  EXPECT_EQ(device.CellAt(1, 25), (Cell{' ', 0x1E})) << "the new row takes TextAttr";
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(ConsoleTest, LineFeedOnRow25Scrolls) {
  GotoXY(7, 1);
  WriteText("x");
  GotoXY(7, 25);
  WriteText("\n");
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 25);
  // The x of row 1 has scrolled off, and the blank row 2 has taken its place.
  EXPECT_EQ(device.CellAt(7, 1).ch, ' ');
}

TEST_F(ConsoleTest, GotoXYIgnoresCoordinatesOffTheScreen) {
  GotoXY(10, 10);
  // One bad coordinate voids the whole call: with column 5 and row 0 the column does not move
  // either.
  for (auto [column, row] :
       std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {81, 5}, {5, 26}, {-1, -1}, {0, 0}}) {
    GotoXY(column, row);
    EXPECT_EQ(WhereX(), 10) << column << "," << row;
    EXPECT_EQ(WhereY(), 10) << column << "," << row;
  }
  GotoXY(80, 25);
  EXPECT_EQ(WhereX(), 80);
}

TEST_F(ConsoleTest, ClearScreenUsesTextAttrAndHomesTheCursor) {
  GotoXY(5, 5);
  WriteText("x");
  TextAttr = 0x4F;
  ClearScreen();
  EXPECT_EQ(device.CellAt(5, 5), (Cell{' ', 0x4F}));
  EXPECT_EQ(device.CellAt(80, 25), (Cell{' ', 0x4F}));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(ConsoleTest, BellBeepsAndChangesNothing) {
  GotoXY(3, 3);
  WriteChar(7);
  EXPECT_EQ(device.Beeps(), 1);
  EXPECT_EQ(device.CellAt(3, 3).ch, ' ');
}

TEST(SetForeground, KeepsBackgroundAndMapsColoursAbove15) {
  struct Case {
    std::uint8_t before;
    std::uint8_t color;
    std::uint8_t after;
  };
  // The background bits 0x70 are kept and the low four bits come from the colour. Bit 0x80 is set
  // only for colours above 15 and otherwise cleared: 0xFF with 8 gives 0x78, 0x10 with 0x1D gives
  // 0x9D.
  const Case cases[] = {
      {0x07, 5, 0x05},  {0x4F, 13, 0x4D},   {0xFF, 8, 0x78},
      {0x10, 16, 0x90}, {0x10, 0x1D, 0x9D}, {0x00, 255, 0x8F},
  };
  HeadlessDevice device;
  ConsoleSession session(device);
  for (const auto& c : cases) {
    TextAttr = c.before;
    SetForeground(c.color);
    // The casts print numbers; a std::uint8_t would come out as a character.
    EXPECT_EQ(TextAttr, c.after) << int(c.before) << " + " << int(c.color);
  }
}

TEST_F(ConsoleTest, StartsWithTheAttributeUnderTheCursor) {
  EXPECT_EQ(TextAttr, 0x07);
  EXPECT_TRUE(device.CursorVisible());
}

TEST_F(ConsoleTest, ReadKeyLeavesTheScanCodeOfAKeyWithoutCharacter) {
  // A key is its scan code, then its character. With character 0 or 0xE0 and a scan code it takes
  // two reads, 0 and then the scan code. Keypad Enter has 0xE0 as its scan code and a real
  // character, so one read is enough.
  device.Type({72, 0xE0});  // grey Up
  device.Type({75, 0});     // keypad Left, NumLock off
  device.Type({0x1E, 'a'});
  device.Type({0xE0, 13});  // keypad Enter
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 72);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 75);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 13);
}

TEST_F(ConsoleTest, AlphaTypedAsTextIsACharacter) {
  device.Type({0, 0xE0});  // CP437 alpha: no scan code
  EXPECT_EQ(ReadKey(), 0xE0);
}

TEST_F(ConsoleTest, ReadKeyStrokeIgnoresAndKeepsThePendingScanCode) {
  device.Type({80, 0xE0});
  device.Type({0x1C, 13});
  device.Type({0x10, 'q'});
  EXPECT_EQ(ReadKey(), 0);
  // The key word has the scan code in the high byte and the character in the low one: 0x1C and 13
  // give 0x1C0D. The 80 left over from the first key is not touched.
  EXPECT_EQ(ReadKeyStroke(), 0x1C0D);
  Delay(1000);
  EXPECT_EQ(ReadKey(), 80) << "the pending code survives ReadKeyStroke and waits";
  EXPECT_EQ(ReadKey(), 'q');
}

TEST_F(ConsoleTest, DelayAdvancesTheClockAndKeepsKeysTypedMeanwhile) {
  // The key arrives 300 ms into the 500 ms delay, which neither ends early nor swallows it.
  device.Type({0x1E, 'a'}, 300);
  const TimeMs start = device.Now();
  Delay(500);
  EXPECT_EQ(device.Now() - start, 500);
  Delay(0);
  EXPECT_EQ(device.Now() - start, 500);
  EXPECT_EQ(ReadKey(), 'a');
}

TEST_F(ConsoleTest, ReadKeyShowsAFrameBeforeWaiting) {
  device.Type({0x1E, 'a'});
  const int before = device.PresentCount();
  ReadKey();
  // The frame is shown even though a key is already waiting.
  EXPECT_EQ(device.PresentCount(), before + 1);
}

TEST_F(ConsoleTest, CursorShape) {
  SetCursorShape(kCursorHidden);
  EXPECT_FALSE(device.CursorVisible());
  SetCursorShape(kCursorNormal);
  EXPECT_TRUE(device.CursorVisible());
}

TEST_F(ConsoleTest, CtrlBreakAtReadKeyWritesCaretCAndEnds255) {
  device.Type({0x1E, 'a'});
  // The break lies between two keys: the first read still gets its a, and the second ends the run
  // before b is reached.
  device.TypeBreak();
  device.Type({0x1E, 'b'});
  GotoXY(4, 7);
  EXPECT_EQ(ReadKey(), 'a');
  try {
    ReadKey();
    FAIL() << "Ctrl+Break did not end the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 255);
  }
  // The mark is written at the cursor, in columns 4 and 5 of row 7, followed by a new line.
  EXPECT_EQ(device.RowText(7, 4, 5), "^C");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 8);
}

TEST_F(ConsoleTest, CtrlBreakIsNoticedAtTheNextWriteNotDuringAWait) {
  // The break comes 100 ms into the delay, which still runs its full 200 ms. Neither the delay nor
  // the extended read ends the run; the write does, before any of its own text appears.
  device.TypeBreak(100);
  device.Type({0x1E, 'x'});
  Delay(200);
  EXPECT_EQ(ReadKeyStroke(), 0) << "the extended read returns key word 0";
  try {
    WriteText("never shown");
    FAIL() << "Ctrl+Break did not end the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 255);
  }
  EXPECT_EQ(device.RowText(1, 1, 2), "^C");
  EXPECT_TRUE(TheConsole().Keys().Empty()) << "the keyboard buffer is emptied";
}

TEST(Dac, PortCycleAndAutoIncrement) {
  Vga vga;
  vga.Out(kDacWriteIndexPort, 254);
  // Three writes make one colour, after which the index moves on: nine values fill entries 254,
  // 255 and 0.
  for (std::uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9}) vga.Out(kDacDataPort, v);
  EXPECT_EQ(vga.Dac()[254], (DacColor{1, 2, 3}));
  EXPECT_EQ(vga.Dac()[255], (DacColor{4, 5, 6}));
  EXPECT_EQ(vga.Dac()[0], (DacColor{7, 8, 9})) << "the index wraps after 255";

  vga.Out(kDacWriteIndexPort, 10);
  // Only the low six bits count: 0xFF becomes 63 and 0x40 becomes 0.
  vga.Out(kDacDataPort, 0xFF);
  vga.Out(kDacDataPort, 0x40);
  vga.Out(kDacDataPort, 0x3F);
  EXPECT_EQ(vga.Dac()[10], (DacColor{63, 0, 63})) << "components are six bits";

  vga.Out(kDacReadIndexPort, 254);
  std::vector<int> read;
  for (int i = 0; i < 9; ++i) read.push_back(vga.In(kDacDataPort));
  EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(Dac, WritingAnIndexRestartsTheComponentCycle) {
  Vga vga;
  vga.Out(kDacWriteIndexPort, 3);
  vga.Out(kDacDataPort, 11);
  // One component of entry 3 has been written. Setting the index again starts over at the first
  // component; otherwise 21 would land in the second.
  vga.Out(kDacWriteIndexPort, 3);
  vga.Out(kDacDataPort, 21);
  vga.Out(kDacDataPort, 22);
  vga.Out(kDacDataPort, 23);
  EXPECT_EQ(vga.Dac()[3], (DacColor{21, 22, 23}));
}

TEST(Dac, StandardTextModeColours) {
  const DacTable dac = StandardDac();
  const AttributePalette attributes = StandardAttributePalette();
  const DacColor expected[16] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
  };
  for (int color = 0; color < 16; ++color) {
    // A text colour is not a DAC index itself: the attribute palette turns it into one first.
    EXPECT_EQ(dac[attributes[color]], expected[color]) << "text colour " << color;
  }
}

struct RuntimeErrorCase {
  int code;
  CodeLocation where;
  const char* text;
};

TEST(RuntimeErrorText, ThreeDigitsAndUpperCaseHex) {
  const RuntimeErrorCase cases[] = {
      {5, {0x0001, 0x0023}, "Runtime error 005 at 0001:0023."},
      {101, {0x00AB, 0xCDEF}, "Runtime error 101 at 00AB:CDEF."},
      {3, {0, 0}, "Runtime error 003 at 0000:0000."},
      {162, {0xFFFF, 0x0F0F}, "Runtime error 162 at FFFF:0F0F."},
  };
  for (const auto& c : cases) EXPECT_EQ(RuntimeErrorText(c.code, c.where), c.text);
}

TEST_F(ConsoleTest, IoCheckWritesTheLineAtTheCursorAndEndsWithTheNumber) {
  GotoXY(1, 24);
  WriteText("Generating ab-kvapp.APP...");
  IoResult = 5;
  try {
    IoCheck({0x0002, 0x0031});
    FAIL() << "the check did not end the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 5);
  }
  // The message takes 26 columns, so the error line starts at column 27, and its 31 characters end
  // at 57.
  EXPECT_EQ(device.RowText(24, 27, 57), "Runtime error 005 at 0002:0031.");
  // The failed check has cleared the result, which is why the next check passes.
  EXPECT_EQ(IoResult, 0);
  IoCheck({0x0002, 0x0032});  // a success passes
}

TEST(DosErrorFromErrno, MapsTheFileErrors) {
  // Several errno values share one DOS number: EACCES, EISDIR and ETXTBSY all become 5.
  const std::pair<int, int> cases[] = {
      {ENOENT, 3},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EACCES, 5},   {EPERM, 5},    {EISDIR, 5},
      {ELOOP, 5},   {ETXTBSY, 5}, {EMFILE, 4},       {ENFILE, 4},   {ENOSPC, 101}, {EDQUOT, 101},
      {EFBIG, 101}, {EROFS, 150}, {ENXIO, 152},      {ENODEV, 152}, {EIO, 162},
  };
  for (auto [err, dos] : cases) EXPECT_EQ(DosErrorFromErrno(err), dos) << "errno " << err;
}

}  // namespace
}  // namespace korvane
