// The line editor on the headless device: the rules for each key code, what
// stands on the screen afterwards, and the text returned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_exit.h"
#include "headless/headless_device.h"
#include "input/line_editor.h"

namespace korvane {
namespace {

// Types scripted keys into a headless console device, runs the line editor on them, and checks the
// returned text, the screen cells, the cursor and the current attribute. The fixture opens a
// console session on the device, and DrawFrame resets the screen, cursor and TextAttr, the global
// state that the editor works from. Keys are queued before ReadField is called, so an edit needs
// an Enter at the end of its queue to finish. One table covers the key rules, and the later tests
// cover line feed, a half-read key, erasing and Ctrl+Break.
constexpr KeyEvent kEnter{0x1C, 0x0D};
constexpr KeyEvent kBackspace{0x0E, 0x08};
constexpr KeyEvent kEscape{0x01, 0x1B};
constexpr KeyEvent kLeft{0x4B, 0x00};
// Character code 0xE0 beside a nonzero scan code. The table expects the same result as for kLeft:
// a zero byte, then the scan code 0x4B, which is 'K'.
constexpr KeyEvent kGreyLeft{0x4B, 0xE0};
constexpr KeyEvent kCtrlG{0x22, 0x07};
constexpr KeyEvent kCtrlJ{0x24, 0x0A};
constexpr KeyEvent kTab{0x0F, 0x09};
constexpr KeyEvent kCtrlA{0x1E, 0x01};

KeyEvent Char(char c) {
  // The cast keeps codes from 128 up intact where char is signed, and brace initialization would
  // reject the narrowing without it.
  return KeyEvent{0, static_cast<std::uint8_t>(c)};
}

// The field starts here, in this attribute, over a dotted frame like the
// form's, so that what the editor rewrites shows.
constexpr int kColumn = 10;
constexpr int kRow = 5;
constexpr std::uint8_t kFieldAttr = 0x1E;
constexpr std::uint8_t kFrameAttr = 0x08;
constexpr int kFrameLength = 8;

// Makes zero bytes and control codes visible in comparisons and failure messages: 'a' stays "a",
// while 0x82 becomes the four characters \x82.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    // With a signed char, 0x82 would be negative, and so would the digit index code >> 4 below.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127) {
      out.push_back(c);
    } else {
      out += "\\x" + std::string(1, "0123456789ABCDEF"[code >> 4]) + "0123456789ABCDEF"[code & 15];
    }
  }
  return out;
}

class LineEditorTest : public ::testing::Test {
 protected:
  // Call this before placing text: it leaves the cursor on the field's first cell and TextAttr at
  // the field attribute, so cells written afterwards differ from the dots around them.
  void DrawFrame() {
    TextAttr = 0x07;
    ClearScreen();
    TextAttr = kFrameAttr;
    GotoXY(kColumn, kRow);
    WriteText(std::string(kFrameLength, '.'));
    GotoXY(kColumn, kRow);
    TextAttr = kFieldAttr;
  }

  // Characters and attributes of the field's row, "ch/attr" cell by cell.
  std::string FieldCells(int row = kRow) const {
    std::string cells;
    for (int column = kColumn; column < kColumn + kFrameLength; ++column) {
      const Cell& cell = device.CellAt(column, row);
      cells += Printable(std::string(1, static_cast<char>(cell.ch)));
      // '?' marks an attribute that is neither the field's nor the frame's, so a cell written in a
      // wrong colour fails the comparison.
      cells += cell.attr == kFieldAttr ? 'f' : cell.attr == kFrameAttr ? '-' : '?';
    }
    return cells;
  }

  HeadlessDevice device;
  // Declared after the device it is built on, so it is constructed later and destroyed first.
  ConsoleSession session{device};
};

struct EditCase {
  const char* name;
  std::uint8_t max_len;
  std::vector<KeyEvent> keys;  // Enter is added at the end
  // A std::string because results may hold zero bytes; those cases pass an explicit length, since
  // a plain literal would end at the first zero.
  std::string result;
  std::string cells;  // "f": field attribute, "-": untouched frame
  int cursor_column;
};

// All cases share one device and session, so each must use up its own input. A key without a
// character code takes two places: with "ab" in a field of 3, kLeft stores only its zero byte and
// the 'K' is dropped.
TEST_F(LineEditorTest, KeyRulesAndWhatTheyLeaveOnTheScreen) {
  const std::vector<EditCase> cases = {
      {"Enter on an empty field", 10, {}, "", ".-.-.-.-.-.-.-.-", kColumn},
      {"plain text", 10, {Char('a'), Char('b')}, "ab", "afbf.-.-.-.-.-.-", kColumn + 2},
      {"maxLen 2 keeps a and b",
       2,
       {Char('a'), Char('b'), Char('c')},
       "ab",
       "afbf.-.-.-.-.-.-",
       kColumn + 2},
      {"maxLen 0: only Enter acts",
       0,
       {Char('a'), kBackspace, kEscape, kLeft, kCtrlG},
       "",
       ".-.-.-.-.-.-.-.-",
       kColumn},
      {"Backspace removes the last character and leaves a blank",
       10,
       {Char('a'), Char('b'), kBackspace},
       "a",
       "af f.-.-.-.-.-.-",
       kColumn + 1},
      {"Backspace then typing again",
       10,
       {Char('a'), Char('b'), kBackspace, Char('c')},
       "ac",
       "afcf.-.-.-.-.-.-",
       kColumn + 2},
      {"Esc after three characters wipes them",
       10,
       {Char('a'), Char('b'), Char('c'), kEscape},
       "",
       " f f f.-.-.-.-.-",
       kColumn},
      {"Esc then typing starts afresh",
       10,
       {Char('a'), Char('b'), Char('c'), kEscape, Char('d')},
       "d",
       "df f f.-.-.-.-.-",
       kColumn + 1},
      {"Esc after one character", 10, {Char('a'), kEscape}, "", " f.-.-.-.-.-.-.-", kColumn},
      {"Backspace to empty, then Backspace on the empty field",
       10,
       {Char('a'), kBackspace, kBackspace, Char('x')},
       "x",
       "xf.-.-.-.-.-.-.-",
       kColumn + 1},
      {"Esc and Backspace on an empty field",
       10,
       {kEscape, kBackspace, Char('x')},
       "x",
       "xf.-.-.-.-.-.-.-",
       kColumn + 1},
      {"Esc on a full field still wipes",
       2,
       {Char('a'), Char('b'), kEscape},
       "",
       " f f.-.-.-.-.-.-",
       kColumn},
      {"Backspace on a full field makes room",
       2,
       {Char('a'), Char('b'), kBackspace, Char('z')},
       "az",
       "afzf.-.-.-.-.-.-",
       kColumn + 2},
      {"Ctrl+G is ignored",
       10,
       {Char('a'), kCtrlG, Char('b')},
       "ab",
       "afbf.-.-.-.-.-.-",
       kColumn + 2},
      {"Tab and Ctrl+A are characters",
       10,
       {kTab, kCtrlA},
       "\x09\x01",
       "\\x09f\\x01f.-.-.-.-.-.-",
       kColumn + 2},
      {"codes 128..255 are characters",
       10,
       {Char('\x82'), Char('\xFF')},
       "\x82\xFF",
       "\\x82f\\xFFf.-.-.-.-.-.-",
       kColumn + 2},
      {"a key without a character code, room for two",
       10,
       {kLeft},
       std::string("\0K", 2),
       "\\x00fKf.-.-.-.-.-.-",
       kColumn + 2},
      {"a grey key, room for two",
       10,
       {kGreyLeft},
       std::string("\0K", 2),
       "\\x00fKf.-.-.-.-.-.-",
       kColumn + 2},
      {"a key without a character code, room for one",
       3,
       {Char('a'), Char('b'), kLeft},
       std::string("ab\0", 3),
       "afbf\\x00f.-.-.-.-.-",
       kColumn + 3},
      {"a key without a character code in a one-character field",
       1,
       {{0x48, 0x00}},
       std::string("\0", 1),
       "\\x00f.-.-.-.-.-.-.-",
       kColumn + 1},
      {"Backspace removes the scan-code half first",
       10,
       {kLeft, kBackspace},
       std::string("\0", 1),
       "\\x00f f.-.-.-.-.-.-",
       kColumn + 1},
  };
  for (const EditCase& c : cases) {
    DrawFrame();
    for (const KeyEvent& key : c.keys) device.Type(key);
    device.Type(kEnter);
    const String255 text = ReadField(c.max_len);
    EXPECT_EQ(Printable(text.View()), Printable(c.result)) << c.name;
    EXPECT_EQ(FieldCells(), c.cells) << c.name;
    EXPECT_EQ(WhereX(), c.cursor_column) << c.name;
    EXPECT_EQ(WhereY(), kRow) << c.name;
    EXPECT_EQ(TextAttr, kFieldAttr) << c.name;
    EXPECT_EQ(device.KeysLeft(), 0u) << c.name;
    // A scan-code half still waiting here would become the first character of the next case.
    EXPECT_FALSE(TheConsole().Keys().HasPending()) << c.name;
  }
  EXPECT_EQ(device.Beeps(), 0) << "the bell is never sounded";
}

TEST_F(LineEditorTest, CtrlJIsStoredAndMovesTheCursorOneRowDown) {
  DrawFrame();
  device.Type(Char('a'));
  device.Type(kCtrlJ);
  device.Type(Char('b'));
  device.Type(kEnter);
  EXPECT_EQ(ReadField(10).View(), "a\nb");
  EXPECT_EQ(FieldCells(), "af.-.-.-.-.-.-.-");
  // The line feed keeps the column: 'a' fills column 10, the cursor goes from column 11 on row 5
  // to column 11 on row 6, and 'b' lands there.
  EXPECT_EQ(device.CellAt(kColumn + 1, kRow + 1), (Cell{'b', kFieldAttr}));
  EXPECT_EQ(WhereX(), kColumn + 2);
  EXPECT_EQ(WhereY(), kRow + 1);
}

TEST_F(LineEditorTest, APendingScanCodeIsTheFirstCharacter) {
  device.Type({0x48, 0x00});  // Up, read earlier by someone else
  // Returning 0 announces a scan code that the next read delivers. The editor makes that read, so
  // 0x48 arrives as 'H' ahead of "ey".
  EXPECT_EQ(ReadKey(), 0);
  DrawFrame();
  device.TypeText("ey\r");
  EXPECT_EQ(ReadField(10).View(), "Hey");
  EXPECT_EQ(FieldCells(), "Hfefyf.-.-.-.-.-");
}

TEST_F(LineEditorTest, RemovedCharactersTakeTheAttributeOfTheMoment) {
  DrawFrame();
  device.TypeText("abc");
  device.Type(kEnter);
  // Only the text left on the screen matters here, so the result is dropped.
  ReadField(10);
  TextAttr = 0x4F;
  GotoXY(kColumn + 3, kRow);
  // From column 13 this blanks columns 12 and 11 and leaves the cursor on 11. The new attribute
  // shows that the blanks take TextAttr as it is now, not the one the text was typed in.
  EraseBack(2);
  EXPECT_EQ(device.CellAt(kColumn, kRow), (Cell{'a', kFieldAttr}));
  EXPECT_EQ(device.CellAt(kColumn + 1, kRow), (Cell{' ', 0x4F}));
  EXPECT_EQ(device.CellAt(kColumn + 2, kRow), (Cell{' ', 0x4F}));
  EXPECT_EQ(WhereX(), kColumn + 1);
}

TEST_F(LineEditorTest, EraseBackOfNothingWritesNothing) {
  DrawFrame();
  GotoXY(kColumn + 4, kRow);
  EraseBack(0);
  EXPECT_EQ(FieldCells(), ".-.-.-.-.-.-.-.-");
  EXPECT_EQ(WhereX(), kColumn + 4);
}

TEST_F(LineEditorTest, CtrlBreakWhileTheEditorWaitsEndsTheRun) {
  DrawFrame();
  device.Type(Char('a'));
  // No Enter follows, so the edit can end only through the break, which surfaces as a ProgramExit
  // exception.
  device.TypeBreak();
  try {
    ReadField(10);
    FAIL() << "Ctrl+Break did not end the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 255);
  }
  // The typed 'a' stays in column 10, and the break's "^C" is echoed right after it in columns 11
  // and 12.
  EXPECT_EQ(device.RowText(kRow, kColumn, kColumn + 2), "a^C");
}

}  // namespace
}  // namespace korvane
